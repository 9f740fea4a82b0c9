#include "labrix/output/bundles.h"

#include <cstring>

#include "labrix/chain/chain.h"
#include "labrix/chain/chainindex.h"
#include "platform/text.h"

namespace {

const char* (*namer)(const char*) = nullptr;

// The QSOs of a label: its lines that begin, after blanks, with a digit.
// Every QSO line the program composes begins with its date; a comment, a
// manager or a greeting does not.
long qsosof(const qsl* r) {
  long n = 0;
  for (const char* q : {r->q1, r->q2, r->q3, r->q4}) {
    std::size_t at = 0;
    while (at < sizeof r->q1 && q[at] == ' ') ++at;
    n += at < sizeof r->q1 && q[at] >= '0' && q[at] <= '9';
  }
  return n;
}

// "n word" with the plural s when n is not 1.
std::string counted(long n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

long bundles::cards() const {
  long n = 0;
  for (const bundle& b : bureaus) n += b.cards;
  return n;
}

long bundles::qsos() const {
  long n = 0;
  for (const bundle& b : bureaus) n += b.qsos;
  return n;
}

void bundle_names(const char* (*name)(const char*)) { namer = name; }

// ADAPTER: the figures come from one walk along the chain's links, with
// memory asked for ahead of it as the label walk asks (chain_ahead).  Once
// the chain keeps its counts per country key as it changes, this takes
// them from there (a loop over the keys, not over the calls); the users of
// the bundles stay as they are.
bundles chainbundles() {
  bundles out;
  chain_ahead ahead;
  const qsl* r = head->next;
  for (; r != tail && r != sep; r = r->next, ahead.step()) {
    std::string_view key(r->cty, strnlen(r->cty, sizeof r->cty));
    if (out.bureaus.empty() || out.bureaus.back().key != key) {
      bundle b;
      b.key = key;
      if (namer) b.name = namer(b.key.c_str());
      out.bureaus.push_back(std::move(b));
    }
    ++out.bureaus.back().cards;
    out.bureaus.back().qsos += qsosof(r);
  }
  for (r = r == sep ? r->next : r; r != tail; r = r->next, ahead.step()) {
    ++out.loose;
    out.looseqsos += qsosof(r);
  }
  return out;
}

std::string cardsqsos(long cards, long qsos) { return counted(cards, "card") + ", " + counted(qsos, "QSO"); }
