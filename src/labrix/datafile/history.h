// The history of the QSOs marked as sent: every QSO written to the ADIF
// file of a batch marked as sent is also kept in a file beside the data
// file, named from its whole name as the journal is (QSL.DAT.SNT), so that
// a later ADIF import of the same log leaves it out.
//
// The file is text: a header line, then a line a QSO, its call, date
// (YYYYMMDD), time (HHMM), ADIF band, card mode and report apart by tabs,
// "DL1ABC\t20240105\t1234\t20M\tCW\t599".  Lines are only ever added, and
// reach the disk before the labels they came from can be removed; only a
// whole line, ended by its line end, counts, so a crash in the middle of
// writing leaves the history as it was before (the torn tail is left out,
// and cut off before the next lines are added).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labrix/chain/qsoline.h"

// The header line every history begins with.
inline constexpr std::string_view history_mark = "LABRIX QSOS SENT 1\n";

// A QSO as the history finds it: call, date, time, band, mode and report
// packed into bytes that compare as the QSOs do.
using sentkey = std::array<unsigned char, 26>;
// The key of a QSO of call (at most 11 characters).
sentkey sentkeyof(std::string_view call, const qsoread& q);

// The history's line of a QSO of call, with its line end.
std::string historyline(std::string_view call, const qsoread& q);

// The QSOs of a history, found by key.
class sentset {
 public:
  // Adds the QSOs of the whole lines of a history's text after its header
  // (a line that does not read as one is left out, and counted).
  void addtext(std::string_view text);
  void add(const sentkey& k);
  // Makes the QSOs added so far ready to be found.
  void ready();
  bool has(const sentkey& k) const;
  std::size_t size() const { return keys.size(); }
  // Lines of the text that read as no QSO.
  std::size_t unread() const { return bad; }

 private:
  // A key with its hash in front, so that a sort compares words first.
  struct entry {
    std::uint64_t hash;
    sentkey key;
  };
  std::vector<entry> keys;
  std::size_t bad = 0;
};

// What a history file is.
enum class history_state { none, ours, foreign, unreadable };

// The Linux path of the history of the data file dname; none for a drive
// without a mapping.
std::optional<std::string> history_path(const char* dname);
// Reads the history at path into set (ready to be found).  A missing file,
// an empty one or one cut short in its header is none; a file that begins
// otherwise is foreign and left alone; err gets the error of a read.
history_state history_read(const std::string& path, sentset& set, int& err);
// Adds lines (each ended by its line end) to the history at path, made
// with its header when there is none, its torn tail cut off first, and
// gets them onto the disk.  0, or the error number (the history then holds
// every whole line it held before, perhaps some of the new).
int history_add(const std::string& path, std::string_view lines);
