#include "labrix/chain/walk.h"

#include "labrix/chain/chainindex.h"
#include "platform/signals.h"
#include "toolkit/errexit.h"

namespace {

// True when rec is a record with its marker.
bool labok(const qsl* rec) { return rec && rec->ck == qsl_mark; }

// Ends the program unless rec is a record with its marker.
void labcheck(const qsl* rec, const char* msg) {
  if (!labok(rec)) errexit(msg);
}

// The records of the walk in hand, asked for from memory ahead of it.
chain_ahead ahead;

}  // namespace

qsl* labfirst(const char* msg) {
  labcheck(head, msg);
  labcheck(head->next, msg);
  ahead = chain_ahead();
  return head->next;
}

qsl* labnext(const qsl* rec, const char* msg) {
  stopcheck();
  qsl* next = rec->next;
  labcheck(next, msg);
  ahead.step();
  return next;
}

bool labends(const qsl* rec) { return stop_signal() != 0 || !labok(rec->next); }

bool labmarked(const qsl* rec) { return labok(rec); }

bool labgives(const qsl* rec) {
  if (rec == tail) return false;
  return !(rec == sep && rec->next == tail);
}
