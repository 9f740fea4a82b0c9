/*
 * Looks up amateur bands and modes in two constant tables, by name, by frequency or by the text on
 * a card. The lookups return pointers into these tables, or nullptr when nothing fits, so a row
 * stays valid for the whole run. A band figure that matches no row's text goes through parsefreq
 * to a frequency and then to bandat. A card's mode name is tried as a table name first and as a
 * card name second. The searches depend on the order of the rows, which is checked when the
 * program is built.
 */
#include "labrix/chain/bandmode.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace {

// 64 bits wide, since the upper bands pass 32 bits: 81000 * mhz is 81,000,000,000.
constexpr std::uint64_t khz = 1000, mhz = 1000000;

// Both edges belong to the band. A figure need not lie inside its own band: "5" stands for 60M,
// which begins at 5.06 MHz.
constexpr bandrow bands[] = {
    {"2190M", 135700, 137800, "0.136"},         {"630M", 472 * khz, 479 * khz, "0.472"},
    {"560M", 501 * khz, 504 * khz, "0.5"},      {"160M", 1800 * khz, 2000 * khz, "1.8"},
    {"80M", 3500 * khz, 4000 * khz, "3.5"},     {"60M", 5060 * khz, 5450 * khz, "5"},
    {"40M", 7000 * khz, 7300 * khz, "7"},       {"30M", 10100 * khz, 10150 * khz, "10"},
    {"20M", 14000 * khz, 14350 * khz, "14"},    {"17M", 18068 * khz, 18168 * khz, "18"},
    {"15M", 21000 * khz, 21450 * khz, "21"},    {"12M", 24890 * khz, 24990 * khz, "24"},
    {"10M", 28000 * khz, 29700 * khz, "28"},    {"8M", 40 * mhz, 45 * mhz, "40"},
    {"6M", 50 * mhz, 54 * mhz, "50"},           {"4M", 70 * mhz, 71 * mhz, "70"},
    {"2M", 144 * mhz, 148 * mhz, "144"},        {"1.25M", 222 * mhz, 225 * mhz, "222"},
    {"70CM", 420 * mhz, 450 * mhz, "432"},      {"33CM", 902 * mhz, 928 * mhz, "902"},
    {"23CM", 1240 * mhz, 1300 * mhz, "1296"},   {"13CM", 2300 * mhz, 2450 * mhz, "2320"},
    {"9CM", 3300 * mhz, 3500 * mhz, "3400"},    {"6CM", 5650 * mhz, 5925 * mhz, "5760"},
    {"3CM", 10000 * mhz, 10500 * mhz, "10368"}, {"1.25CM", 24000 * mhz, 24250 * mhz, "24048"},
    {"6MM", 47000 * mhz, 47200 * mhz, "47088"}, {"4MM", 75500 * mhz, 81000 * mhz, "76032"},
};

// In the order of their frequencies, apart, so that a frequency is looked
// up by halves.
static_assert(std::ranges::is_sorted(bands, {}, &bandrow::lo));
// Neighbours may not even share an edge, so a frequency fits one band at most and bandat need test
// only one row.
static_assert(std::ranges::adjacent_find(bands, [](const bandrow& a, const bandrow& b) { return a.hi >= b.lo; }) ==
              std::ranges::end(bands));

// Several rows may share a card name, as BPSK31, PSK31 and PSK63 share PSK.
constexpr moderow modes[] = {
    {"AM", "AM", ""},
    {"ATV", "ATV", ""},
    {"BPSK31", "PSK", "PSK"},
    {"C4FM", "C4FM", ""},
    {"CONTESTI", "CONT", ""},
    {"CW", "CW", ""},
    {"DIGITALVOICE", "DV", ""},
    {"DMR", "DMR", "DIGITALVOICE"},
    {"DOMINO", "DOM", ""},
    {"DSTAR", "DSTR", ""},
    {"FAX", "FAX", ""},
    {"FM", "FM", ""},
    {"FREEDV", "FDV", "DIGITALVOICE"},
    {"FSK441", "FSK", ""},
    {"FST4", "FST4", "MFSK"},
    {"FT4", "FT4", "MFSK"},
    {"FT8", "FT8", ""},
    {"HELL", "HELL", ""},
    {"JS8", "JS8", "MFSK"},
    {"JT4", "JT4", ""},
    {"JT65", "JT65", ""},
    {"JT9", "JT9", ""},
    {"LSB", "SSB", "SSB"},
    {"MFSK", "MFSK", ""},
    {"MSK144", "MSK", ""},
    {"MT63", "MT63", ""},
    {"OLIVIA", "OLIV", ""},
    {"PAC", "PAC", ""},
    {"PKT", "PKT", ""},
    {"PSK", "PSK", ""},
    {"PSK31", "PSK", "PSK"},
    {"PSK63", "PSK", "PSK"},
    {"Q65", "Q65", "MFSK"},
    {"ROS", "ROS", ""},
    {"RTTY", "RTTY", ""},
    {"SSB", "SSB", ""},
    {"SSTV", "SSTV", ""},
    {"THOR", "THOR", ""},
    {"USB", "SSB", "SSB"},
    {"WSPR", "WSPR", ""},
};
// In the order of their names, each beginning with a letter, so that a
// name is looked for among those of its first letter alone.
static_assert(std::ranges::is_sorted(modes, {}, &moderow::name));
static_assert(std::ranges::all_of(modes, [](const moderow& m) { return m.name[0] >= 'A' && m.name[0] <= 'Z'; }));

// Where the modes of each first letter begin in the table, A to Z, and
// where the last end.
constexpr auto modefirsts = [] {
  // Entry c counts the modes whose letter comes before letter c, which is the index of the first
  // mode of c. A gives 0 and B gives 2, after AM and ATV; a letter without modes, such as E, gets
  // an empty range. The 27th entry closes the range of Z. The counts must fit an unsigned char.
  std::array<unsigned char, 27> at{};
  for (std::size_t c = 0; c < at.size(); ++c)
    at[c] = static_cast<unsigned char>(
        std::ranges::count_if(modes, [c](const moderow& m) { return m.name[0] < 'A' + static_cast<int>(c); }));
  return at;
}();

// same_but_case, the lengths compared first: the tables are searched
// for every QSO.
bool sameas(std::string_view a, std::string_view b) { return a.size() == b.size() && same_but_case(a, b); }

}  // namespace

std::span<const bandrow> bandtable() { return bands; }

std::span<const moderow> modetable() { return modes; }

bool parsefreq(std::string_view s, std::uint64_t& hz) {
  std::uint64_t whole = 0, frac = 0, scale = mhz;
  std::size_t i = 0, digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    // At most seven digits before the point, so that whole * mhz stays far inside 64 bits.
    if (digits == 7) return false;
    whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
    if (scale > 1) frac = frac * 10 + static_cast<std::uint64_t>(s[i] - '0'), scale /= 10;
  // Needs a digit on either side of the point, so "14." and ".5" pass and "." fails; hz is left as
  // it was on failure.
  if (digits == 0 || i != s.size()) return false;
  // For "14.074" whole is 14, frac 74 and scale 1000, giving 14,074,000.
  hz = whole * mhz + frac * scale;
  return true;
}

const bandrow* bandat(std::uint64_t hz) {
  // The first band that begins above hz; only the one before it can hold hz. 7,400,000 finds 30M,
  // and 40M before it ends at 7,300,000, so the answer is nullptr.
  const bandrow* above = std::ranges::upper_bound(bands, hz, {}, &bandrow::lo);
  return above != std::begin(bands) && hz <= above[-1].hi ? above - 1 : nullptr;
}

const bandrow* bandnamed(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const bandrow& b : bands)
    if (sameas(name, b.name)) return &b;
  return nullptr;
}

const bandrow* bandoffig(std::string_view fig) {
  // The text is compared first because figures such as "5" or "18" lie outside their bands as
  // frequencies.
  for (const bandrow& b : bands)
    if (fig == b.fig) return &b;
  std::uint64_t hz = 0;
  return parsefreq(fig, hz) ? bandat(hz) : nullptr;
}

const moderow* modenamed(std::string_view name) {
  if (name.empty()) return nullptr;
  char first = upper(name[0]);
  // Keeps letter within 0 to 25, so that letter + 1 is still an entry of modefirsts.
  if (first < 'A' || first > 'Z') return nullptr;
  auto letter = static_cast<std::size_t>(first - 'A');
  for (std::size_t i = modefirsts[letter]; i < modefirsts[letter + 1]; ++i)
    if (sameas(name, modes[i].name)) return &modes[i];
  return nullptr;
}

const moderow* modeofcard(std::string_view spelling) {
  // Names go first so that SSB gives its own row and not LSB, the first row with that card name.
  if (const moderow* m = modenamed(spelling)) return m;
  if (spelling.empty()) return nullptr;
  for (const moderow& m : modes)
    if (sameas(spelling, m.card)) return &m;
  return nullptr;
}
