// The batch marked as sent: the ADIF file that tells the logging program
// which QSOs had their cards sent (QSL_SENT Y, QSLSDATE, QSL_SENT_VIA),
// made from the QSO lines of the labels, and the lines of the history
// that remember them (datafile/history.h).
//
// Only a QSO line in a layout LABRIX itself composes gives a record (see
// readqso); any other line that holds text (a comment, "via CALL", a line
// of a label another program made) is left out and counted, never guessed
// at.
#pragma once

#include <string>
#include <string_view>

#include "labrix/chain/chain.h"
#include "labrix/datafile/history.h"
#include "platform/clock.h"

// What marking a batch did.
struct senttally {
  int labels = 0;   // labels marked
  int written = 0;  // QSOs written to the ADIF file
  int notqso = 0;   // label lines with text that are no QSO line
  int before = 0;   // QSOs written that the history held already
};

// The header of an ADIF file written at now.
std::string adifheader(const utctime& now);
// The manager a label's fourth line names ("via DL1ABC" or "via DL1ABC
// direct", blanks and the case of the words aside; a call as iscall has
// it), or an empty text.
std::string_view managerof(std::string_view q4);

// Makes the records of one label: the ADIF records of its QSO lines go to
// adif, the history's lines of the QSOs the history does not hold yet to
// hist; via is the QSL_SENT_VIA letter (B through a bureau, D direct).
class sentbatch {
 public:
  sentbatch(const utctime& now, const sentset& history) : today(now), sent(history) {}
  void label(const qsl* rec, char via);
  std::string adif, hist;
  senttally tally;

 private:
  void record(std::string_view call, const qsoread& q, std::string_view rst, char via, std::string_view manager);
  utctime today;
  const sentset& sent;
};

// The default name of the ADIF file: QSLSENT.ADI beside the data file
// dname (in the same directory, typed as its name is).
std::string sentname(const char* dname);

// Takes the labels marked as sent out of the chain: those before the
// "NO BUREAU!" heading, or every label when all is set.
using sentremover = void (*)(bool all);

// Takes the labels marked as sent out of the chain, as changes: their
// removals journalled at once (one sync for the batch), each counted as not
// saved.  The remover F5 of the list of calls gives marksent.
void dropmarked(bool all);

// Marks the batch as sent (F5 of the list of calls): asks which labels
// (B those through a bureau, A all; ENTER takes B, ESC goes back) and the
// ADIF file's name, adds their records to that file and their QSOs to the
// history, shows the figures and asks whether to remove the marked labels,
// which remove then takes out.  True when it did.
bool marksent(sentremover remove);
