#include "labrix/output/bundles.h"

#include <cstring>

#include "labrix/chain/chain.h"
#include "platform/text.h"

namespace {

const char* (*namer)(const char*) = nullptr;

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

// The figures are the chain's own, kept per country key as records come
// and go: a loop over the bureaus, not over the calls.
bundles chainbundles() {
  bundles out;
  for (const qsl* r = chain_from("", ""); r != tail && r != sep; r = chain_past(r->cty)) {
    ctyfig f = ctycount(r->cty);
    bundle b;
    b.key.assign(r->cty, strnlen(r->cty, sizeof r->cty));
    if (namer) b.name = namer(b.key.c_str());
    b.cards = f.labels;
    b.qsos = f.qsos;
    out.bureaus.push_back(std::move(b));
  }
  ctyfig nb = nobureau();
  out.loose = nb.labels;
  out.looseqsos = nb.qsos;
  return out;
}

std::string cardsqsos(long cards, long qsos) { return counted(cards, "card") + ", " + counted(qsos, "QSO"); }
