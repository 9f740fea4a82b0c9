// The reader of ADIF files: tags, records, the card's band and mode, and
// the labels made of the QSOs.
#include "labrix/import/adif.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "labrix/chain/bandmode.h"
#include "labrix/chain/qsoline.h"
#include "labrix/chain/route.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "toolkit/windows.h"

// ---- Text ---------------------------------------------------------------

namespace {

// The widest line a label takes (the PDF label sheets set 34 columns).
constexpr std::size_t line_most = 34;

// Blanks around a value: blank, tab and line ends.
bool isblank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isblank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isblank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A character as labels hold it: letters in upper case, control
// characters made blanks.
char cleanchar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127 ? ' ' : upper(c);
}

// A value as labels hold it: blanks around it removed, its characters as
// cleanchar makes them.
std::string clean(std::string_view s) {
  std::string out(trim(s));
  for (char& c : out) c = cleanchar(c);
  return out;
}

// A value as labels hold it in a column of N characters, padded with
// NULs; true when cut.
template <std::size_t N>
bool putclean(char (&col)[N], std::string_view s) {
  s = trim(s);
  std::size_t n = std::min(s.size(), N);
  for (std::size_t i = 0; i < n; ++i) col[i] = cleanchar(s[i]);
  std::memset(col + n, 0, N - n);
  return n < s.size();
}

// ---- Band and mode ------------------------------------------------------

constexpr std::uint64_t mhz = 1000000;

// The band figure of bandfig: the table's text where a row gives it, else
// made in made.  Every QSO has one looked up.
std::string_view bandfigin(std::string_view freq, std::string_view band, std::string& made) {
  std::uint64_t hz = 0;
  bool given = parsefreq(trim(freq), hz);
  if (const bandrow* b = given ? bandat(hz) : nullptr) return b->fig;
  if (const bandrow* b = bandnamed(trim(band))) return b->fig;
  if (given) {
    made = hz >= mhz ? std::to_string(hz / mhz) : clean(freq);
    return made;
  }
  made = clean(band);
  for (char& c : made)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return made;
}

// The mode of modecard, the same way.
std::string_view modecardin(std::string_view mode, std::string_view submode, std::string& made) {
  if (const moderow* m = modenamed(trim(submode))) return m->card;
  if (const moderow* m = modenamed(trim(mode))) return m->card;
  made = clean(mode);
  return made;
}

}  // namespace

std::string bandfig(std::string_view freq, std::string_view band) {
  std::string made;
  return std::string(bandfigin(freq, band, made));
}

std::string modecard(std::string_view mode, std::string_view submode) {
  std::string made;
  return std::string(modecardin(mode, submode, made));
}

bool isadx(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  head = trim(head);
  return same_but_case(head.substr(0, 5), "<?xml") || same_but_case(head.substr(0, 4), "<ADX");
}

// ---- The index of lines on labels --------------------------------------

namespace {

// A line without the blanks at its end.
std::string_view lineof(const char* line, std::size_t room) {
  std::string_view s(line, strnlen(line, room));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// FNV-1a over the call, a NUL and the line.
std::uint64_t linehash(std::string_view call, std::string_view line) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (char c : call) mix(static_cast<unsigned char>(c));
  mix(0);
  for (char c : line) mix(static_cast<unsigned char>(c));
  return h;
}

}  // namespace

void qsoindex::add(const char* call, const char* line) {
  std::string_view l = lineof(line, 36);
  if (l.empty()) return;
  all.push_back({linehash(std::string_view(call, strnlen(call, 12)), l), call, line});
}

void qsoindex::ready() {
  std::sort(all.begin(), all.end(), [](const entry& a, const entry& b) { return a.hash < b.hash; });
}

bool qsoindex::has(std::string_view call, std::string_view line) const {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  std::uint64_t h = linehash(call, line);
  auto at = std::lower_bound(all.begin(), all.end(), h, [](const entry& e, std::uint64_t v) { return e.hash < v; });
  for (; at != all.end() && at->hash == h; ++at)
    if (std::string_view(at->call, strnlen(at->call, 12)) == call && lineof(at->line, 36) == line) return true;
  return false;
}

int adiftally::refusals() const {
  int n = 0;
  for (int r : refused) n += r;
  return n;
}

// ---- How the card goes --------------------------------------------------

namespace {

bool viachar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'; }

// The words of a QSL_VIA value, upper case.
std::vector<std::string> viawords(std::string_view s) {
  std::vector<std::string> w;
  for (std::size_t i = 0; i < s.size();) {
    if (!viachar(s[i])) {
      ++i;
      continue;
    }
    std::string word;
    for (; i < s.size() && viachar(s[i]); ++i) word += upper(s[i]);
    w.push_back(std::move(word));
  }
  return w;
}

// How a route word sends the card; w_none for a word that is none.
enum wayof { w_none, w_any, w_bureau, w_direct, w_online };
wayof routeword(std::string_view w) {
  for (std::string_view b : {"BURO", "BUREAU", "B"})
    if (w == b) return w_bureau;
  if (w == "DIRECT" || w == "D") return w_direct;
  for (std::string_view e : {"LOTW", "EQSL", "E"})
    if (w == e) return w_online;
  if (w == "OQRS" || w == "CLUBLOG" || w == "VIA") return w_any;
  return w_none;
}

}  // namespace

// A word after NO must be BURO or BUREAU, ONLY must follow a route word;
// the words alone say the card goes direct only (DIRECT, D) or nothing.
qslvia readvia(std::string_view via, std::string_view sentvia) {
  qslvia v;
  std::vector<std::string> w = viawords(via);
  bool online_only = false, understood = true;
  for (std::size_t i = 0; i < w.size() && understood; ++i) {
    wayof way = routeword(w[i]);
    bool only = i + 1 < w.size() && w[i + 1] == "ONLY";
    if (way == w_direct) {
      v.direct = true;
    } else if (way == w_online) {
      online_only |= only;
    } else if (way == w_none && w[i] == "NO" && i + 1 < w.size() && routeword(w[i + 1]) == w_bureau) {
      v.direct = true;
      ++i;
      only = false;
    } else if (way == w_none) {
      understood = iscall(w[i].data(), w[i].size()) && (v.manager.empty() || v.manager == w[i]) && !only;
      v.manager = w[i];
    }
    if (only) ++i;
  }
  v.electronic = online_only;
  if (!understood || (v.direct && online_only)) {
    v = qslvia{};
    v.unclear = true;
  }
  std::string_view sent = trim(sentvia);
  if (same_but_case(sent, "D")) v.direct = !v.electronic;
  if (same_but_case(sent, "E")) v.electronic = !v.direct;
  return v;
}

std::string vialine(const qslvia& v) {
  std::string line = v.manager.empty() ? "" : "via " + v.manager;
  if (v.direct) line += line.empty() ? "direct" : " direct";
  return line;
}

// ---- Records ------------------------------------------------------------

namespace {

// The fields the reader uses.
enum fieldid : int {
  f_call,
  f_date,
  f_time,
  f_freq,
  f_band,
  f_mode,
  f_submode,
  f_rst,
  f_sent,
  f_via,
  f_sentvia,
  f_kinds
};
constexpr std::string_view fieldnames[f_kinds] = {"CALL",    "QSO_DATE", "TIME_ON",  "FREQ",    "BAND",        "MODE",
                                                  "SUBMODE", "RST_SENT", "QSL_SENT", "QSL_VIA", "QSL_SENT_VIA"};

constexpr std::size_t used_most = 255;       // a used field longer than this has a bad length
constexpr std::size_t data_most = line_cap;  // so has any field longer than this
constexpr std::size_t spec_most = 256;       // the most of a tag between its < and >
constexpr std::size_t qso_least = 40;        // the fewest bytes of a record that gives a QSO

// The record in hand: the values of the used fields and what went wrong.
struct rawrec {
  char val[f_kinds][used_most];
  std::size_t len[f_kinds] = {};  // 0 for a field not given
  bool any = false;               // a tag of the record was read
  bool bad = false;               // a tag without its > or with a bad length
  void clear() {
    std::fill(std::begin(len), std::end(len), 0);
    any = bad = false;
  }
  std::string_view get(int f) const { return {val[f], len[f]}; }
};

// What a tag is.
enum tagkind { tk_field, tk_eor, tk_eoh, tk_other, tk_bad, tk_end };
struct tagspec {
  tagkind kind;
  int field = -1;  // a used field, or -1
  std::size_t len = 0;
};

// Eight bytes of text as one word, the ASCII letters a to z in upper
// case, all eight at once: every bit 7 is set before the subtractions so
// that none borrows from the byte above.
constexpr std::uint64_t upperword(std::uint64_t w) {
  constexpr std::uint64_t high = 0x8080808080808080u;
  std::uint64_t from_a = (w | high) - 0x6161616161616161u;  // bit 7 stays where the byte is 'a' or more
  std::uint64_t past_z = (w | high) - 0x7b7b7b7b7b7b7b7bu;  // and where it is past 'z'
  return w ^ ((from_a & ~past_z & ~w & high) >> 2);
}

// The word of the bytes at p (a constant expression, and one load in the
// program).
constexpr std::uint64_t wordat(const char* p) {
  std::array<char, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = p[i];
  return std::bit_cast<std::uint64_t>(bytes);
}

// The word that keeps the first n of eight bytes (n up to 8) and clears
// the others, whichever the byte order.
constexpr std::uint64_t keepfirst(std::size_t n) {
  std::array<unsigned char, 8> bytes{};
  for (std::size_t i = 0; i < n && i < bytes.size(); ++i) bytes[i] = 0xff;
  return std::bit_cast<std::uint64_t>(bytes);
}

// A tag's name of at most 16 bytes as two words, the bytes after its end
// cleared, so that names are compared two words at a time.
struct nameword {
  std::size_t len = 0;
  std::uint64_t a = 0, b = 0;
  bool operator==(const nameword&) const = default;
};
constexpr std::size_t nameword_most = 16;

constexpr auto keeps = [] {
  std::array<std::uint64_t, 9> k;
  for (std::size_t n = 0; n < k.size(); ++n) k[n] = keepfirst(n);
  return k;
}();

// The name of len bytes (16 at most) whose first 16 bytes are the words
// w0 and w1, as loaded.
constexpr nameword nameof(std::uint64_t w0, std::uint64_t w1, std::size_t len) {
  return {len, w0 & keeps[len < 8 ? len : 8], w1 & keeps[len > 8 ? len - 8 : 0]};
}

// The name in upper case.
constexpr nameword uppername(const nameword& n) { return {n.len, upperword(n.a), upperword(n.b)}; }

constexpr auto usedwords = [] {
  std::array<nameword, f_kinds> w;
  for (int f = 0; f < f_kinds; ++f) {
    char text[nameword_most] = {};
    for (std::size_t i = 0; i < fieldnames[f].size(); ++i) text[i] = fieldnames[f][i];
    w[f] = uppername(nameof(wordat(text), wordat(text + 8), fieldnames[f].size()));
  }
  return w;
}();

// The bit that tells the two cases of a letter apart, at each byte of a
// used field's name that is a letter, and the names in lower case: a name
// with those bits set is the lower-case name exactly when it is the used
// name in any case, its other bytes ('_') compared as they are.
constexpr auto usedfolds = [] {
  std::array<nameword, f_kinds> w;
  for (int f = 0; f < f_kinds; ++f) {
    char fold[nameword_most] = {};
    for (std::size_t i = 0; i < fieldnames[f].size(); ++i)
      fold[i] = fieldnames[f][i] >= 'A' && fieldnames[f][i] <= 'Z' ? 0x20 : 0;
    w[f] = nameof(wordat(fold), wordat(fold + 8), fieldnames[f].size());
  }
  return w;
}();
constexpr auto usedlower = [] {
  std::array<nameword, f_kinds> w;
  for (int f = 0; f < f_kinds; ++f)
    w[f] = {usedwords[f].len, usedwords[f].a | usedfolds[f].a, usedwords[f].b | usedfolds[f].b};
  return w;
}();
static_assert(std::ranges::all_of(fieldnames, [](std::string_view name) {
  return std::ranges::all_of(name, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}));

// The lengths of the used fields' names.
constexpr auto namelens = [] {
  std::array<bool, nameword_most + 1> has{};
  for (std::string_view name : fieldnames) has[name.size()] = true;
  return has;
}();

// The used fields' names in a table of 64 places, each at the place its
// words hash to: a multiplier that gives each its own place is looked for
// when the program is compiled.  The hash sets bit 5 of every byte first,
// so that a name hashes alike in either case without being put in upper
// case; the few other bytes that look alike then are told apart when the
// name found there is compared.
constexpr unsigned placeof(const nameword& n, std::uint64_t mul) {
  constexpr std::uint64_t fold = 0x2020202020202020u;
  return static_cast<unsigned>((((n.a | fold) ^ ((n.b | fold) * 0x9e3779b97f4a7c15u) ^ n.len) * mul) >> 58);
}
constexpr std::uint64_t placemul = [] {
  for (std::uint64_t mul = 0x9e3779b97f4a7c15u;; mul += 0x2545f4914f6cdd1eu) {
    std::array<bool, 64> taken{};
    bool apart = true;
    for (const nameword& n : usedwords) {
      apart = apart && !taken[placeof(n, mul)];
      taken[placeof(n, mul)] = true;
    }
    if (apart) return mul;
  }
}();
constexpr auto places = [] {
  std::array<signed char, 64> at{};
  at.fill(-1);
  for (int f = 0; f < f_kinds; ++f) at[placeof(usedwords[f], placemul)] = static_cast<signed char>(f);
  return at;
}();

// The index of the used field a name names, any case, or -1.  One name
// compared, for every tag of a file whose name is as long as one.
int fieldof(const nameword& n) {
  if (!namelens[n.len]) return -1;
  int f = places[placeof(n, placemul)];
  if (f < 0) return -1;
  const nameword &fold = usedfolds[f], &lower = usedlower[f];
  return n.len == lower.len && (n.a | fold.a) == lower.a && (n.b | fold.b) == lower.b ? f : -1;
}

// The index of the used field named by the len bytes at p, any case, or
// -1; room: the bytes that may be read from p on (len or more).
int fieldnamed(const char* p, std::size_t len, std::size_t room) {
  if (len > nameword_most) return -1;
  char copy[nameword_most] = {};
  if (room < nameword_most) p = static_cast<const char*>(std::memcpy(copy, p, len));
  return fieldof(nameof(wordat(p), wordat(p + 8), len));
}

// A tag without a length: the end of a record or of the header, or one
// that carries nothing (an application's end mark, say).
tagspec baretag(std::string_view name) {
  if (same_but_case(name, "EOR")) return {tk_eor};
  if (same_but_case(name, "EOH")) return {tk_eoh};
  return {tk_other};
}

// Reads the length after a field's name and its type, if any, up to the
// tag's ">".  A length past data_most is kept as data_most + 1.
tagspec readlength(bytesrc& in, int field) {
  std::size_t len = 0, digits = 0;
  int c = in.peek();
  for (; c >= '0' && c <= '9'; c = in.peek(), ++digits) {
    in.get();
    if (len <= data_most) len = len * 10 + static_cast<std::size_t>(c - '0');
  }
  if (c < 0) return {tk_end};
  if (digits == 0 || (c != ':' && c != '>')) return {tk_bad};
  for (std::size_t n = 0; c != '>'; c = in.peek(), ++n) {
    if (c < 0) return {tk_end};
    if (c == '<' || n == spec_most) return {tk_bad};
    in.get();
  }
  in.get();
  return {tk_field, field, len > data_most ? data_most + 1 : len};
}

// A tag's name as read: at most spec_most bytes.
struct tagname {
  char text[spec_most];
  std::size_t size = 0;
  std::string_view view() const { return {text, size}; }
};

// Reads a tag after its "<".  A "<" inside it is left for the next tag.
tagspec readtag(bytesrc& in, tagname& name) {
  name.size = 0;
  for (;;) {
    int c = in.peek();
    if (c < 0) return {tk_end};
    if (c == '<' || name.size == spec_most) return {tk_bad};
    in.get();
    if (c == '>') return baretag(name.view());
    if (c == ':') break;
    name.text[name.size++] = static_cast<char>(c);
  }
  if (name.size == 0) return {tk_bad};
  return readlength(in, fieldnamed(name.text, name.size, sizeof name.text));
}

// True when a field's data is not read: longer than any field's, or
// than a used field's.  The record is then broken.
bool toolong(const tagspec& tg) { return tg.len > data_most || (tg.field >= 0 && tg.len > used_most); }

// Takes a field's data into the record, or passes over it; false when the
// bytes ended first.
bool readdata(bytesrc& in, rawrec& r, const tagspec& tg) {
  if (tg.field < 0) return in.skip(tg.len);
  int f = tg.field;
  r.len[f] = tg.len;
  return in.take(r.val[f], tg.len);
}

// The bytes of a word that are zero, each as its bit 7, exactly (no
// carry from one byte reaches another).
constexpr std::uint64_t zerobytes(std::uint64_t v) {
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fu;
  return ~(((v & low7) + low7) | v | low7);
}

// The first ':', '>' or '<' from p on, before most (most when none): the
// end of a tag's name, looked for eight bytes at a time.
const char* endofname(const char* p, const char* most) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  for (; most - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    w = lowfirst(w);
    std::uint64_t hits = zerobytes(w ^ (ones * ':')) | zerobytes(w ^ (ones * '>')) | zerobytes(w ^ (ones * '<'));
    if (hits) return p + std::countr_zero(hits) / 8;
  }
  while (p < most && *p != ':' && *p != '>' && *p != '<') ++p;
  return p;
}

// Reads the length after a field's name from q on, and its type, up to
// the tag's ">", as readlength reads them, when the bytes up to end hold
// them: false when they do not.  after gets the place past them.
bool lengthat(const char* q, const char* end, int field, tagspec& tg, const char*& after) {
  std::size_t len = 0, digits = 0;
  for (; q < end && *q >= '0' && *q <= '9'; ++q, ++digits)
    if (len <= data_most) len = len * 10 + static_cast<std::size_t>(*q - '0');
  if (q == end) return false;
  tg = {tk_bad};
  after = q;
  if (digits == 0 || (*q != ':' && *q != '>')) return true;
  for (std::size_t n = 0; *q != '>'; ++n) {
    if (*q == '<' || n == spec_most) {
      after = q;
      return true;
    }
    if (++q == end) return false;
  }
  tg = {tk_field, field, len > data_most ? data_most + 1 : len};
  after = q + 1;
  return true;
}

// The bytes a tag read by quicktag may take from its "<" on: a name of
// up to 23 bytes, a length of up to four digits, a type of one letter
// and the ">".
constexpr std::size_t quick_room = 40;

// The bytes 0x38 to 0x3f of a word (its first byte lowest), ':', '<'
// and '>' among them, each as the bit 7 of its byte: exact up to the
// first of them (a borrow may mark more after it), which is what is
// looked for.
std::uint64_t stopclass(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  std::uint64_t v = (w & (ones * 0xf8)) ^ (ones * 0x38);
  return (v - ones) & ~v & (ones * 0x80);
}

// Reads the tag at p (its "<") as tagat does when it is a field's of the
// most common form: a name of 1 to 23 bytes of neither '8', '9', ';',
// '=' nor '?', a length of 1 to 4 digits and a type of at most one byte;
// false for any other, left to tagat.  quick_room bytes from p on may be
// read.
bool quicktag(const char* p, tagspec& tg, const char*& after) {
  const char* from = p + 1;
  std::uint64_t w0 = wordat(from), w1 = wordat(from + 8), stops = stopclass(lowfirst(w0));
  std::size_t len = 0;
  if (stops) {
    len = std::countr_zero(stops) / 8;
  } else if ((stops = stopclass(lowfirst(w1)))) {
    len = 8 + std::countr_zero(stops) / 8;
  } else if ((stops = stopclass(lowfirst(wordat(from + 16))))) {
    len = 16 + std::countr_zero(stops) / 8;  // longer than any used field's name
  }
  if (len == 0 || from[len] != ':') return false;
  const char* q = from + len + 1;
  std::size_t value = 0;
  const char* digits = q;
  for (; q - digits < 4 && *q >= '0' && *q <= '9'; ++q) value = value * 10 + static_cast<std::size_t>(*q - '0');
  if (q == digits) return false;
  if (*q == ':' && q[1] != '<' && q[1] != '>') q += 2;
  if (*q != '>') return false;
  int field = len <= nameword_most ? fieldof(nameof(w0, w1, len)) : -1;
  tg = {tk_field, field, std::min(value, data_most + 1)};
  after = q + 1;
  return true;
}

// Reads the tag at p (its "<") when the bytes up to end hold it whole, as
// readtag reads it: false when they do not.  after gets the place past
// it.
bool tagat(const char* p, const char* end, tagspec& tg, const char*& after) {
  const char* from = p + 1;
  const char* most = from + std::min<std::size_t>(spec_most, static_cast<std::size_t>(end - from));
  const char* q = endofname(from, most);
  if (q == end) return false;
  auto len = static_cast<std::size_t>(q - from);
  if (*q == '<' || len == spec_most) {
    tg = {tk_bad};
    after = q;
    return true;
  }
  if (*q++ == '>') {
    tg = baretag({from, len});
    after = q;
    return true;
  }
  if (len == 0) {
    tg = {tk_bad};
    after = q;
    return true;
  }
  return lengthat(q, end, fieldnamed(from, len, static_cast<std::size_t>(end - from)), tg, after);
}

// ---- QSOs and labels ----------------------------------------------------

// One QSO as the import keeps it until its labels are made, in 32 bytes:
// one word holds its time, its manager and whether a value was cut; the
// texts fill their columns without an ending NUL, shorter ones padded with
// NULs, so that comparing whole columns orders them as texts.
struct adifqso {
  std::uint64_t word;  // time (bits 63-24), manager (23-1), cut (0)
  char call[11];
  char mhz[5];
  char mode[4];
  char rst[3];
};
static_assert(sizeof(adifqso) == 32);

// The parts of a QSO's word.  The time packs year, month, day, hour,
// minute and second in 14, 4, 5, 5, 6 and 6 bits, so that it orders as
// time does.
constexpr int time_shift = 24;
constexpr std::uint32_t via_most = (1u << 23) - 1;
std::uint64_t timeof(const adifqso& q) { return q.word >> time_shift; }
std::uint64_t minuteof(const adifqso& q) { return q.word >> (time_shift + 6); }
std::uint32_t viaof(const adifqso& q) { return static_cast<std::uint32_t>(q.word >> 1) & via_most; }
bool cutof(const adifqso& q) { return q.word & 1; }

// A time of year, month, day, hour, minute and second as the word packs it.
std::uint64_t packtime(int y, int mo, int d, int h, int mi, int s) {
  std::uint64_t t = static_cast<std::uint64_t>(y);
  for (auto [v, bits] : {std::pair{mo, 4}, {d, 5}, {h, 5}, {mi, 6}, {s, 6}})
    t = t << bits | static_cast<std::uint64_t>(v);
  return t;
}

// Copies a value into a field of N bytes, ended by a NUL; true when cut.
template <std::size_t N>
bool putcol(char (&col)[N], std::string_view s) {
  std::size_t n = std::min(s.size(), N - 1);
  std::memcpy(col, s.data(), n);
  col[n] = '\0';
  return n < s.size();
}

// Copies a value into a column of N characters, padded with NULs; true
// when cut.
template <std::size_t N>
bool putpad(char (&col)[N], std::string_view s) {
  std::size_t n = std::min(s.size(), N);
  std::memset(col, 0, N);
  std::memcpy(col, s.data(), n);
  return n < s.size();
}

// The length of a column's text, up to its first NUL: a few bytes,
// counted in line for every QSO line.
template <std::size_t N>
std::size_t collen(const char (&col)[N]) {
  std::size_t n = 0;
  while (n < N && col[n]) ++n;
  return n;
}

// A column's text, ended by a NUL in text (room for N + 1).
template <std::size_t N>
const char* coltext(const char (&col)[N], char* text) {
  std::size_t n = collen(col);
  std::memcpy(text, col, n);
  text[n] = '\0';
  return text;
}

// n digits of s as a number; -1 when one is not a digit.
int digitsof(std::string_view s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// QSO_DATE (YYYYMMDD) and TIME_ON (HHMM or HHMMSS) as a QSO's word packs
// them; 0 when either is missing or no date or time.
std::uint64_t whenof(std::string_view date, std::string_view time) {
  if (date.size() != 8 || (time.size() != 4 && time.size() != 6)) return 0;
  int y = digitsof(date, 0, 4), m = digitsof(date, 4, 2), d = digitsof(date, 6, 2);
  int hh = digitsof(time, 0, 2), mm = digitsof(time, 2, 2);
  int ss = time.size() == 6 ? digitsof(time, 4, 2) : 0;
  if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return 0;
  return packtime(y, m, d, hh, mm, ss);
}

// True when the date a QSO's word packs is in the calendar, from 1930,
// ADIF's first year, on.
bool incalendar(std::uint64_t when) {
  static constexpr int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  auto y = static_cast<int>(when >> 26), m = static_cast<int>(when >> 22 & 15), d = static_cast<int>(when >> 17 & 31);
  if (y < 1930 || d > days[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m != 2 || d <= 28 || leap;
}

// Puts the text of a column of N bytes at p, and after it the blanks
// that fill it out to width (a text of none stands alone); the end.  The
// whole column is copied, the room after the text being the line's.
template <std::size_t N>
char* putfilled(char* p, const char (&col)[N], std::size_t width) {
  std::size_t n = collen(col);
  std::memcpy(p, col, N);
  p += n;
  for (std::size_t i = n; n > 0 && i < width; ++i) *p++ = ' ';
  return p;
}

// Puts two digits of v at p; the end.
char* put2(char* p, std::uint64_t v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// The QSO line of a QSO, as the entry form lays out its row (buildqso):
// "5  JAN 24 1234Z 14MHz  2xCW  599".  Its columns are narrow enough
// that the line is never cut: 35 characters at most.
void qsotext(char* line, const adifqso& q) {
  static_assert(3 + 4 + 3 + 6 + sizeof q.mhz + 4 + 2 + sizeof q.mode + 1 + sizeof q.rst <= 35);
  std::uint64_t t = timeof(q);
  std::uint64_t mi = t >> 6 & 63, h = t >> 12 & 31, d = t >> 17 & 31, mo = t >> 22 & 15, y = t >> 26;
  char* p = line;
  if (d >= 10) *p++ = static_cast<char>('0' + d / 10);
  *p++ = static_cast<char>('0' + d % 10);
  *p++ = ' ';
  if (d < 10) *p++ = ' ';
  std::memcpy(p, qsomonths[mo - 1], 3);
  p[3] = ' ';
  p = put2(p + 4, y % 100);
  *p++ = ' ';
  p = put2(put2(p, h), mi);
  p = std::copy_n("Z ", 2, p);
  char* band = p;
  p = putfilled(p, q.mhz, 0);
  std::size_t bandlen = static_cast<std::size_t>(p - band);
  // A band's name stands without the "MHz" of a figure, the columns after
  // it where they are.
  bool named = std::any_of(band, p, [](char c) { return (c < '0' || c > '9') && c != '.'; });
  p = std::copy_n(named ? "    " : "MHz ", 4, p);
  for (std::size_t i = bandlen; bandlen > 0 && i < 3; ++i) *p++ = ' ';
  p = std::copy_n("2x", 2, p);
  p = putfilled(p, q.mode, 3);
  *p++ = ' ';
  p = putfilled(p, q.rst, 0);
  *p = '\0';
}

// Cuts the mode of a QSO whose line would be wider than a label's
// line_most columns (a band figure of five digits and a mode of four);
// true when it did.
bool fitline(adifqso& q) {
  if (collen(q.mhz) <= 3 || collen(q.mode) <= 3) return false;
  char line[36];
  qsotext(line, q);
  std::size_t over = std::strlen(line) > line_most ? std::strlen(line) - line_most : 0;
  if (over == 0) return false;
  std::size_t keep = collen(q.mode);
  keep = keep > over ? keep - over : 0;
  std::memset(q.mode + keep, 0, sizeof q.mode - keep);
  return true;
}

// The bytes at p, from the first, as a number that orders as they do:
// eight of them, and three.
std::uint64_t bigword8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}
std::uint32_t bigword3(const char* p) {
  auto b = [p](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])); };
  return b(0) << 16 | b(1) << 8 | b(2);
}

// The QSOs of a file, in memory mapped for them alone: it grows in place
// and gives back the pages behind the QSOs taken off its end, so that the
// labels' records take the same memory again and the two are never held
// in full at once, without a copy.
class qsolist {
 public:
  qsolist() = default;
  qsolist(const qsolist&) = delete;
  qsolist& operator=(const qsolist&) = delete;
  ~qsolist() {
    if (mem) munmap(mem, cap * sizeof(adifqso));
  }
  // Room for n QSOs without moving; the pages are touched only as QSOs
  // come.  Nothing changes when the address space has no room for it.
  void reserve(std::size_t most) {
    if (most > cap) remap(most, false);
  }
  void push_back(const adifqso& q) {
    if (n == cap) remap(std::max<std::size_t>(cap * 2, 4096), true);
    mem[n++] = q;
  }
  // Keeps the first k QSOs (k no more than the size).
  void resize(std::size_t k) { n = k; }
  // Gives the whole pages past the first keep QSOs (the size at least)
  // back to the system.
  void release(std::size_t keep);
  void clear() { n = 0; }
  std::size_t size() const { return n; }
  bool empty() const { return n == 0; }
  adifqso* begin() { return mem; }
  adifqso* end() { return mem + n; }
  const adifqso* begin() const { return mem; }
  const adifqso* end() const { return mem + n; }
  adifqso& operator[](std::size_t i) { return mem[i]; }

 private:
  void remap(std::size_t want, bool must);

  adifqso* mem = nullptr;
  std::size_t n = 0;
  std::size_t cap = 0;
  std::size_t given = SIZE_MAX;  // the size the pages were last given back down to
};

// Maps room for want QSOs, moving the ones there without a copy; a room
// that must be had throws std::bad_alloc when it cannot.
void qsolist::remap(std::size_t want, bool must) {
  std::size_t bytes = want * sizeof(adifqso);
  void* p = mem ? mremap(mem, cap * sizeof(adifqso), bytes, MREMAP_MAYMOVE)
                : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    if (must) throw std::bad_alloc();
    return;
  }
  mem = static_cast<adifqso*>(p);
  cap = want;
}

void qsolist::release(std::size_t keep) {
  constexpr std::size_t step = std::size_t{2} << 20;  // given back a couple of megabytes at a time
  keep = std::max(keep, n);
  if (!mem || (given != SIZE_MAX && (given < keep || (given - keep) * sizeof(adifqso) < step))) return;
  auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto from = (reinterpret_cast<std::uintptr_t>(mem + keep) + page - 1) / page * page;
  auto to = reinterpret_cast<std::uintptr_t>(mem + cap) / page * page;
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  given = keep;
}

// Compares two columns of 11 (or 12) bytes a word at a time, as memcmp
// would: the sort compares them for every pair.
template <std::size_t N>
int cmpcols(const char* a, const char* b) {
  static_assert(N == 11 || N == 12);
  std::uint64_t x = bigword8(a), y = bigword8(b);
  if (x != y) return x < y ? -1 : 1;
  std::uint32_t u = bigword3(a + 8), v = bigword3(b + 8);
  if constexpr (N == 12) {
    u = u << 8 | static_cast<unsigned char>(a[11]);
    v = v << 8 | static_cast<unsigned char>(b[11]);
  }
  return u == v ? 0 : u < v ? -1 : 1;
}

// Compares the band, mode and report columns, which stand side by side.
int bandmode(const adifqso& a, const adifqso& b) {
  static_assert(sizeof a.mhz + sizeof a.mode + sizeof a.rst == 12);
  return cmpcols<12>(a.mhz, b.mhz);
}

// Compares the calls.
int bycall(const adifqso& a, const adifqso& b) { return cmpcols<sizeof a.call>(a.call, b.call); }

// The order of one call's QSOs that brings those with the same line next
// to each other: minute, band, mode, report, then second and manager.
bool bytime(const adifqso& a, const adifqso& b) {
  if (minuteof(a) != minuteof(b)) return minuteof(a) < minuteof(b);
  if (int c = bandmode(a, b)) return c < 0;
  return a.word < b.word;
}

// The order the QSOs wait in: calls from the last to the first, so that
// the first call's QSOs, at the end, are taken off first; each call's
// QSOs by time.
bool byline(const adifqso& a, const adifqso& b) {
  if (int c = bycall(a, b)) return c > 0;
  return bytime(a, b);
}

// The groups of QSOs whose calls begin alike, as sortqsos deals them
// out: each sorted on a thread.
struct callgroups {
  adifqso* qsos;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // from, to
};

// Moves the QSOs of a span into the order of byte k of their calls, from
// the highest to the lowest, in place: a count, then each QSO swapped to
// the place of its byte (a radix sort's step).  ends[b] gets where the
// QSOs with the b-th highest byte end.
void byletter(adifqso* q, std::size_t n, std::size_t k, std::size_t (&ends)[256]) {
  auto slot = [k](const adifqso& x) { return 255 - static_cast<unsigned char>(x.call[k]); };
  std::size_t next[256] = {};
  for (std::size_t i = 0; i < n; ++i) ++next[slot(q[i])];
  for (std::size_t b = 0, at = 0; b < 256; ++b) {
    at += next[b];
    ends[b] = at;
    next[b] = at - next[b];
  }
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < ends[b]) {
      adifqso v = q[next[b]];
      for (std::size_t to = slot(v); to != b; to = slot(v)) std::swap(v, q[next[to]++]);
      q[next[b]++] = v;
    }
  }
}

// Spans of fewer QSOs than this are sorted by comparison.
constexpr std::size_t radix_least = 64;

// Sorts the n QSOs at q, whose calls agree in their first k bytes, as
// byline orders them: by the calls' next byte while the spans are large,
// then by comparison.  QSOs whose calls have ended (a NUL at byte k) have
// the same call, and are sorted by time alone.
void sortspan(adifqso* q, std::size_t n, std::size_t k) {
  if (n < radix_least || k == sizeof q->call) {
    std::sort(q, q + n, [](const adifqso& a, const adifqso& b) { return byline(a, b); });
    return;
  }
  std::size_t ends[256];
  byletter(q, n, k, ends);
  for (std::size_t b = 0, from = 0; b < 256; from = ends[b++]) {
    std::size_t m = ends[b] - from;
    if (m < 2) continue;
    if (b == 255)
      std::sort(q + from, q + ends[b], [](const adifqso& x, const adifqso& y) { return bytime(x, y); });
    else
      sortspan(q + from, m, k + 1);
  }
}

void sortgroups(void* ctx, std::size_t lo, std::size_t hi) {
  auto* g = static_cast<callgroups*>(ctx);
  for (std::size_t i = lo; i < hi; ++i)
    sortspan(g->qsos + g->spans[i].first, g->spans[i].second - g->spans[i].first, 2);
}

// Sorts the QSOs as byline orders them: by the first two letters of their
// calls in place, then the groups alike in both as sortspan does, shared
// out among the threads of pool (the caller's alone without them).
void sortqsos(adifqso* q, std::size_t n, workers& pool) {
  callgroups g{q, {}};
  std::size_t first[256], second[256];
  byletter(q, n, 0, first);
  for (std::size_t a = 0, from = 0; a < 256; from = first[a++]) {
    if (first[a] - from < 2) continue;
    byletter(q + from, first[a] - from, 1, second);
    for (std::size_t b = 0, at = from; b < 256; at = from + second[b++])
      if (from + second[b] - at > 1) g.spans.emplace_back(at, from + second[b]);
  }
  pool.run(sortgroups, &g, g.spans.size(), 16);
  pool.wait();
}

// True when two QSOs give the same call and line.
bool sameline(const adifqso& a, const adifqso& b) {
  return bycall(a, b) == 0 && minuteof(a) == minuteof(b) && bandmode(a, b) == 0;
}

// The order of a call's labels: by the way the card goes, then as byline.
bool byvia(const adifqso& a, const adifqso& b) { return viaof(a) != viaof(b) ? viaof(a) < viaof(b) : byline(a, b); }

// A label to make: up to three QSOs of one call and manager, and its
// fourth line.
struct labeljob {
  const adifqso* q;
  std::size_t n;
  const char* fourth;
  int cut;  // of those QSOs, the ones with a value cut
};

// Fewer QSOs than this have their labels made on the caller's thread
// alone; more on up to labelers_most threads beside it.  A label's lines
// are cheap to make: at 10^6 QSOs one thread or seven took the time that
// three take, the sink being the slower.
constexpr std::size_t shared_labels_least = std::size_t{1} << 16;
constexpr unsigned labelers_most = 3;

// The labels waiting to be made, and the threads that make them: a batch
// is made once a call brings it to batch labels, or at most labels within
// a call of many QSOs.  Two batches take turns: the threads make one
// while the labels of the other go to the sink and the next are queued.
struct labelbatch {
  static constexpr std::size_t batch = 4096;
  static constexpr std::size_t most = 4 * batch;
  struct part {
    std::vector<labeljob> jobs;
    std::vector<implabel> labs;  // as many as the largest batch made
  };
  part parts[2];
  int filling = 0;                 // the part the jobs are queued in
  bool making = false;             // the other part is being made
  const adifqso* inuse = nullptr;  // the end of the QSOs of the part being made
  workers pool;
  std::vector<labeljob>& jobs() { return parts[filling].jobs; }
};

// Gathers the QSOs of the records and makes the labels of them.
class gatherer {
 public:
  gatherer(const adifopts& o, adiftally& tally) : opt(o), t(tally) { vianames.emplace_back(); }
  void take(const rawrec& r);
  int emit(impsink& out);
  // Room for n QSOs, had before they come (the memory is touched only as
  // they do).
  void room(std::size_t n) { qsos.reserve(n); }
  // Takes over the QSOs another gatherer took from the bytes after this
  // one's, and its counts, leaving it empty for more.
  void absorb(gatherer& part);

 private:
  static int refusal(const rawrec& r, std::string_view& call, std::uint64_t& when);
  bool wassent(std::string_view call, const char* line) const;
  bool due(const rawrec& r) const;
  std::uint32_t route(const qslvia& v, bool& cut);
  std::uint32_t managernamed(std::string via, bool& cut);
  void dropthere();
  bool queuelabels(impsink& out, labelbatch& b, const adifqso* q, std::size_t n);
  bool lastcall(impsink& out, labelbatch& b);
  bool flush(impsink& out, labelbatch& b);
  bool hand(impsink& out, labelbatch::part& p);
  const char* fourthof(std::uint32_t via);

  const adifopts& opt;
  adiftally& t;
  qsolist qsos;
  std::vector<std::string> vianames;
  std::vector<std::string> fourths;  // the fourth lines by manager, as made
  std::unordered_map<std::string, std::uint32_t> vias;
};

// True when the operator's choice takes the record's QSO.
bool gatherer::due(const rawrec& r) const {
  if (!opt.queued) return true;
  std::string_view sent = trim(r.get(f_sent));
  return same_but_case(sent, "Q") || same_but_case(sent, "R");
}

// The index of the fourth line that tells how the card goes, 0 for none;
// an index is given to each line when first met (past via_most lines, the
// line is dropped and counted as a value cut).
std::uint32_t gatherer::route(const qslvia& v, bool& cut) {
  std::string via = vialine(v);
  if (via.empty()) return 0;
  return managernamed(std::move(via), cut);
}

// The index of a fourth line, given when first met.
std::uint32_t gatherer::managernamed(std::string via, bool& cut) {
  auto found = vias.find(via);
  if (found != vias.end()) return found->second;
  if (vianames.size() > via_most) {
    cut = true;
    return 0;
  }
  auto index = static_cast<std::uint32_t>(vianames.size());
  vias.emplace(via, index);
  vianames.push_back(std::move(via));
  return index;
}

// Why a record gives no QSO, or -1 when it gives one with the call and
// the time it gets.
int gatherer::refusal(const rawrec& r, std::string_view& call, std::uint64_t& when) {
  if (r.bad) return rf_tag;
  call = trim(r.get(f_call));
  if (call.empty()) return rf_nocall;
  if (call.size() > 11) return rf_longcall;
  when = whenof(trim(r.get(f_date)), trim(r.get(f_time)));
  if (when == 0) return rf_when;
  if (!incalendar(when)) return rf_impossible;
  return -1;
}

void gatherer::take(const rawrec& r) {
  ++t.read;
  std::string_view call;  // as the record has it, blanks around it removed
  std::uint64_t when = 0;
  if (int why = refusal(r, call, when); why >= 0) {
    ++t.refused[why];
    return;
  }
  std::string bandmade, modemade;
  std::string_view band = bandfigin(r.get(f_freq), r.get(f_band), bandmade);
  std::string_view mode = modecardin(r.get(f_mode), r.get(f_submode), modemade);
  if (band.empty() || mode.empty()) {
    ++t.refused[rf_nobandmode];
    return;
  }
  qslvia v = readvia(r.get(f_via), r.get(f_sentvia));
  if (!due(r) || (opt.queued && v.electronic)) {
    ++t.skipped;
    t.electronic += due(r);
    return;
  }
  t.unclear += v.unclear;
  adifqso q;
  putclean(q.call, call);
  bool cut = putpad(q.mhz, band);
  cut |= putpad(q.mode, mode);
  cut |= putclean(q.rst, r.get(f_rst));
  std::uint32_t via = route(v, cut);
  q.word = when << time_shift | static_cast<std::uint64_t>(via) << 1;
  cut |= fitline(q);
  q.word |= cut ? 1 : 0;
  qsos.push_back(q);
}

void gatherer::absorb(gatherer& part) {
  std::vector<std::uint32_t> index(part.vianames.size(), 0);
  for (std::size_t i = 1; i < part.vianames.size(); ++i) {
    bool cut = false;
    index[i] = managernamed(part.vianames[i], cut);
    if (cut) index[i] = UINT32_MAX;  // past the most managers: dropped, a value cut
  }
  for (adifqso q : part.qsos) {
    std::uint32_t via = index[viaof(q)];
    if (via == UINT32_MAX)
      q.word = (q.word & ~(std::uint64_t{via_most} << 1)) | 1;
    else
      q.word = (q.word & ~(std::uint64_t{via_most} << 1)) | std::uint64_t{via} << 1;
    qsos.push_back(q);
  }
  t.read += part.t.read;
  t.skipped += part.t.skipped;
  t.electronic += part.t.electronic;
  t.unclear += part.t.unclear;
  for (int i = 0; i < rf_kinds; ++i) t.refused[i] += part.t.refused[i];
  part.t = adiftally{};
  part.qsos.clear();
  part.vianames.resize(1);
  part.vias.clear();
}

// True when the history of QSOs sent holds the QSO of call and line.
bool gatherer::wassent(std::string_view call, const char* line) const {
  qsoread q;
  return readqso(line, opt.thisyear, q) && opt.sent->has(sentkeyof(call, q));
}

// Drops the QSOs whose call and line stand on a label already (in the
// index, or given by the QSO before in this file) or in the history of
// QSOs sent.
void gatherer::dropthere() {
  bool check = opt.seen && opt.seen->size() > 0, history = opt.sent && opt.sent->size() > 0;
  std::size_t kept = 0;
  char line[36];
  for (std::size_t i = 0; i < qsos.size(); ++i) {
    bool there = i > 0 && sameline(qsos[i], qsos[i - 1]), sent = false;
    std::string_view call(qsos[i].call, collen(qsos[i].call));
    if (!there && (check || history)) qsotext(line, qsos[i]);
    if (!there && check) there = opt.seen->has(call, line);
    if (!there && history) sent = wassent(call, line);
    if (there)
      ++t.there;
    else if (sent)
      ++t.sent;
    else
      qsos[kept++] = qsos[i];
  }
  qsos.resize(kept);
}

// The fourth line of the labels of a manager's QSOs (0: of those without
// one), centred, made once for all of them.
const char* gatherer::fourthof(std::uint32_t via) {
  if (fourths.size() < vianames.size()) fourths.resize(vianames.size());
  std::string& line = fourths[via];
  if (line.empty()) {
    std::string text = via ? vianames[via] : std::string(opt.comment.substr(0, 32));
    char centred[80];
    centstr(33, centred, text.c_str());
    line = centred;
  }
  return line.c_str();
}

// Makes one label of up to three QSOs, placed where the entry form places
// its first, second and third QSO: what touches nothing but the label.
void makelabel(implabel& lab, const labeljob& job) {
  lab = implabel{};
  coltext(job.q->call, lab.call);
  char* place[3] = {lab.q2, lab.q3, lab.q1};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < job.n)
      qsotext(place[i], job.q[i]);
    else
      std::strcpy(place[i], " ");
  }
  putcol(lab.q4, job.fourth);
}

// Makes the labels of the jobs lo to hi - 1 of a batch.
void makelabels(void* ctx, std::size_t lo, std::size_t hi) {
  auto* b = static_cast<labelbatch::part*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) makelabel(b->labs[i], b->jobs[i]);
}

// Has the threads make the labels of the jobs queued, and hands those made
// before to the sink in their order while they do; false when it stopped.
bool gatherer::flush(impsink& out, labelbatch& b) {
  if (b.making) b.pool.wait();
  bool made = b.making;
  labelbatch::part& queued = b.parts[b.filling];
  b.making = !queued.jobs.empty();
  if (b.making) {
    if (queued.labs.size() < queued.jobs.size()) queued.labs.resize(queued.jobs.size());
    b.inuse = queued.jobs.front().q;
    for (const labeljob& job : queued.jobs) b.inuse = std::max(b.inuse, job.q + job.n);
    b.pool.run(makelabels, &queued, queued.jobs.size(), 64);
  }
  b.filling = 1 - b.filling;
  return !made || hand(out, b.parts[b.filling]);
}

// Hands the labels of a part made to the sink; false when it stopped.
bool gatherer::hand(impsink& out, labelbatch::part& p) {
  for (std::size_t i = 0; i < p.jobs.size(); ++i) {
    if (!out.put(p.labs[i])) return false;
    ++t.labels;
    t.taken += static_cast<int>(p.jobs[i].n);
    t.cut += p.jobs[i].cut;
  }
  p.jobs.clear();
  return true;
}

// Has the labels of one call's QSOs with one manager made, three a label;
// false when the sink stopped.
bool gatherer::queuelabels(impsink& out, labelbatch& b, const adifqso* q, std::size_t n) {
  const char* fourth = fourthof(viaof(*q));
  for (std::size_t i = 0; i < n; i += 3) {
    if (b.jobs().size() == labelbatch::most && !flush(out, b)) return false;
    labeljob job{q + i, std::min<std::size_t>(3, n - i), fourth, 0};
    for (std::size_t k = 0; k < job.n; ++k) job.cut += cutof(job.q[k]);
    b.jobs().push_back(job);
  }
  return true;
}

// Has the labels of the call whose QSOs stand at the end made, and takes
// them off; false when the sink stopped.  Their memory stays as it is
// until the labels are made.
bool gatherer::lastcall(impsink& out, labelbatch& b) {
  std::size_t j = qsos.size(), i = j - 1;
  while (i > 0 && bycall(qsos[i - 1], qsos[j - 1]) == 0) --i;
  adifqso* first = qsos.begin() + i;
  std::sort(first, qsos.end(), [](const adifqso& x, const adifqso& y) { return byvia(x, y); });
  for (std::size_t a = i, e = i; a < j; a = e) {
    for (e = a + 1; e < j && viaof(qsos[e]) == viaof(qsos[a]);) ++e;
    if (!queuelabels(out, b, &qsos[a], e - a)) return false;
  }
  qsos.resize(i);
  return true;
}

// Makes the labels call by call in call order, a batch at a time on
// threads.  The QSOs' memory is given back, once their labels are made, as
// the labels' records take more.
int gatherer::emit(impsink& out) {
  auto b = std::make_unique<labelbatch>();
  if (qsos.size() >= shared_labels_least) b->pool.start("adiflab", labelers_most);
  sortqsos(qsos.begin(), qsos.size(), b->pool);
  dropthere();
  // Without threads each call's labels are made at once, while its QSOs
  // are at hand.
  std::size_t batch = b->pool.size() > 0 ? labelbatch::batch : 1;
  bool going = true;
  while (going && !qsos.empty()) {
    stopcheck();
    going = lastcall(out, *b);
    if (going && b->jobs().size() >= batch) {
      going = flush(out, *b);
      qsos.release(b->making ? static_cast<std::size_t>(b->inuse - qsos.begin()) : qsos.size());
    }
  }
  // The last batch queued is made and handed, then the one made.
  going = going && flush(out, *b) && flush(out, *b);
  if (b->making) b->pool.wait();
  return going ? 0 : -1;
}

// What a tag does to the record in hand; true when its field's data is
// to be read (false: passed over or none), with end set when the bytes
// ended.
bool ontag(const tagspec& tg, rawrec& r, gatherer& g, bool& end) {
  if (tg.kind == tk_eor) {
    g.take(r);
    r.clear();
  } else if (tg.kind == tk_eoh) {
    r.clear();
  } else if (tg.kind == tk_bad) {
    r.any = r.bad = true;
  } else if (tg.kind == tk_field) {
    r.any = true;
    if (!toolong(tg)) return true;
    r.bad = true;
  } else if (tg.kind == tk_end) {
    r.any = true;
    end = true;
  }
  return false;
}

// Takes the data of a used field from p, which the bytes up to end hold,
// into the record: sixteen bytes at once when it has no more and as many
// lie before end, as most values do.
void takedata(rawrec& r, const tagspec& tg, const char* p, const char* end) {
  constexpr std::size_t word2 = 16;
  static_assert(sizeof r.val[0] >= word2);
  r.len[tg.field] = tg.len;
  if (tg.len <= word2 && static_cast<std::size_t>(end - p) >= word2)
    std::memcpy(r.val[tg.field], p, word2);
  else
    std::memcpy(r.val[tg.field], p, tg.len);
}

// Reads the tags that lie whole in the bytes in hand, and their fields'
// data, with pointers over them: most tags of a file, a buffer's worth at
// a time.  What is left in hand begins with the "<" of a tag that does
// not, or is nothing.
void tagsinhand(bytesrc& in, gatherer& g, rawrec& r) {
  std::string_view v = in.inhand();
  const char *p = v.data(), *end = p + v.size(), *taken = p;
  const char* quick = v.size() > quick_room ? end - quick_room : p;  // tags before it are read quickly
  for (;;) {
    while (p < end && *p != '<') ++p;
    taken = p;
    tagspec tg;
    const char* after;
    if (p < quick && quicktag(p, tg, after)) {
      // A field's tag, the most of a file's: its data taken or passed over.
      r.any = true;
      if (toolong(tg)) {
        r.bad = true;
        p = after;
        continue;
      }
      if (tg.len > static_cast<std::size_t>(end - after)) break;
      if (tg.field >= 0) takedata(r, tg, after, end);
      p = after + tg.len;
      continue;
    }
    if (p == end || !tagat(p, end, tg, after)) break;
    bool data = tg.kind == tk_field && !toolong(tg);
    if (data && tg.len > static_cast<std::size_t>(end - after)) break;
    bool ended = false;
    if (ontag(tg, r, g, ended) && tg.field >= 0) takedata(r, tg, after, end);
    p = after + (data ? tg.len : 0);
  }
  in.pass(static_cast<std::size_t>(taken - v.data()));
}

// Reads tags until the bytes end: each record's fields are gathered up to
// its <EOR>; <EOH> ends the header and drops what stood before it.  What
// the end cut short stays in r.  first: the bytes begin the file, whose
// first tag may show an ADX file (true then, nothing more read).  The
// tags that lie whole in the bytes in hand are read there; one that does
// not, a byte at a time.
bool readrecs(bytesrc& in, gatherer& g, rawrec& r, bool first) {
  tagname name;
  for (;;) {
    if (!first) tagsinhand(in, g, r);
    if (!in.skipto('<')) break;
    in.get();
    tagspec tg = readtag(in, name);
    if (first && isadx("<" + std::string(name.view()))) return true;
    first = false;
    bool ended = false;
    if (ontag(tg, r, g, ended) && !readdata(in, r, tg)) break;
    if (ended) break;
  }
  return false;
}

// Counts the record the end of the file cut short, if one was begun.
void endrec(const rawrec& r, adiftally& t) {
  if (!r.any) return;
  ++t.read;
  ++t.refused[r.bad ? rf_tag : rf_eof];
}

// ---- The file in pieces -------------------------------------------------

// A piece of the file read on a thread: bytes that end just after an
// "<EOR>", the QSOs of their records and how their reading ended.
struct piece {
  explicit piece(const adifopts& opt) : g(opt, t) {}
  std::string_view bytes() const { return {mem.get(), len}; }
  std::unique_ptr<char[]> mem;  // the bytes, the room kept from piece to piece
  std::size_t cap = 0, len = 0;
  std::uint64_t from = 0, to = 0;  // where the piece lies in the file
  int err = 0;                     // the error number of its read
  adiftally t;
  gatherer g;
  rawrec r;
  bool first = false;  // the piece begins the file
  bool last = false;   // the piece ends it
  bool adx = false;    // its first tag showed an ADX file
};

// The fewest pieces of a file whose records are read on threads, and the
// most threads that read them beside the program's.
constexpr std::uint64_t threaded_pieces = 4;
constexpr unsigned parsers_most = 7;
// The bytes read at a time to look for the end of a piece.
constexpr std::size_t cut_window = 4096;

// Reads a file in pieces and their records on threads, a batch of pieces
// at a time: each thread reads its piece's bytes itself, while the
// program's thread takes the QSOs of the batch before.  The program's
// thread only looks for where the pieces end: after the last "<EOR>" of
// each step of the file, looked for from the step's end backwards.
class piecer {
 public:
  // A file of a few pieces is read on the caller's thread alone: starting
  // threads would cost more than they give.
  piecer(std::FILE* f, const adifopts& opt, std::size_t bytes, std::uint64_t filesize)
      : file(f), size(filesize), step(bytes) {
    long long at = ftello(f);
    base = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    size = size > base ? size - base : 0;
    if (size >= threaded_pieces * bytes) pool.start("adif", parsers_most);
    for (auto& b : batch)
      for (unsigned i = 0; i <= pool.size(); ++i) b.push_back(std::make_unique<piece>(opt));
  }
  // Reads the records of the whole file into g; false when a piece ended
  // inside a record (an "<EOR>" in a field's data, a broken file): the
  // file must then be read from its start as one.
  bool read(gatherer& g, adiftally& t);
  int error() const { return err; }

 private:
  using pieces = std::vector<std::unique_ptr<piece>>;
  std::size_t plan(pieces& b);
  std::uint64_t lasteor(std::uint64_t lo, std::uint64_t hi);
  static std::size_t lasteor(std::string_view s);
  static void parse(void* ctx, std::size_t lo, std::size_t hi);
  bool take(const pieces& b, std::size_t n, gatherer& g, adiftally& t, bool& ended);

  std::FILE* file;
  std::uint64_t base = 0;  // where the bytes begin in the file
  std::uint64_t size;      // the bytes from there on
  std::size_t step;
  std::uint64_t next = 0;  // where the next piece begins
  int err = 0;
  workers pool;
  pieces batch[2];
};

// Where the last "<EOR>" of s ends; 0 for none.
std::size_t piecer::lasteor(std::string_view s) {
  for (std::size_t at = s.rfind('<'); at != std::string_view::npos && at > 0; at = s.rfind('<', at - 1))
    if (s.size() - at >= 5 && same_but_case(s.substr(at + 1, 4), "EOR>")) return at + 5;
  return s.size() >= 5 && same_but_case(s.substr(0, 5), "<EOR>") ? 5 : 0;
}

// Where the last "<EOR>" that lies whole between lo and hi of the bytes
// ends; lo for none (or a read that failed, err set).
std::uint64_t piecer::lasteor(std::uint64_t lo, std::uint64_t hi) {
  char window[cut_window];
  for (std::uint64_t end = hi; end > lo;) {
    std::uint64_t begin = end - lo > cut_window ? end - cut_window : lo;
    std::size_t got = read_at(file, window, static_cast<std::size_t>(end - begin), base + begin, err);
    if (err) return lo;
    if (std::size_t at = lasteor(std::string_view(window, got))) return begin + at;
    if (begin == lo) break;
    end = begin + 4;  // a tag across the window's start is seen in the next
  }
  return lo;
}

// Plans the next pieces of a batch: each a step of the bytes or more, to
// the end of the last "<EOR>" in it, the last to the end of the bytes.
// How many there are.
std::size_t piecer::plan(pieces& b) {
  std::size_t n = 0;
  for (; n < b.size() && next < size && !err; ++n) {
    piece& p = *b[n];
    p.from = next;
    p.to = size;
    for (std::uint64_t lo = next, hi = next + step; hi < size && !err; lo = hi - 4, hi += step) {
      std::uint64_t cut = lasteor(lo, hi);
      if (cut != lo) {
        p.to = cut;
        break;
      }
    }
    p.first = p.from == 0;
    p.last = p.to == size;
    next = p.to;
    // The room is had here, on the program's thread, so that it comes
    // from the heap the labels' memory comes from, not from each thread's.
    if (auto want = static_cast<std::size_t>(p.to - p.from); want > p.cap) {
      p.mem.reset();
      p.mem = std::make_unique_for_overwrite<char[]>(want);
      p.cap = want;
    }
  }
  return n;
}

// Reads the bytes and the records of pieces lo to hi - 1: what touches
// nothing but the pieces.  A read cut short (the file shrank) ends the
// file there.
void piecer::parse(void* ctx, std::size_t lo, std::size_t hi) {
  auto* b = static_cast<std::pair<piecer*, pieces*>*>(ctx);
  for (std::size_t i = lo; i < hi; ++i) {
    piece& p = *(*b->second)[i];
    auto want = static_cast<std::size_t>(p.to - p.from);
    p.len = read_at(b->first->file, p.mem.get(), want, b->first->base + p.from, p.err);
    if (p.len < want) p.last = true;
    p.r.clear();
    bytesrc in(p.bytes());
    p.adx = readrecs(in, p.g, p.r, p.first);
  }
}

// Takes the QSOs of the first n pieces of a batch read, in their order;
// false when one ended inside a record.  ended: the file ended (or turned
// out to be ADX).
bool piecer::take(const pieces& b, std::size_t n, gatherer& g, adiftally& t, bool& ended) {
  for (std::size_t i = 0; i < n && !ended; ++i) {
    piece& p = *b[i];
    if (p.adx) {
      t.adx = ended = true;
      return true;
    }
    if (p.err) err = p.err;
    if (!p.last && p.r.any) return false;
    if (p.last) endrec(p.r, p.t);
    g.absorb(p.g);
    ended = p.last || p.err;
  }
  return true;
}

bool piecer::read(gatherer& g, adiftally& t) {
  int now = 0;
  std::size_t n = plan(batch[now]);
  std::pair<piecer*, pieces*> work[2] = {{this, &batch[0]}, {this, &batch[1]}};
  if (n > 0) pool.run(parse, &work[now], n, 1);
  bool ended = false, whole = true;
  while (n > 0 && whole && !ended) {
    pool.wait();
    stopcheck();
    std::size_t more = plan(batch[1 - now]);
    // The next batch is read while this one's QSOs are taken.
    if (more > 0) pool.run(parse, &work[1 - now], more, 1);
    whole = take(batch[now], n, g, t, ended);
    n = more;
    now = 1 - now;
  }
  if (n > 0) pool.wait();
  return whole;
}

}  // namespace

int rdadif_bytes(bytesrc& in, impsink& out, const adifopts& opt, adiftally& t) {
  t = adiftally{};
  gatherer g(opt, t);
  auto r = std::make_unique<rawrec>();
  if (readrecs(in, g, *r, true)) {
    t.adx = true;
    return 0;
  }
  endrec(*r, t);
  return g.emit(out);
}

int rdadif_file(std::FILE* f, impsink& out, const adifopts& opt, adiftally& t, int& err, std::size_t piece_bytes) {
  t = adiftally{};
  err = 0;
  std::uint64_t size = stream_size(f);
  if (size > 0) {
    gatherer g(opt, t);
    g.room(static_cast<std::size_t>(size / qso_least));
    bool whole = false;
    {
      // The threads and the pieces are given back before the labels are
      // made.
      piecer p(f, opt, piece_bytes, size);
      whole = p.read(g, t);
      err = p.error();
    }
    if (t.adx) return 0;
    if (whole) return g.emit(out);
    t = adiftally{};
  }
  if (size > 0 && std::fseek(f, 0, SEEK_SET) != 0) {
    err = errno;
    return 0;
  }
  bytesrc in(f);
  int rc = rdadif_bytes(in, out, opt, t);
  if (in.stopped()) stopcheck();
  err = in.error();
  return rc;
}
