// ADIF files (.adi), as logging programs export their logs.  The reader
// takes the QSOs of the records, keeps those the operator chose that are
// not yet on a label, and makes labels of them: up to three QSOs of one
// call each, in date and time order, the QSO lines laid out as the entry
// form lays them out.
//
// Like the label readers it is a pure function: bytes in, labels out to an
// impsink, every figure in a tally; the program, the tests and the fuzzer
// run the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "labrix/datafile/history.h"
#include "labrix/import/implabel.h"
#include "platform/bytesrc.h"

// The QSO lines that already stand on labels, found by call and line
// (blanks at the end of a line do not count).
class qsoindex {
 public:
  // Adds a line of a label of call.  Both are texts ended by a NUL within
  // a record's call (12 bytes) and line (36 bytes) that outlive the index.
  void add(const char* call, const char* line);
  // Makes the lines added so far ready to be found.
  void ready();
  bool has(std::string_view call, std::string_view line) const;
  std::size_t size() const { return all.size(); }

 private:
  struct entry {
    std::uint64_t hash;
    const char* call;
    const char* line;
  };
  std::vector<entry> all;
};

// Why a record gave no QSO, as indexes of adiftally::refused.
enum adifwhy : int {
  rf_nocall,    // no CALL, or an empty one
  rf_longcall,  // a call longer than the 11 characters a record holds
  rf_when,      // QSO_DATE or TIME_ON missing or not a date or time
  rf_impossible,  // a date no calendar has (31 FEB, the year 0) or before 1930
  rf_nobandmode,  // no band (neither FREQ nor BAND) or no mode
  rf_tag,       // a tag without its ">", or a bad length
  rf_eof,       // cut short by the end of the file
  rf_kinds
};

// What an import read and made.
struct adiftally {
  int read = 0;        // records (QSOs) in the file
  int labels = 0;      // labels the sink took
  int taken = 0;       // QSOs on those labels
  int skipped = 0;     // QSOs the choice left out
  int electronic = 0;  // of those, QSOs whose card is wanted electronically only
  int there = 0;       // QSOs already on a label
  int sent = 0;        // QSOs the history of QSOs sent holds
  int unclear = 0;     // QSOs taken whose QSL_VIA was not understood
  int refused[rf_kinds] = {};
  int cut = 0;       // QSOs taken with a value cut to its column
  bool adx = false;  // the file is ADX (XML), not ADIF: nothing was read
  int refusals() const;
};

// The operator's choices for one import.
struct adifopts {
  bool queued = false;             // only QSOs whose card is queued or requested
  std::string_view comment;        // the fourth line of the labels (at most 32 characters)
  const qsoindex* seen = nullptr;  // the lines already on labels (none: no check)
  const sentset* sent = nullptr;   // the QSOs marked as sent before (none: no check)
  int thisyear = 0;                // the year the two-digit years of the lines end before
};

// How a QSO's card goes, from its QSL_VIA and QSL_SENT_VIA.  QSL_VIA is
// taken apart into words (blanks and every character but letters, digits
// and "/" part them, case aside) of which each is a route word (BURO,
// BUREAU, B, DIRECT, D, LOTW, EQSL, E, OQRS, CLUBLOG, VIA; ONLY after one
// of them; NO before BURO or BUREAU) or the manager's call (iscall), at
// most one.  DIRECT, D, NO BURO, NO BUREAU and QSL_SENT_VIA D send the
// card direct only; LOTW ONLY, EQSL ONLY, E ONLY and QSL_SENT_VIA E want
// it electronically only.  A value with anything else, a second call, or
// both ways only, is not understood and says nothing.
struct qslvia {
  std::string manager;      // the manager's call, upper case; "" for none
  bool direct = false;      // the card goes direct only
  bool electronic = false;  // the card is wanted electronically only
  bool unclear = false;     // QSL_VIA was not understood
};
qslvia readvia(std::string_view via, std::string_view sentvia);
// The fourth line that tells how a card goes: "via CALL", "via CALL
// direct" or "direct"; "" when it says nothing.
std::string vialine(const qslvia& v);

// Reads an ADIF file: 0 at its end (or after an ADX file, nothing read),
// -1 when the sink stopped the reader.
int rdadif_bytes(bytesrc& in, impsink& out, const adifopts& opt, adiftally& t);
// Reads an ADIF file as rdadif_bytes reads its bytes, the same labels and
// figures, in pieces of about piece_bytes that end at an "<EOR>": each
// thread reads its piece's bytes and records itself while the QSOs of the
// pieces before are taken.  A piece that
// turns out to end inside a record (an "<EOR>" in a field's data) has the
// file read again from its start in one, as does a stream that cannot be
// sized.  err gets the error number of a failed read (0 for none).
inline constexpr std::size_t adif_piece = std::size_t{1} << 20;
int rdadif_file(std::FILE* f, impsink& out, const adifopts& opt, adiftally& t, int& err,
                std::size_t piece_bytes = adif_piece);
// True when the first bytes of a file show an ADX (XML) file.
bool isadx(std::string_view head);

// The band figure a card shows for FREQ (MHz) or, when that is not in a
// band of the table, for BAND; a frequency in no band as whole MHz; a BAND
// without a figure as ADIF spells it (lower case); "" when neither is
// given.
std::string bandfig(std::string_view freq, std::string_view band);
// The mode as a card names it: the SUBMODE where that is the name on the
// card, else the MODE; a mode not in the table as it stands, upper case.
std::string modecard(std::string_view mode, std::string_view submode);
