#include "labrix/bureau/bureau.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/linesrc.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/errexit.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

cpx* cptr = nullptr;
int numpx = 0;

namespace {

constexpr auto npos = std::string::npos;
constexpr const char* listname = "BUREAU.LST";
// White space before a line's text and after the colon.
constexpr const char* white = " \t\n\v\f\r";
// Characters that may not stand in a prefix list (a NUL byte neither).
constexpr std::string_view forbidden{" :-*&#!@#$=|\0", 13};
// The longest offending line the error screen shows whole, quotes
// included: four rows, so that every text of the screen stays on it.
constexpr std::size_t shown_max = 4 * con_cols - 1;

std::unique_ptr<cpx[]> table;

// The country names of the list by country key, in key order: the name
// of a key's first line.
std::vector<std::pair<std::string, std::string>> names;

// Orders names by key, byte by byte on unsigned codes.
bool bykey(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
  return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
}

// Keeps the name of a line as it stands, up to its colon without the mark
// and the blanks around it, for its country key.
void addname(const std::string& text, const std::string& key) {
  std::size_t colon = text.find(':');
  std::size_t from = text.find_first_not_of(white);
  if (from != npos && text[from] == '*') from = text.find_first_not_of(white, from + 1);
  if (from == npos || colon == npos || from >= colon) return;
  std::size_t to = text.find_last_not_of(white, colon - 1);
  names.emplace_back(key, text.substr(from, to + 1 - from));
}

// The search keys and the table they were made from.
pxkey keys[cpx_room];
int keyfrom[257];
cpxindex keyindex{keys, 0, keyfrom};
const cpx* keyed = nullptr;

// Makes the keys of the first n entries of t (never more than cpx_room).
void makekeys(const cpx* t, int n) {
  n = t ? std::clamp(n, 0, cpx_room) : 0;
  for (int i = 0; i < n; ++i) {
    unsigned char b[16] = {};
    textcopy<sizeof(cpx::apx)>(b, t[i].apx);
    keys[i] = {bigword(b), bigword(b + 8)};
  }
  int i = 0;
  for (int c = 0; c < 256; ++c) {
    keyfrom[c] = i;
    while (i < n && keys[i].hi >> 56 == static_cast<std::uint64_t>(c)) ++i;
  }
  keyfrom[256] = n;
  keyindex.n = n;
  keyed = t;
}

// One line as the file holds it, without its line end.
struct rawline {
  std::string text;
  bool eol = false;      // a line end followed it
  bool toolong = false;  // longer than line_cap: the reading ends there
  long number = 0;       // counted from 1
};

// Reads one whole line of up to line_cap characters; a CR before the LF
// belongs to the line end, as in a text file of DOS.  False at the end of
// the file, and at a longer line (marked toolong).
bool readline(std::FILE* f, rawline& ln) {
  ln.text.clear();
  ln.eol = false;
  ++ln.number;
  for (int c; (c = std::getc(f)) != EOF;) {
    if (c == '\n') {
      if (!ln.text.empty() && ln.text.back() == '\r') ln.text.pop_back();
      ln.eol = true;
      break;
    }
    ln.text.push_back(static_cast<char>(c));
    if (ln.text.size() > line_cap + 1) break;  // room for the CR of a line end
  }
  ln.toolong = ln.text.size() > line_cap;
  return !ln.toolong && (ln.eol || !ln.text.empty());
}

// The working copy: upper case, the line end kept, everything after the
// first semicolon dropped (the semicolon stays).
std::string workcopy(const rawline& ln) {
  std::string w = ln.text;
  for (char& c : w) c = upper(c);
  if (ln.eol) w += '\n';
  if (std::size_t semi = w.find(';'); semi != npos) w.erase(semi + 1);
  return w;
}

// A comment line, or one with fewer than 3 characters from its first
// non-white-space character on.
bool skipped(const std::string& w) {
  if (!w.empty() && w[0] == ';') return true;
  std::size_t first = w.find_first_not_of(white);
  return first == npos || w.size() - first < 3;
}

// The prefix list: from after the colon and its white space to the
// semicolon, or without one to the first space, tab or line feed.
std::string prefixlist(const std::string& w, std::size_t colon) {
  std::size_t begin = w.find_first_not_of(white, colon + 1);
  if (begin == npos) return {};
  std::size_t end = w.find(';', begin);
  if (end == npos) end = w.find_first_of(" \t\n", begin);
  return w.substr(begin, end == npos ? npos : end - begin);
}

// The pieces of a list between its commas, empty ones passed over.
std::vector<std::string> pieces(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t comma = std::min(list.find(',', from), list.size());
    if (comma > from) out.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

// Makes entry n from a prefix (its first 11 characters) and a country
// key, and counts it; the 2500th entry ends the program.
void addentry(int& n, const std::string& px, const std::string& key) {
  cpx& e = cptr[n];
  std::size_t len = std::min(px.size(), sizeof e.apx - 1);
  std::memcpy(e.apx, px.data(), len);
  e.apx[len] = '\0';
  std::memcpy(e.dpx, key.c_str(), key.size() + 1);
  if (++n == cpx_room) errexit("ERROR! Too many prefixes in \"BUREAU.LST!\"");
}

[[noreturn]] void errscreen(std::string_view line);

// Makes the entries of one line of the list, or shows the error screen.
void takeline(const rawline& ln, int& n) {
  std::string w = workcopy(ln);
  if (skipped(w)) return;
  bool marked = w[0] == '*';
  std::size_t colon = w.find(':');
  if (colon == npos) errscreen(ln.text);
  std::string list = prefixlist(w, colon);
  if (list.find_first_of(forbidden) != npos) errscreen(ln.text);
  std::vector<std::string> px = pieces(list);
  if (px.empty()) return;
  std::string key = marked ? px[0] : "^" + px[0];
  if (key.size() >= sizeof cpx::dpx) errscreen(ln.text);
  for (const std::string& p : px) addentry(n, p, key);
  addname(ln.text, key);
}

// LBXPATH's directory joined with the list's name.
std::string inpath(const char* dir) {
  std::string name = dir;
  if (name.back() != '/' && name.back() != '\\') name += '/';
  return name + listname;
}

// The fatal message for a list found nowhere, naming the places searched
// after the current directory.
std::string notfound(const std::vector<std::string>& places) {
  std::string msg = "Unable to find \"BUREAU.LST\" in the current directory";
  for (std::size_t i = 0; i < places.size(); ++i) msg += (i + 1 == places.size() ? " or in " : ", in ") + places[i];
  return msg + ".";
}

// Opens the list: in the current directory, else in LBXPATH's directory,
// else (LBXPATH not set) the installed one; ends the program without one.
file_ptr openlist() {
  if (std::FILE* f = open_file(listname, "r")) return file_ptr(f);
  const char* dir = std::getenv("LBXPATH");
  if (dir && *dir) {
    std::FILE* f = open_file(inpath(dir).c_str(), "r");
    if (!f) errexit(notfound({"the directory named by LBXPATH"}).c_str());
    return file_ptr(f);
  }
  if (std::FILE* f = open_datafile(listname, "r")) return file_ptr(f);
  errexit(notfound(datadirs()).c_str());
}

// Orders entries by prefix, byte by byte on unsigned codes.
bool byprefix(const cpx& a, const cpx& b) { return std::strcmp(a.apx, b.apx) < 0; }

// Writes text the way the standard output shows it: a line feed starts
// the next row at column 1.
void stdputs(std::string_view s) {
  for (char c : s) {
    if (c == '\n') con_putc('\r');
    con_putc(static_cast<unsigned char>(c));
  }
}

// The offending line after a blank and between double quotes, centred in
// 80 columns; a line too long for the screen is cut, "..." marking it.
std::string shownline(std::string_view line) {
  std::string s = " \"";
  s += line;
  s += '"';
  if (s.size() > shown_max) s = s.substr(0, shown_max - 4) + "...\"";
  std::size_t blanks = s.size() < con_cols ? (con_cols - s.size()) / 2 : 0;
  return std::string(blanks, ' ') + s;
}

const char* const errtop[] = {
    "\n                           *** ERROR! ***\n\n",
    "      An error has been found in the file \"BUREAU.LST\".  This is the\n",
    "      file that contains the list of countries that have incoming QSL\n",
    "      bureaus, and valid prefixes for each country.\n\n",
    "      The following line contains the error:\n\n",
};

const char* const errfoot[] = {
    "      Valid lines in BUREAU.LST must be of the form: \n\n",
    "            [*]COUNTRY_NAME: DPX,PX1,PX2,...,PXn; \n\n",
    "      Note that the prefix list has commas (,) separating the prefixes,\n",
    "      and there is a semicolon (;) following the last prefix. Spaces,\n",
    "      tabs, and other characters are not permitted between prefixes.\n",
    "      Correct the error in BUREAU.LST before running LABRIX.  See the\n",
    "      LABRIX User's Manual for more information on editing BUREAU.LST.\n\n",
    "                       *** EXITING PROGRAM! ***",
};

// Tells that the list holds a line too long for it; the table keeps the
// prefixes of the lines before it.
void linetoolong(long number) {
  char where[64];
  std::snprintf(where, sizeof where, "Line %ld is longer than %zu characters.", number, line_cap);
  alert_w(10, 10, 70, 14,
          {"WARNING - \"BUREAU.LST\" HAS A LINE TOO LONG!", where, "Only the prefixes of the lines before it are used.",
           "", "Press any key to continue."});
}

// The bureau list error screen for a line; ends the program, leaving the
// screen for the operator to read.
void errscreen(std::string_view line) {
  con_clear();
  beep();
  for (const char* t : errtop) stdputs(t);
  stdputs(shownline(line));
  stdputs("\n\n");
  for (const char* t : errfoot) stdputs(t);
  con_stop(255);
}

}  // namespace

int maketbl() {
  std::unique_ptr<cpx[]> fresh(new (std::nothrow) cpx[cpx_room]());
  if (!fresh) errexit("ERROR allocating memory for country table");
  table = std::move(fresh);
  names.clear();
  cptr = table.get();
  con_clear();
  ctext(12, "Creating Prefix and Country Tables");
  con_flush();  // on the screen while the list is read
  file_ptr f = openlist();
  int n = 0;
  rawline ln;
  while (readline(f.get(), ln)) {
    stopcheck();
    takeline(ln, n);
  }
  if (std::ferror(f.get())) errexit("Error reading the file \"BUREAU.LST\".");
  f.reset();
  if (ln.toolong) linetoolong(ln.number);
  std::stable_sort(cptr, cptr + n, byprefix);
  std::stable_sort(names.begin(), names.end(), bykey);
  makekeys(cptr, n);
  con_clear();
  return n;
}

const cpxindex& cpxkeys() {
  if (keyed != cptr || keyindex.n != numpx) makekeys(cptr, numpx);
  return keyindex;
}

void tblerr(const char* str) { errscreen(str); }

const char* ctyname(const char* key) {
  std::pair<std::string, std::string> probe{key, ""};
  auto at = std::lower_bound(names.begin(), names.end(), probe, bykey);
  return at != names.end() && at->first == key ? at->second.c_str() : "";
}
