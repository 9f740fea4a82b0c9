#include "labrix/chain/qsoline.h"

#include <cstring>
#include <string>

#include "platform/text.h"

namespace {

// A line being composed in a buffer of its own: what does not fit is cut.
// Its parts are a few characters each, copied a character at a time.
struct linebuf {
  char* out;
  std::size_t room;  // the characters it holds at most
  std::size_t n = 0;
  void put(std::string_view s) {
    std::size_t k = s.size() < room - n ? s.size() : room - n;
    for (std::size_t i = 0; i < k; ++i) out[n + i] = s[i];
    n += k;
  }
  // The blanks that fill a part of width columns after its characters.
  void fill(std::string_view part, std::size_t width) {
    if (!part.empty() && part.size() < width) put(std::string_view("        ", width - part.size()));
  }
};

// Composes the QSO line of a row whose DAY is filled.
void qsoline(linebuf& s, const std::string_view f[7]) {
  s.put(f[0]), s.put(" "), s.fill(f[0], 2);
  s.put(f[1]), s.put(" "), s.fill(f[1], 3);
  s.put(f[2]), s.put(" ");
  s.put(f[3]), s.put("Z ");
  s.put(f[4]), s.put("MHz "), s.fill(f[4], 3);
  s.put("2x"), s.put(f[5]), s.fill(f[5], 3);
  s.put(" "), s.put(f[6]);
}

}  // namespace

void buildqso(char* qsoptr, const std::string_view row[7]) {
  linebuf s{qsoptr, 35};
  qsoline(s, row);
  qsoptr[s.n] = '\0';
}

void buildqso(char* qsoptr, const char* const row[7]) {
  std::string_view views[7];
  for (int i = 0; i < 7; ++i) views[i] = row[i];
  buildqso(qsoptr, views);
}

// ---- Reading a QSO line back ---------------------------------------------

namespace {

std::string_view trimend(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The words of a line: n words separated by blanks, then the rest after
// the blanks that follow them; false when there are fewer words.  The
// caller checks the layout by making the line again.
bool words(std::string_view s, std::string_view* w, int n, std::string_view& rest) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    while (at < s.size() && s[at] == ' ') ++at;
    std::size_t end = s.find(' ', at);
    if (end == std::string_view::npos) end = s.size();
    if (end == at) return false;
    w[i] = s.substr(at, end - at);
    at = end;
  }
  while (at < s.size() && s[at] == ' ') ++at;
  rest = s.substr(at);
  return true;
}

bool alldigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// The month (1 to 12) a name gives (any case), 0 for none.
int monthnamed(std::string_view s) {
  for (int m = 0; m < 12; ++m)
    if (s.size() == 3 && same_but_case(s, qsomonths[m])) return m + 1;
  return 0;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// True when the day is in the month of the year.
bool isdate(int y, int m, int d) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  return d <= days[m - 1] + (m == 2 && leap(y) ? 1 : 0);
}

// The latest year not after thisyear that ends in the two digits yy.
int fullyear(int yy, int thisyear) { return thisyear - ((thisyear - yy) % 100 + 100) % 100; }

// A year of two or four digits.
bool yearof(std::string_view s, int thisyear, int& y) {
  if (!alldigits(s) || (s.size() != 2 && s.size() != 4)) return false;
  y = s.size() == 2 ? fullyear(number(s), thisyear) : number(s);
  return true;
}

// A day of one or two digits.
bool dayof(std::string_view s, int& d) {
  if (!alldigits(s) || s.size() > 2) return false;
  d = number(s);
  return true;
}

// A time HHMM, or HH:MM when colon is allowed.
bool timeof(std::string_view s, bool colon, qsoread& q) {
  std::string hhmm(s);
  if (colon && s.size() == 5 && s[2] == ':') hhmm.erase(2, 1);
  if (hhmm.size() != 4 || !alldigits(hhmm)) return false;
  q.hour = number(std::string_view(hhmm).substr(0, 2));
  q.minute = number(std::string_view(hhmm).substr(2, 2));
  return q.hour < 24 && q.minute < 60;
}

// The date of a LOG-EQF or NA label: D-MON-YY(YY), YYYY-MM-DD, YYYYMMDD.
bool eqfdate(std::string_view s, int thisyear, qsoread& q) {
  auto part = [&s](std::size_t at, std::size_t n) { return number(s.substr(at, n)); };
  if (s.size() == 8 && alldigits(s)) {
    q.year = part(0, 4), q.month = part(4, 2), q.day = part(6, 2);
    return true;
  }
  if (s.size() == 10 && s[4] == '-' && s[7] == '-' && alldigits(s.substr(0, 4)) && alldigits(s.substr(5, 2)) &&
      alldigits(s.substr(8, 2))) {
    q.year = part(0, 4), q.month = part(5, 2), q.day = part(8, 2);
    return true;
  }
  std::size_t a = s.find('-'), b = a == std::string_view::npos ? a : s.find('-', a + 1);
  if (b == std::string_view::npos) return false;
  q.month = monthnamed(s.substr(a + 1, b - a - 1));
  return q.month > 0 && dayof(s.substr(0, a), q.day) && yearof(s.substr(b + 1), thisyear, q.year);
}

// The band, mode and report of a line, and whether its date is one.
bool takesrest(std::string_view fig, std::string_view mode, std::string_view rst, std::size_t rstmost, qsoread& q) {
  if (rst.size() > rstmost) return false;
  for (char c : rst)
    if (c < '!' || c > '~') return false;
  q.band = bandoffig(fig);
  q.mode = modeofcard(mode);
  std::memset(q.rst, 0, sizeof q.rst);
  std::memcpy(q.rst, rst.data(), rst.size());
  return q.band && q.mode && isdate(q.year, q.month, q.day);
}

// The entry form's layout: DAY MTH YR UTCZ MHzMHz 2xMODE RST.
bool readentry(std::string_view line, int thisyear, qsoread& q) {
  std::string_view w[6], rst;
  if (!words(line, w, 6, rst) || w[3].back() != 'Z' || !w[4].ends_with("MHz") || !w[5].starts_with("2x")) return false;
  std::string f[7] = {std::string(w[0]),
                      std::string(w[1]),
                      std::string(w[2]),
                      std::string(w[3].substr(0, w[3].size() - 1)),
                      std::string(w[4].substr(0, w[4].size() - 3)),
                      std::string(w[5].substr(2)),
                      std::string(rst)};
  std::string_view row[7];
  std::size_t most = 0;
  for (int i = 0; i < 7; ++i) {
    row[i] = f[i];
    most += f[i].size() + 8;
  }
  std::string again(most, ' ');
  linebuf s{again.data(), most};
  qsoline(s, row);
  again.resize(s.n);
  if (trimend(again) != line) return false;
  q.month = 0;
  for (int m = 0; m < 12; ++m)
    if (f[1] == qsomonths[m]) q.month = m + 1;
  if (q.month == 0 || f[2].size() != 2 || !yearof(f[2], thisyear, q.year) || !dayof(f[0], q.day)) return false;
  return timeof(f[3], false, q) && takesrest(f[4], f[5], f[6], 3, q);
}

// The LOG-EQF and NA layout: DATE TIME FREQMHz 2xMODE RST.
bool readeqf(std::string_view line, int thisyear, qsoread& q) {
  std::string_view w[4], rst;
  if (!words(line, w, 4, rst) || !w[2].ends_with("MHz") || !w[3].starts_with("2x")) return false;
  std::string_view fig = w[2].substr(0, w[2].size() - 3), mode = w[3].substr(2);
  std::string again = std::string(w[0]) + " " + std::string(w[1]) + " " + std::string(fig) + "MHz 2x" +
                      std::string(mode) + " " + std::string(rst);
  if (trimend(again) != line) return false;
  return eqfdate(w[0], thisyear, q) && timeof(w[1], true, q) && takesrest(fig, mode, rst, 4, q);
}

}  // namespace

bool readqso(std::string_view line, int thisyear, qsoread& q) {
  line = trimend(line);
  return readentry(line, thisyear, q) || readeqf(line, thisyear, q);
}
