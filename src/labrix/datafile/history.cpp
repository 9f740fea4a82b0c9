#include "labrix/datafile/history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "labrix/datafile/datafile.h"
#include "platform/files.h"
#include "platform/replace.h"

namespace {

// Puts v as n bytes, the highest first, at out.
unsigned char* putword(unsigned char* out, unsigned v, int n) {
  for (int i = n - 1; i >= 0; --i) *out++ = static_cast<unsigned char>(v >> (8 * i));
  return out;
}

// Copies a text into n bytes, NUL padded.
unsigned char* puttext(unsigned char* out, std::string_view s, std::size_t n) {
  std::memset(out, 0, n);
  std::memcpy(out, s.data(), std::min(s.size(), n));
  return out + n;
}

bool isdigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// A text of 1 to most printable characters other than the tab.
bool printable(std::string_view s, std::size_t most, bool empty_ok) {
  if ((s.empty() && !empty_ok) || s.size() > most) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The six fields of a line, apart by tabs; false for another count.
bool fields(std::string_view line, std::string_view (&f)[6]) {
  for (int i = 0; i < 5; ++i) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    f[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  f[5] = line;
  return line.find('\t') == std::string_view::npos;
}

// The band and mode rows of the last line read: the lines of one batch
// mostly share them.
struct lastrows {
  std::string_view band, mode;
  const bandrow* b = nullptr;
  const moderow* m = nullptr;
};

// The key of a history line; false when it reads as no QSO.
bool keyofline(std::string_view line, sentkey& k, lastrows& last) {
  std::string_view f[6];
  if (!fields(line, f) || !printable(f[0], 11, false) || f[0].find(' ') != std::string_view::npos) return false;
  if (f[1].size() != 8 || !isdigits(f[1]) || f[2].size() != 4 || !isdigits(f[2]) || !printable(f[5], 4, true))
    return false;
  qsoread q{};
  q.year = number(f[1].substr(0, 4)), q.month = number(f[1].substr(4, 2)), q.day = number(f[1].substr(6, 2));
  q.hour = number(f[2].substr(0, 2)), q.minute = number(f[2].substr(2, 2));
  if (!last.b || f[3] != last.band) last.band = f[3], last.b = bandnamed(f[3]);
  if (!last.m || f[4] != last.mode) last.mode = f[4], last.m = modeofcard(f[4]);
  q.band = last.b;
  q.mode = last.m;
  if (!q.band || !q.mode || q.month < 1 || q.month > 12 || q.day < 1 || q.day > 31 || q.hour > 23 || q.minute > 59)
    return false;
  std::memcpy(q.rst, f[5].data(), f[5].size());
  k = sentkeyof(f[0], q);
  return true;
}

// FNV-1a over a key's bytes.
std::uint64_t keyhash(const sentkey& k) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : k) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

sentkey sentkeyof(std::string_view call, const qsoread& q) {
  sentkey k{};
  unsigned char* p = puttext(k.data(), call, 11);
  p = putword(p, static_cast<unsigned>(q.year * 10000 + q.month * 100 + q.day), 4);
  p = putword(p, static_cast<unsigned>(q.hour * 100 + q.minute), 2);
  *p++ = static_cast<unsigned char>(q.band - bandtable().data());
  p = puttext(p, q.mode->card, 4);
  puttext(p, std::string_view(q.rst, strnlen(q.rst, sizeof q.rst)), 4);
  return k;
}

std::string historyline(std::string_view call, const qsoread& q) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d%02d%02d\t%02d%02d", q.year, q.month, q.day, q.hour, q.minute);
  std::string s(call);
  s.append("\t").append(when).append("\t").append(q.band->name).append("\t").append(q.mode->card);
  return s.append("\t").append(q.rst, strnlen(q.rst, sizeof q.rst)).append("\n");
}

void sentset::add(const sentkey& k) { keys.push_back({keyhash(k), k}); }

void sentset::addtext(std::string_view text) {
  lastrows last;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    sentkey k;
    if (keyofline(text.substr(0, end), k, last))
      add(k);
    else
      ++bad;
  }
}

void sentset::ready() {
  auto less = [](const entry& a, const entry& b) {
    return a.hash != b.hash ? a.hash < b.hash : std::memcmp(a.key.data(), b.key.data(), a.key.size()) < 0;
  };
  std::sort(keys.begin(), keys.end(), less);
  keys.erase(std::unique(keys.begin(), keys.end(), [](const entry& a, const entry& b) { return a.key == b.key; }),
             keys.end());
}

bool sentset::has(const sentkey& k) const {
  std::uint64_t h = keyhash(k);
  auto at = std::lower_bound(keys.begin(), keys.end(), h, [](const entry& e, std::uint64_t v) { return e.hash < v; });
  for (; at != keys.end() && at->hash == h; ++at)
    if (at->key == k) return true;
  return false;
}

std::optional<std::string> history_path(const char* dname) { return sidepath(dname, ".SNT", true); }

namespace {

// The whole text of a file; false with err set when it cannot be read.
bool slurp(const std::string& path, std::string& text, int& err) {
  file_ptr f(open_file(path.c_str(), "rb"));
  if (!f) {
    err = errno ? errno : EIO;
    return false;
  }
  text.resize(stream_size(f.get()));
  std::size_t got = text.empty() ? 0 : read_at(f.get(), text.data(), text.size(), 0, err);
  text.resize(got);
  return err == 0;
}

// What a file's first bytes make it.
history_state stateof(std::string_view text) {
  if (text.size() < history_mark.size())
    return history_mark.starts_with(text) ? history_state::none : history_state::foreign;
  return text.starts_with(history_mark) ? history_state::ours : history_state::foreign;
}

}  // namespace

history_state history_read(const std::string& path, sentset& set, int& err) {
  err = 0;
  switch (path_kind(path, nullptr, &err)) {
    case file_kind::missing: err = 0; return history_state::none;
    case file_kind::regular: break;
    case file_kind::directory: err = EISDIR; return history_state::unreadable;
    case file_kind::other: return history_state::foreign;
    case file_kind::unknown: return history_state::unreadable;
  }
  std::string text;
  if (!slurp(path, text, err)) return history_state::unreadable;
  history_state st = stateof(text);
  if (st == history_state::ours) set.addtext(std::string_view(text).substr(history_mark.size()));
  set.ready();
  return st;
}

namespace {

// The size of the history's whole lines, header included: what stays when
// the torn tail is cut off; -1 when it is no history of ours.
long long wholesize(const std::string& path, int& err) {
  std::string text;
  if (!slurp(path, text, err)) return -1;
  history_state st = stateof(text);
  if (st == history_state::none) return 0;
  if (st != history_state::ours) return -1;
  return static_cast<long long>(text.rfind('\n') + 1);
}

// Opens the history for adding at its end: its torn tail cut off, a new
// one (or one cut short in its header) begun with the header.
file_ptr openforadd(const std::string& path, int& err) {
  err = 0;
  long long keep = 0;
  if (path_kind(path, nullptr, &err) != file_kind::missing) {
    keep = wholesize(path, err);
    if (keep < 0) {
      if (!err) err = EEXIST;
      return nullptr;
    }
    if (int e = cut_file(path, keep)) {
      err = e;
      return nullptr;
    }
  }
  file_ptr f(open_file(path.c_str(), "ab"));
  if (!f) {
    err = errno ? errno : EIO;
    return nullptr;
  }
  sync_dir_of(path);
  if (keep == 0 && std::fwrite(history_mark.data(), 1, history_mark.size(), f.get()) != history_mark.size()) {
    err = errno ? errno : EIO;
    return nullptr;
  }
  return f;
}

}  // namespace

int history_add(const std::string& path, std::string_view lines) {
  int err = 0;
  file_ptr f = openforadd(path, err);
  if (!f) return err;
  errno = 0;
  if (std::fwrite(lines.data(), 1, lines.size(), f.get()) != lines.size() || std::fflush(f.get()) != 0)
    return errno ? errno : EIO;
  if (int e = sync_file(f.get())) return e;
  return close_file(f);
}
