// The bands and modes of QSO lines: their ADIF names and the band figure
// and mode name a card shows.  The ADIF import reads the tables forwards
// (a frequency or band to its figure, a mode to its card name); the ADIF
// file of the QSOs marked as sent reads them backwards.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A band: its ADIF name, its edges in Hz and the figure a card shows.
struct bandrow {
  std::string_view name;
  std::uint64_t lo, hi;
  const char* fig;
};

// A MODE or SUBMODE of ADIF (or a mode older files write) and its name on
// a card; mode is the ADIF MODE a SUBMODE belongs to, empty for a MODE.
struct moderow {
  std::string_view name;
  const char* card;
  std::string_view mode;
};

std::span<const bandrow> bandtable();
std::span<const moderow> modetable();

// A frequency in MHz ("14.074") in Hz; false for anything else.
bool parsefreq(std::string_view s, std::uint64_t& hz);
// The band a frequency lies in, or nullptr.
const bandrow* bandat(std::uint64_t hz);
// The band of an ADIF BAND name (any case), or nullptr.
const bandrow* bandnamed(std::string_view name);
// The band of a card's figure: the band whose figure it is, else the band
// the figure lies in as a frequency in MHz ("3.7"); nullptr for neither.
const bandrow* bandoffig(std::string_view fig);
// The row of an ADIF MODE or SUBMODE name (any case), or nullptr.
const moderow* modenamed(std::string_view name);
// The row a card's mode name stands for: the row of that name (USB is
// SSB's SUBMODE USB), else the row whose card name it is (CONT is
// CONTESTI); nullptr for a name the table does not know.
const moderow* modeofcard(std::string_view spelling);
