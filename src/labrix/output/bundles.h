// The bundles of cards for the outgoing bureau: one a bureau group of the
// chain, in chain order, with its cards (labels) and QSOs, and the cards
// of the "NO BUREAU!" group, which go through no bureau.  The cover labels
// of the PDF label sheets and the packing list are made from them.
#pragma once

#include <string>
#include <vector>

// One bureau's bundle.
struct bundle {
  std::string key;   // the country key
  std::string name;  // the country's name; "" when the bureau list has none
  long cards = 0;
  long qsos = 0;
};

// Every bundle of the chain.
struct bundles {
  std::vector<bundle> bureaus;  // in chain order
  long loose = 0;               // cards without a bureau
  long looseqsos = 0;           // their QSOs

  long cards() const;  // of the bureaus
  long qsos() const;
  // True when the chain holds no calls at all.
  bool nocalls() const { return bureaus.empty() && loose == 0; }
};

// Where the names of the countries come from: the program sets the bureau
// list's lookup (a country key to its name, "" for none); without one the
// bundles have no names.
void bundle_names(const char* (*name)(const char* key));

// The bundles of the chain as it is now.
bundles chainbundles();
// The wording of a bundle's figures: "37 cards, 61 QSOs", "1 card, 1 QSO".
std::string cardsqsos(long cards, long qsos);
