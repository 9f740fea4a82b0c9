// The reader of "Confirming" label files: CT's and LABRIX's own.
#include <cstring>
#include <string_view>

#include "labrix/import/readers.h"

namespace {

constexpr std::string_view confirming = "Confirming";

// The call text of a "Confirming" line: what follows its first colon and
// the blanks right after it, trailing blanks included; in a line without a
// colon, the last word after "Confirming".
std::string_view calltext(std::string_view s) {
  std::size_t colon = s.find(':');
  if (colon != std::string_view::npos) return skipblanks(s.substr(colon + 1));
  std::size_t at = s.find(confirming);
  if (at == std::string_view::npos) return {};
  std::string_view rest = trimblanks(s.substr(at + confirming.size()));
  std::size_t blank = rest.rfind(' ');
  return blank == std::string_view::npos ? rest : rest.substr(blank + 1);
}

// Reads the four QSO lines of a label; false when the file ended first.
bool qsolines(linesrc& in, implabel& lab, bool keep) {
  char* q[] = {lab.q1, lab.q2, lab.q3, lab.q4};
  for (int i = 0; i < 4; ++i) {
    if (!in.next()) {
      lab.flaws |= fl_short;
      return false;
    }
    std::string_view text = in.text();
    if (i < 3 && !keep) text = skipblanks(text);
    setfield(q[i], sizeof lab.q1, text, lab);
  }
  return true;
}

// Reads every "Confirming" block; keep leaves the QSO lines' leading
// blanks in place.
int confirmlines(linesrc& in, impsink& out, bool keep) {
  in.watch(confirming);
  bool more = findkey(in);
  while (more) {
    implabel lab;
    setfield(lab.call, calltext(in.text()), lab);
    more = qsolines(in, lab, keep) && findkey(in);
    if (std::strcmp(lab.call, "NO BUREAU!") == 0) continue;
    if (!out.put(lab)) return -1;
  }
  return 0;
}

}  // namespace

int rdimport_lines(linesrc& in, impsink& out) { return confirmlines(in, out, false); }

int rdown_lines(linesrc& in, impsink& out) { return confirmlines(in, out, true); }

int rdimport(const char* ifile, int own) {
  return readframe(ifile, "Reading import label file.", "POINTER ERROR in routine RDIMPORT!\n",
                   own ? rdown_lines : rdimport_lines);
}
