/*
 * Turns the QSO lines of labels into ADIF records and history lines. For each label, label() takes
 * the call and manager, tries the four text lines through readqso, and passes those that parse to
 * record(), which appends to adif; a QSO not found in sent also goes to hist. Both strings and
 * tally accumulate from label to label.
 */
#include "labrix/output/qslsent.h"

#include <cstdio>
#include <cstring>

#include "labrix/chain/route.h"
#include "platform/text.h"

namespace {

// One ADIF field: <NAME:length>value and a blank.
void field(std::string& out, std::string_view name, std::string_view value) {
  out.append("<").append(name).append(":").append(std::to_string(value.size())).append(">").append(value).append(" ");
}

std::string digits(int v, int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%0*d", n, v);
  return s;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A label's call as a record can carry it: 1 to 11 printable characters
// without a blank.
bool recordcall(std::string_view s) {
  if (s.empty() || s.size() > 11) return false;
  for (char c : s)
    if (c <= ' ' || c > '~') return false;
  return true;
}

}  // namespace

std::string adifheader(const utctime& now) {
  std::string h = "ADIF file of the QSOs marked as sent by LABRIX\r\n";
  field(h, "ADIF_VER", "3.1.4");
  field(h, "PROGRAMID", "LABRIX");
  field(h, "PROGRAMVERSION", LBX_VERSION);
  std::string stamp = digits(now.year, 4) + digits(now.month, 2) + digits(now.day, 2) + " " + digits(now.hour, 2) +
                      digits(now.minute, 2) + digits(now.second, 2);
  field(h, "CREATED_TIMESTAMP", stamp);
  return h.append("<EOH>\r\n");
}

// The result is a view into q4 and lives only as long as that text. "VIA DL1ABC direct" leaves
// "DL1ABC direct" after its first four characters; the word up to the blank is the call, and the
// rest must be empty or "direct", so "via DL1ABC bureau" gives an empty view.
std::string_view managerof(std::string_view q4) {
  std::string_view s = trimmed(q4);
  if (s.size() < 5 || !same_but_case(s.substr(0, 4), "via ")) return {};
  s = trimmed(s.substr(4));
  std::string_view call = s.substr(0, s.find(' '));
  std::string_view rest = trimmed(s.substr(call.size()));
  if (!rest.empty() && !same_but_case(rest, "direct")) return {};
  return iscall(call.data(), call.size()) ? call : std::string_view();
}

void sentbatch::record(std::string_view call, const qsoread& q, std::string_view rst, char via,
                       std::string_view manager) {
  field(adif, "CALL", call);
  field(adif, "QSO_DATE", digits(q.year, 4) + digits(q.month, 2) + digits(q.day, 2));
  field(adif, "TIME_ON", digits(q.hour, 2) + digits(q.minute, 2));
  field(adif, "BAND", q.band->name);
  // An entry with a mode of its own is a submode: mode goes to MODE and name to SUBMODE. Otherwise
  // name alone is the MODE.
  field(adif, "MODE", q.mode->mode.empty() ? q.mode->name : q.mode->mode);
  if (!q.mode->mode.empty()) field(adif, "SUBMODE", q.mode->name);
  if (!rst.empty()) field(adif, "RST_SENT", rst);
  field(adif, "QSL_SENT", "Y");
  field(adif, "QSLSDATE", digits(today.year, 4) + digits(today.month, 2) + digits(today.day, 2));
  field(adif, "QSL_SENT_VIA", std::string(1, via));
  if (!manager.empty()) field(adif, "QSL_VIA", manager);
  adif.append("<EOR>\r\n");
}

void sentbatch::label(const qsl* rec, char via) {
  ++tally.labels;
  // strnlen bounds the read, so a field that fills its array needs no terminating zero.
  std::string_view call(rec->call, strnlen(rec->call, sizeof rec->call));
  std::string_view manager = managerof(std::string_view(rec->q4, strnlen(rec->q4, sizeof rec->q4)));
  bool callok = recordcall(call);
  for (const char* line : {rec->q1, rec->q2, rec->q3, rec->q4}) {
    std::string_view text(line, strnlen(line, sizeof rec->q1));
    if (trimmed(text).empty()) continue;
    qsoread q;
    // With an unusable call no line gives a record, and each line with text counts as notqso.
    if (!callok || !readqso(text, today.year, q)) {
      ++tally.notqso;
      continue;
    }
    record(call, q, std::string_view(q.rst, strnlen(q.rst, sizeof q.rst)), via, manager);
    ++tally.written;
    // A QSO the history holds already still goes to the ADIF file; only its history line is left
    // out.
    if (sent.has(sentkeyof(call, q)))
      ++tally.before;
    else
      hist += historyline(call, q);
  }
}
