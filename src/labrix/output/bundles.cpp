#include "labrix/output/bundles.h"

#include <cstring>

#include "labrix/chain/chain.h"
#include "platform/text.h"

namespace {

const char* (*namer)(const char*) = nullptr;

// A line of a label that holds more than blanks.
bool filled(const char (&line)[36]) {
  std::size_t n = fieldlen(line);
  for (std::size_t i = 0; i < n; ++i)
    if (line[i] != ' ') return true;
  return false;
}

// The QSOs of a label: its first three lines that hold text.  (The fourth
// is the comment of a typed label, of an ADIF or LOG-EQF import.)
long qsosof(const qsl* r) { return filled(r->q1) + filled(r->q2) + filled(r->q3); }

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
