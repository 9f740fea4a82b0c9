#include "labrix/chain/chain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "labrix/chain/blockpool.h"
#include "labrix/chain/chainindex.h"
#include "labrix/chain/keysort.h"
#include "platform/prefault.h"
#include "platform/threads.h"
#include "toolkit/errexit.h"

qsl* head = nullptr;
qsl* sep = nullptr;
qsl* tail = nullptr;
int totrec = 0;

namespace {

blockpool<sizeof(qsl), alignof(qsl)> recs;
std::vector<entry> gathered;  // records handed to gather, in the order handed
bool unsorted = false;        // a gathered key sorts before the one gathered before it
sortroom room;                // for the sort of the gathered keys

std::size_t live = 0;     // records handed out by newrec and not given back
std::size_t pending = 0;  // of those, the ones not yet stored
// Of those, the ones takerecs handed to a loader that gathers them: the
// index needs room for them as for gathered records, not for a store each.
std::size_t promised = 0;
std::size_t limit = 0;    // 0: derive from the system on first use

// What one record is counted: the record and its index entry in a leaf
// at half its room.
constexpr std::size_t rec_cost = sizeof(qsl) + 2 * sizeof(entry);

// True when the process runs under a limit of its address space.
bool space_limited() {
  rlimit rl{};
  return getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY;
}

// Half the physical memory, or half the address-space limit when smaller.
std::size_t system_limit() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pagesize = sysconf(_SC_PAGESIZE);
  std::size_t phys = pages > 0 && pagesize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pagesize)
                                               : std::size_t{1} << 30;
  std::size_t lim = phys / 2;
  rlimit rl{};
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur / 2 < lim)
    lim = static_cast<std::size_t>(rl.rlim_cur / 2);
  return lim;
}

// A reserve of bytes can still be had besides one more record.  Linux
// grants memory before it is used, so asking malloc for the reserve would
// tell nothing: the limit says how much the records may take.
bool reserve_free(std::size_t bytes) {
  if (limit == 0) limit = system_limit();
  return chain_memused() + rec_cost + bytes <= limit;
}

// How many more records the limit lets the chain hold, at most n.
std::size_t records_fit(std::size_t n) {
  if (limit == 0) limit = system_limit();
  std::size_t used = chain_memused();
  return std::min(n, limit > used ? (limit - used) / rec_cost : 0);
}

// A large load has the pages of its next records, gathered entries and
// index leaves made resident ahead of it by threads of their own: up to
// this far, and no farther than an eighth of what it holds already (so
// that what is made resident and never used stays a small share) nor
// past the records it said it would bring.
constexpr std::size_t ahead_bytes = std::size_t{8} << 20;
constexpr std::size_t ahead_recs = ahead_bytes / sizeof(qsl);
constexpr std::size_t ahead_entries = ahead_bytes / sizeof(entry);
constexpr std::size_t ahead_share = 8;
// Loads of fewer records than this do without.
constexpr std::size_t ahead_least = std::size_t{1} << 15;

prefault ahead;            // destroyed before the memory it works on
std::size_t recs_sent = 0;   // record blocks handed to it
std::size_t leaves_sent = 0;  // index leaf blocks handed to it
std::size_t entries_sent = 0;  // gathered entries whose room was handed to it
const entry* entries_at = nullptr;  // where that room is
std::size_t room_sent = 0;          // entries of the sort's room handed to it
std::size_t expected_end = 0;       // records held once the load has brought its own
bool exact_load = false;            // the load knows how many records it brings

void send(void* mem, std::size_t bytes) { ahead.add(mem, bytes); }

// How many records ahead of the loader are made resident.
std::size_t recs_window() {
  std::size_t w = std::min(ahead_recs, std::max(live / ahead_share, exact_load ? ahead_recs / 4 : 0));
  return std::min(w, expected_end > live ? expected_end - live : 0);
}

// Keeps the prefault run ahead of the loader: record blocks made ready
// and handed over half a stretch before they are needed, and the index
// leaves the merge will need as the records' share of them is made ready.
// While the entries wait for a sort, whose room is resident, the leaves
// wait for the sort's end.
void feed_ahead() {
  std::size_t w = recs_window();
  if (recs.ready() < w / 2 && recs.ensure(w)) {
    recs.fresh(recs_sent, send);
    recs_sent = recs.count();
  }
  if (!unsorted) leaves_sent = index_fresh(leaves_sent, send);
}

// The same for the room of the gathered entries, which is had at once,
// and the room of their sort beside it.
void feed_entries() {
  if (entries_at != gathered.data()) {
    entries_at = gathered.data();
    entries_sent = gathered.size();
  }
  std::size_t w =
      std::min(ahead_entries, std::max(gathered.size() / ahead_share, exact_load ? ahead_entries / 4 : 0));
  if (entries_sent - gathered.size() <= w / 2) {
    std::size_t upto = std::min(gathered.capacity(), entries_sent + w);
    ahead.add(gathered.data() + entries_sent, (upto - entries_sent) * sizeof(entry));
    entries_sent = upto;
  }
  std::size_t to = std::min(room.size(), entries_sent);
  if (to > room_sent) {
    ahead.add(room.data() + room_sent, (to - room_sent) * sizeof(entry));
    room_sent = to;
  }
}

// Gives back the memory a load set by and did not use.
void unreserve() {
  recs.unreserve();
  index_unreserve();
}

// The records handed out that may yet be stored one at a time.
std::size_t stores() { return pending - gathered.size() - promised; }

// Ends the program with msg when the record is missing or its marker is wrong.
void check(const qsl* r, const char* msg) {
  if (!r || r->ck != qsl_mark) errexit(msg);
}

// ---- The figures of every country key ----------------------------------

// A country key as the top six bytes of a key's first word.
using ctybits = std::uint64_t;
ctybits ctyof(const key4& k) { return k.w[0] >> 16; }
constexpr ctybits sepbits = ctybits{'^'} << 40;

// The figures of the keys that hold records, in the order of the keys
// (a few hundred at most: the prefix table's countries and "^^^").
std::vector<std::pair<ctybits, ctyfig>> figs;
constexpr std::size_t figs_room = 4096;  // had at the start, beyond the keys any bureau list gives
ctyfig afterfig;  // every key after the separator's
int nbureaus = 0;  // keys before the separator's that hold records

// Adds count records of one country key holding qsos QSO lines (both
// negative to take them away).
void addfig(ctybits c, int count, long long qsos) {
  auto at = std::lower_bound(figs.begin(), figs.end(), c, [](const auto& f, ctybits b) { return f.first < b; });
  if (at == figs.end() || at->first != c) at = figs.insert(at, {c, ctyfig{}});
  bool held = at->second.labels > 0;
  at->second.labels += count;
  at->second.qsos += qsos;
  if (c < sepbits && held != (at->second.labels > 0)) nbureaus += held ? -1 : 1;
  if (c > sepbits) {
    afterfig.labels += count;
    afterfig.qsos += qsos;
  }
}

// Counts a record in (sign 1) or out (sign -1) under its key k.
void tally(const key4& k, const qsl* rec, int sign) { addfig(ctyof(k), sign, sign * qsolines(rec)); }

// The last bits of a gathered key hold its record's QSO lines (0 to 4),
// the rank of its record above them (below rank_room).
constexpr int qso_bits = 3;
constexpr std::uint64_t qso_mask = (std::uint64_t{1} << qso_bits) - 1;
constexpr std::size_t rank_room = std::size_t{1} << (rank_bits - qso_bits);

// Counts the records of gathered entries sorted by key: a run of one
// country key at a time, the QSO lines from the keys.
void tallyall(const entry* e, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    ctybits c = ctyof(e[i].k);
    std::size_t j = i;
    long long qsos = 0;
    for (; j < n && ctyof(e[j].k) == c; ++j) qsos += static_cast<long long>(e[j].k.w[3] & qso_mask);
    addfig(c, static_cast<int>(j - i), qsos);
    i = j;
  }
}

}  // namespace

int qsolines(const qsl* r) {
  int n = 0;
  for (const char* q : {r->q1, r->q2, r->q3, r->q4}) {
    std::size_t at = 0;
    while (at < sizeof r->q1 && q[at] == ' ') ++at;
    n += at < sizeof r->q1 && q[at] >= '0' && q[at] <= '9';
  }
  return n;
}

ctyfig ctycount(const char* cty) {
  qsl probe{};
  std::strncpy(probe.cty, cty, sizeof probe.cty - 1);
  ctybits c = ctyof(keyof(&probe));
  auto at = std::lower_bound(figs.begin(), figs.end(), c, [](const auto& f, ctybits b) { return f.first < b; });
  return at != figs.end() && at->first == c ? at->second : ctyfig{};
}

ctyfig nobureau() { return afterfig; }

int bureaus() { return nbureaus; }

qsl* newrec(int size) {
  if (size < 0 || !reserve_free(static_cast<std::size_t>(size) * 1024)) return nullptr;
  if (index_full() || !index_ready(stores() + 1, gathered.size() + promised + 1)) return nullptr;
  if (ahead.running()) feed_ahead();
  void* p = recs.take();
  if (!p) return nullptr;
  auto* r = new (p) qsl{};
  ++live;
  ++pending;
  r->ck = qsl_mark;
  return r;
}

// The checks of newrec are made once for the n records, which is the same
// as making them for the last one: each holds when it holds for more
// records.  When they fail the records are had one at a time.
std::size_t takerecs(int size, qsl** out, std::size_t n) {
  if (n == 0) return 0;
  bool fits = size >= 0 && reserve_free(static_cast<std::size_t>(size) * 1024 + (n - 1) * rec_cost) &&
              !index_full() && index_ready(stores() + 1, gathered.size() + promised + n) && recs.ensure(n);
  if (!fits) {
    std::size_t got = 0;
    for (; got < n; ++got) {
      out[got] = newrec(size);
      if (!out[got]) break;
    }
    return got;
  }
  if (ahead.running()) feed_ahead();
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<qsl*>(recs.take());
  live += n;
  pending += n;
  promised += n;
  return n;
}

void freerec(qsl* rec) {
  if (!rec) return;
  if (promised > 0) --promised;
  --live;
  --pending;
  recs.give(rec);
}

void initchn() {
  figs.reserve(figs_room);
  head = newrec(4);
  tail = newrec(4);
  if (!head || !tail) errexit("ERROR ALLOCATING MEMORY in routine INITCHN");
  head->last = nullptr;
  head->next = tail;
  tail->last = head;
  tail->next = nullptr;
  std::strcpy(head->cty, "0");
  std::strcpy(head->call, "HEAD");
  std::strcpy(tail->cty, "~~~");
  std::strcpy(tail->call, "TAIL");
}

void mksep() {
  qsl* s = newrec(4);
  if (!s) errexit("Error allocating memory in routine MKSEP");
  if (s->ck != qsl_mark) errexit("POINTER ERROR IN MKSEP");
  std::strcpy(s->call, "NO BUREAU!");
  std::strcpy(s->q1, "********************************");
  std::strcpy(s->q2, "No QSL bureaus exist or could be");
  std::strcpy(s->q3, "found for the following QSOs:");
  std::strcpy(s->q4, "********************************");
  std::strcpy(s->cty, "^");
  sep = s;
  store(s);
  --totrec;
}

// The place is found through the ordered index instead of a walk: the new
// record goes in front of the first record that sorts after it, so records
// with equal keys stay in the order stored.  The markers of the starting
// record, its successor and both neighbours of the place are tested
// before anything changes.
void store(qsl* rec) {
  settle();
  const qsl* start = std::strcmp(rec->cty, "^") > 0 ? sep : head;
  check(start, "POINTER ERROR IN ROUTINE STORE");
  check(start->next, "POINTER ERROR IN ROUTINE STORE");
  key4 k = keyof(rec);
  place p = findplace(k);
  // A place at the front of a leaf has its predecessor before the record
  // after it (a leaf whose first entries were taken out can take a key at
  // its front); at the front of an empty index it is head.
  qsl* pred = place_pred(p);
  qsl* succ = place_succ(p);
  if (!pred && succ) {
    check(succ, "POINTER ERROR IN STORE");
    pred = succ->last;
  }
  if (!pred) pred = head;
  check(pred, "POINTER ERROR IN STORE");
  if (!succ) succ = pred->next;
  check(succ, "POINTER ERROR IN STORE");
  insertat(p, entry{k, rec});
  --pending;
  pred->next = rec;
  succ->last = rec;
  rec->last = pred;
  rec->next = succ;
  ++totrec;
  if (rec != sep) tally(k, rec, 1);
}

void unstore(qsl* rec) {
  settle();
  check(rec, "POINTER ERROR IN ROUTINE UNSTORE");
  check(rec->last, "POINTER ERROR IN ROUTINE UNSTORE");
  check(rec->next, "POINTER ERROR IN ROUTINE UNSTORE");
  if (rec == head || rec == sep || rec == tail) errexit("POINTER ERROR IN ROUTINE UNSTORE");
  key4 k = keyof(rec);
  if (!index_remove(k, rec)) errexit("POINTER ERROR IN ROUTINE UNSTORE");
  rec->last->next = rec->next;
  rec->next->last = rec->last;
  rec->last = rec->next = nullptr;
  tally(k, rec, -1);
  --totrec;
  ++pending;
  index_ready(stores(), gathered.size() + promised);
}

qsl* chain_from(const qsl& probe) {
  qsl* r = index_from(keyof(&probe));
  return r ? r : tail;
}

qsl* chain_from(const char* cty, const char* call) {
  qsl probe{};
  std::strncpy(probe.cty, cty, sizeof probe.cty - 1);
  std::strncpy(probe.call, call, sizeof probe.call - 1);
  return chain_from(probe);
}

qsl* chain_past(const char* cty) {
  qsl probe{};
  std::strncpy(probe.cty, cty, sizeof probe.cty - 1);
  key4 k = keyof(&probe);
  k.w[0] = ((k.w[0] >> 16) + 1) << 16;  // the least key of a country key above cty
  k.w[1] = k.w[2] = k.w[3] = 0;
  qsl* r = index_from(k);
  return r ? r : tail;
}

namespace {

// True when a key's record starts its search at the separator rather
// than at head: its country key sorts after "^".
bool aftersep(const key4& k) {
  auto c0 = static_cast<unsigned char>(k.w[0] >> 56);
  auto c1 = static_cast<unsigned char>(k.w[0] >> 48);
  return c0 > '^' || (c0 == '^' && c1 != 0);
}

// Threads that link the records of long runs among themselves, while a
// large settle merges; nullptr when there are none.
workers* linkers = nullptr;
constexpr std::size_t linkers_least = std::size_t{1} << 16;
// One thread links beside the merge: measured through the real program at
// 10^6 records on 15 CPUs, three made the loads no faster (the linking
// is 1 to 2 % of a load's CPU time) while waking them cost CPU time.
constexpr unsigned linkers_most = 1;

// Links record j of a run to record j + 1, for each j from lo to hi - 1.
void linkpairs(void* run, std::size_t lo, std::size_t hi) {
  const entry* e = static_cast<const entry*>(run);
  for (std::size_t j = lo; j < hi; ++j) {
    e[j].rec->next = e[j + 1].rec;
    e[j + 1].rec->last = e[j].rec;
  }
}

// Links a run of records, sorted, in after pred (head when nullptr), where
// store would have put each of them.
void linkrun(qsl* pred, const entry* run, std::size_t count) {
  qsl* p = pred ? pred : head;
  check(p, "POINTER ERROR IN STORE");
  qsl* succ = p->next;
  check(succ, "POINTER ERROR IN STORE");
  void* among = const_cast<entry*>(run);
  if (linkers && count >= linkers_least) {
    linkers->run(linkpairs, among, count - 1, std::size_t{1} << 12);
    linkers->wait();
  } else {
    linkpairs(among, 0, count - 1);
  }
  p->next = run[0].rec;
  run[0].rec->last = p;
  run[count - 1].rec->next = succ;
  succ->last = run[count - 1].rec;
}

}  // namespace

// The first key out of order in a large load has the room for the sort
// made and made resident while the rest come.
void gather(qsl* rec) { gather(rec, gatherkey(rec)); }

// The QSO lines of a record put in the last bits of its key.
key4 withqsos(key4 k, const qsl* r) {
  k.w[3] |= static_cast<std::uint64_t>(qsolines(r));
  return k;
}

key4 gatherkey(const qsl* r) { return withqsos(keyof(r), r); }

key4 gatherkey(const qsl* r, const routing& rt) { return withqsos(keyof(r, rt), r); }

void gather(qsl* rec, const key4& key) {
  if (promised > 0) --promised;
  if (gathered.size() + 1 >= rank_room) settle();  // the ranks go no higher
  key4 k = ranked(key, (gathered.size() + 1) << qso_bits);
  bool before = !gathered.empty() && less(k, gathered.back().k);
  try {
    gathered.push_back(entry{k, rec});
  } catch (const std::bad_alloc&) {
    settle();
    store(rec);
    return;
  }
  if (before && !unsorted) {
    unsorted = true;
    room_sent = 0;
    if (ahead.running()) room.make(gathered.capacity());
  }
  if (ahead.running()) feed_entries();
}

namespace {

// Room for n more gathered records, where it can be had.
void reserve_gathered(std::size_t n) {
  try {
    gathered.reserve(gathered.size() + n);
  } catch (const std::exception&) {
    // The room comes a step at a time as records are gathered.
  }
}

}  // namespace

// A load that may bring many records starts the prefault run; one that
// knows how many it brings has the memory of as many as the limit lets it
// hold set by (an import's bound may be far above the labels its file
// holds: a few labels would take whole huge pages).  Under a limit of the
// address space, memory set by ahead of the records could leave none for
// the rest of the load: there the blocks come as they are needed.
void gather_room(std::size_t n, bool exact) {
  reserve_gathered(n);
  expected_end = live + n;
  exact_load = exact;
  if (n < ahead_least) return;
  if (exact && !space_limited()) {
    std::size_t fit = records_fit(n);
    recs.reserve(fit);
    index_reserve(gathered.size() + fit);
  }
  if (ahead.start()) {
    recs_sent = recs.count();
    leaves_sent = index_fresh(0, nullptr);
    entries_at = nullptr;
    feed_entries();
    feed_ahead();
  }
}

// The records gathered are sorted once and merged with the index in one
// pass.  Each key carries its record's rank in the order handed, so that
// every key differs and a sort that need not be stable keeps equal
// records in that order.  The markers that their stores would test are tested: each start
// record and its successor before anything changes, then both neighbours
// of every run before it is linked in.
void settle() {
  if (gathered.empty()) {
    ahead.finish();
    unreserve();
    return;
  }
  if (unsorted) keysort(gathered.data(), gathered.size(), room);
  unsorted = false;
  room.clear();
  if (ahead.running()) leaves_sent = index_fresh(leaves_sent, send);
  if (!aftersep(gathered.front().k)) {
    check(head, "POINTER ERROR IN ROUTINE STORE");
    check(head->next, "POINTER ERROR IN ROUTINE STORE");
  }
  if (aftersep(gathered.back().k)) {
    check(sep, "POINTER ERROR IN ROUTINE STORE");
    check(sep->next, "POINTER ERROR IN ROUTINE STORE");
  }
  workers pool;
  if (gathered.size() >= linkers_least && pool.start("link", linkers_most) > 0) linkers = &pool;
  tallyall(gathered.data(), gathered.size());
  index_merge(gathered.data(), gathered.size(), linkrun);
  linkers = nullptr;
  pending -= gathered.size();
  totrec += static_cast<int>(gathered.size());
  std::vector<entry>().swap(gathered);
  ahead.finish();
  unreserve();
}

void chain_memlimit(std::size_t bytes) { limit = bytes; }

std::size_t chain_memused() { return live * rec_cost; }

void chain_reset() {
  ahead.finish();
  recs.clear();
  index_clear();
  std::vector<entry>().swap(gathered);
  unsorted = false;
  room.clear();
  expected_end = 0;
  live = pending = promised = 0;
  limit = 0;
  head = sep = tail = nullptr;
  totrec = 0;
  std::vector<std::pair<ctybits, ctyfig>>().swap(figs);
  afterfig = ctyfig{};
  nbureaus = 0;
}
