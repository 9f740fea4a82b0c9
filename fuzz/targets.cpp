#include "targets.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/headless.h"
#include "labrix/app/frame.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/chain/route.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/datafile/journal.h"
#include "labrix/import/adif.h"
#include "labrix/import/readers.h"
#include "labrix/output/sheets.h"
#include "platform/datadir.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/windows.h"

namespace {

// The memory the records of one input may take: a few dozen records, so
// that larger inputs run into memory exhaustion.
constexpr std::size_t chain_room = 16 * 1024;
// Keys for the windows that wait for one (warnings, memory exhaustion).
constexpr std::string_view few_keys = "\r\r\r\r\r\r";

// A small fixed prefix table, sorted by prefix.
cpx fixed_table[] = {
    {"DL", "DL"}, {"F", "^F"}, {"G", "G"}, {"JA", "JA"}, {"K", "K"}, {"TM", "^F"}, {"VE", "VE"}, {"W", "K"},
};
constexpr int fixed_count = static_cast<int>(sizeof fixed_table / sizeof fixed_table[0]);

headless keys;

// Ends the run as a finding when a condition fails.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The directory of this process for the files the readers open; it goes
// when the process ends.
char scratchdir[4096];

// Removes the scratch directory.
void dropscratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratchdir, ec);
}

// The scratch directory, made on first use.
std::string scratch() {
  if (!scratchdir[0]) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lbxfuzz.XXXXXX").string();
    require(tmpl.size() < sizeof scratchdir && ::mkdtemp(tmpl.data()) != nullptr, "no scratch directory");
    std::memcpy(scratchdir, tmpl.c_str(), tmpl.size() + 1);
    std::atexit(dropscratch);
  }
  return scratchdir;
}

// The full name of a file in the scratch directory.
std::string inscratch(const char* name) { return scratch() + "/" + name; }

// Writes the input as a file.
void writefile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  require(fd >= 0, "cannot write the input file");
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0, "cannot write the input file");
    done += static_cast<std::size_t>(n);
  }
  require(::close(fd) == 0, "cannot write the input file");
}

// A fresh program state: the headless console with a key script, the
// colours, an empty chain and the fixed prefix table.
void fresh(std::string_view script) {
  keys.script.clear();
  keys.type(script);
  con_init(&keys, 0x07);
  frame_reset(1);
  chain_reset();
  chain_memlimit(chain_room);
  initchn();
  mksep();
  cptr = fixed_table;
  numpx = fixed_count;
}

// Runs f, turning the program's fatal exit and a lack of keys into
// outcomes.
template <class F>
int guarded(F f) {
  try {
    f();
  } catch (const exit_event&) {
    return fz_exit;
  } catch (const keys_exhausted&) {
    return fz_keys;
  }
  return fz_done;
}

// True when a text ends within its field.
template <std::size_t N>
bool ended(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

// True when a text holds a control character other than a tab.
template <std::size_t N>
bool hasctrl(const char (&field)[N]) {
  for (std::size_t i = 0; i < N && field[i]; ++i) {
    auto c = static_cast<unsigned char>(field[i]);
    if ((c < 32 && c != '\t') || c == 127) return true;
  }
  return false;
}

// True when b sorts before a: by country key, then by routing call, then
// by call.
bool before(const qsl* b, const qsl* a) {
  if (int c = std::strcmp(b->cty, a->cty)) return c < 0;
  if (int c = std::strcmp(routeof(b).call, routeof(a).call)) return c < 0;
  return std::strcmp(b->call, a->call) < 0;
}

// True when part is s or one of the parts of s between its slashes.
bool partof(std::string_view part, std::string_view s) {
  if (part == s) return true;
  for (std::size_t from = 0; from <= s.size();) {
    std::size_t to = std::min(s.find('/', from), s.size());
    if (s.substr(from, to - from) == part) return true;
    from = to + 1;
  }
  return false;
}

// Checks the routing of a label of call with fourth line q4: the routing
// call is ended, holds a slash only when it is the whole call it came
// from, and is the worked call, its home call, or the manager the fourth
// line names (upper case) or that one's home call; a card that goes
// direct only says "direct" last.
void checkroute(const char (&call)[12], const char (&q4)[36]) {
  routing rt = routeof(call, q4);
  require(std::memchr(rt.call, 0, sizeof rt.call) != nullptr, "a routing call runs past its field");
  std::string_view line(q4, strnlen(q4, sizeof q4));
  std::string up;
  for (char c : line) up += upper(c);
  std::string_view worked(call, strnlen(call, 11)), route(rt.call);
  bool fromcall = partof(route, worked);
  bool frommanager = false;
  if (std::size_t via = up.find("VIA "); via != std::string::npos) {
    std::size_t from = up.find_first_not_of(" \t", via + 4);
    std::size_t to = from == std::string::npos ? std::string::npos : up.find_first_of(" \t", from);
    if (from != std::string::npos) frommanager = partof(route, std::string_view(up).substr(from, to - from));
  }
  require(fromcall || frommanager, "a routing call that is neither the call nor the manager");
  require(route.find('/') == std::string_view::npos || route == worked || frommanager,
          "a routing call keeps a slash of a part");
  std::size_t last = up.find_last_not_of(" \t");
  require(!rt.direct || (last != std::string::npos && last >= 5 && up.compare(last - 5, 6, "DIRECT") == 0),
          "a card goes direct only without its fourth line saying so");
}

// Checks one record of the chain.
void checkrec(const qsl* r, const qsl* prev, bool imported) {
  require(r != nullptr, "the chain ends before its tail");
  require(r->ck == qsl_mark, "a record without its marker");
  require(r->last == prev, "a back link that does not match");
  require(ended(r->call) && ended(r->q1) && ended(r->q2) && ended(r->q3) && ended(r->q4) && ended(r->cty),
          "a text runs past its field");
  require(prev == head || !before(r, prev), "the chain is out of order");
  if (r != sep) {
    checkroute(r->call, r->q4);
    routing rt = routeof(r);
    char cty[sizeof r->cty];
    putcty(cty, sizeof cty, rt.call, rt.direct);
    require(std::strcmp(cty, r->cty) == 0, "a record's country key is not its routing call's");
  }
  if (!imported || r == sep) return;
  require(!hasctrl(r->call) && !hasctrl(r->q1) && !hasctrl(r->q2) && !hasctrl(r->q3) && !hasctrl(r->q4),
          "an imported record holds a control character");
}

// Walks the chain from head to tail: links, markers, order and the count.
// The figures the chain keeps for every country key and for the calls
// without a bureau are those of its records.
void checkfigures() {
  std::map<std::string, ctyfig> want;
  ctyfig after;
  int held = 0;
  for (const qsl* r = head->next; r != tail; r = r->next) {
    if (r == sep) continue;
    ctyfig& f = want[r->cty];
    ++f.labels;
    f.qsos += qsolines(r);
    if (std::strcmp(r->cty, sep->cty) > 0) {
      ++after.labels;
      after.qsos += qsolines(r);
    }
  }
  for (const auto& [cty, f] : want) {
    ctyfig got = ctycount(cty.c_str());
    require(got.labels == f.labels && got.qsos == f.qsos, "a country key's figures are not its records'");
    held += std::strcmp(cty.c_str(), sep->cty) < 0;
  }
  require(nobureau().labels == after.labels && nobureau().qsos == after.qsos, "the figures without a bureau are wrong");
  require(bureaus() == held, "the count of bureaus is wrong");
}

void checkchain(bool imported) {
  require(head && tail && sep && head->ck == qsl_mark && tail->ck == qsl_mark, "the chain's fixed records are gone");
  int calls = 0;
  bool sawsep = false;
  const qsl* prev = head;
  for (const qsl* r = head->next; r != tail; prev = r, r = r->next) {
    checkrec(r, prev, imported);
    if (r == sep)
      sawsep = true;
    else
      ++calls;
    require(calls <= totrec, "the chain holds more records than totrec");
  }
  require(sawsep, "the separator left the chain");
  require(tail->last == prev, "the tail's back link does not match");
  require(calls == totrec, "totrec does not count the chain's records");
  checkfigures();
}

// Looks up a listed prefix as a call: the first entry of that prefix is
// found, and the call gets its country key (unless a slash stands in it
// with anything but one call-area digit, A, M or P after it: such a call
// has no country).
void checklookup(const char* apx) {
  const cpx* e = pxcmp(apx);
  require(e != nullptr && std::strcmp(e->apx, apx) == 0, "a listed prefix is not found");
  require(e == cptr || std::strcmp(e[-1].apx, apx) != 0, "not the first entry of a prefix");
  const char* slash = std::strchr(apx, '/');
  if (!slash || (std::strlen(slash + 1) == 1 && std::strchr("0123456789AMP", slash[1])))
    require(std::strcmp(findcty(apx), e->dpx) == 0, "a listed prefix gets another country");
  // The prefix as a worked call, as a guest's prefix, and as a manager.
  char call[12] = {}, q4[36] = {};
  std::snprintf(call, sizeof call, "%s", apx);
  checkroute(call, q4);
  std::snprintf(call, sizeof call, "%.4s/DL1ABC", apx);
  checkroute(call, q4);
  if (!std::strchr(call, '/') || std::strchr(call, '/') != std::strrchr(call, '/')) return;
  routing rt = routeof(call, q4);
  require(std::strcmp(rt.call, "DL1ABC") == 0 || strnlen(apx, 4) >= 4 || std::strchr(apx, '/'),
          "a guest call of a short prefix does not go home");
  std::snprintf(q4, sizeof q4, "   via %s direct  ", apx);
  std::snprintf(call, sizeof call, "3B8CF");
  checkroute(call, q4);
  rt = routeof(call, q4);
  if (!std::strpbrk(apx, " \t"))
    require(rt.direct == iscall(apx, std::strlen(apx)), "via CALL direct does not go direct");
}

// Checks the prefix table that maketbl made.
void checktable(int n) {
  require(n >= 0 && n < cpx_room, "a count of entries beyond the table");
  for (int i = 0; i < n; ++i) {
    const cpx& e = cptr[i];
    require(ended(e.apx) && ended(e.dpx), "a table text runs past its field");
    require(e.apx[0] != 0 && e.dpx[0] != 0, "an empty prefix or country key");
    require(i == 0 || std::strcmp(cptr[i - 1].apx, e.apx) <= 0, "the table is out of order");
  }
  numpx = n;
  for (int i = 0; i < n; ++i) checklookup(cptr[i].apx);
}

// Where the records of a data file's bytes begin: after a journal's header,
// which the load skips, or at the start.
std::size_t records_at(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof jnl_mark + 2 || std::memcmp(data, jnl_mark, sizeof jnl_mark) != 0) return 0;
  std::size_t len = data[8] | data[9] << 8;
  return len >= 1 && len <= jnl_name_most ? sizeof jnl_mark + 2 + len : 0;
}

// The count of whole records with the marker 1234 in a data file's bytes.
int markedrecords(const std::uint8_t* data, std::size_t size) {
  int n = 0;
  for (std::size_t off = records_at(data, size); off + recsize <= size; off += recsize)
    if (imagemark(data + off) == qsl_mark) ++n;
  return n;
}

// Runs a reader of a file under a fresh state and checks the chain after.
template <class F>
int readrun(std::string_view script, bool imported, F reader) {
  fresh(script);
  int outcome = guarded(reader);
  if (outcome != fz_exit) checkchain(imported);
  return outcome;
}

// Loads the bytes as a data file, at start-up (who 0) or as an import.
int loadrun(const std::string& path, int who, const std::uint8_t* data, std::size_t size) {
  int loaded = -1;
  int outcome = readrun(few_keys, false, [&] { loaded = rddat(path.c_str(), who); });
  // Only the load at start-up ends the program, when memory runs out.
  require(outcome == fz_done || (who == 0 && outcome == fz_exit), "rddat ended the program or asked for many keys");
  if (outcome != fz_done) return outcome;
  int marked = markedrecords(data, size);
  // A journal put aside takes out the records of its removals.
  bool journal = records_at(data, size) > 0;
  require((journal ? totrec <= loaded : loaded == totrec) && loaded <= marked, "rddat's count does not match the chain");
  require(marked > 30 || loaded == marked, "rddat dropped records that fit in memory");
  return outcome;
}

// Every record of the chain as text, in chain order.
std::vector<std::string> chaintext() {
  std::vector<std::string> out;
  for (const qsl* r = head->next; r != tail; r = r->next)
    out.push_back(std::string(r->call) + '|' + r->q1 + '|' + r->q2 + '|' + r->q3 + '|' + r->q4 + '|' + r->cty);
  return out;
}

// Loads the bytes, saves the chain as a new data file and loads that
// again: the same chain comes back.
int roundtrip(const std::string& path) {
  std::string saved = inscratch("SAVED.DAT");
  if (saved.size() >= sizeof datname) return fz_done;
  std::vector<std::string> first;
  int outcome = readrun(few_keys, false, [&] {
    rddat(path.c_str(), 1);
    first = chaintext();
    std::snprintf(datname, sizeof datname, "%s", saved.c_str());
    dfstat = df_new;
    if (totrec > 0) require(wtdata() == 0, "the loaded calls could not be saved");
  });
  if (outcome != fz_done || totrec == 0) return outcome;
  outcome = readrun(few_keys, false, [&] { rddat(saved.c_str(), 1); });
  require(outcome != fz_done || chaintext() == first, "a saved chain loads back changed");
  ::unlink(saved.c_str());
  return outcome;
}

// Offers the bytes back as the journal of an earlier run and loads them:
// once as they are (the header fuzzed too), once after the header a
// journal of QSL.DAT begins with.
int journalrun(const std::uint8_t* data, std::size_t size) {
  static const std::string header = jnlheader("QSL.DAT");
  std::string jnl = inscratch("QSL.DAT.JNL");
  std::string dname = inscratch("QSL.DAT");
  std::string script = "Y" + std::string(few_keys);
  int outcome = fz_done;
  for (const std::string& before : {std::string(), header}) {
    std::string bytes = before + std::string(reinterpret_cast<const char*>(data), size);
    writefile(jnl, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    outcome |= readrun(script, false, [&] { journal_open(dname.c_str()); });
    journal_close();
    for (const char* name : {"QSL.DAT.JNL", "QSL.DAT.JN1", "QSL.DAT.JN2"}) ::unlink(inscratch(name).c_str());
  }
  return outcome;
}

// Runs a label reader on the bytes written as an import file.
int labelrun(const std::uint8_t* data, std::size_t size, int (*reader)(const char*)) {
  std::string path = inscratch("IMPORT.TXT");
  writefile(path, data, size);
  int outcome = readrun(few_keys, true, [&] { reader(path.c_str()); });
  // A label file never ends the program, and shows a few windows at most.
  require(outcome == fz_done, "a label reader ended the program or asked for many keys");
  return outcome;
}

// Keeps every label the ADIF reader makes.
class adifsink : public impsink {
 public:
  bool put(const implabel& lab) override {
    labels.push_back(lab);
    return true;
  }
  std::vector<implabel> labels;
};

// Reads ADIF bytes with the reader itself.
adiftally adifread(std::string_view bytes, const qsoindex* seen, adifsink& out) {
  adifopts opt;
  opt.seen = seen;
  adiftally t;
  bytesrc in(bytes);
  require(rdadif_bytes(in, out, opt, t) == 0, "the ADIF reader stopped with nothing stopping it");
  return t;
}

// Checks the labels of an ADIF reading: each ended within its fields, a
// call without control characters, in call order, one to three QSOs.
void checkadiflabels(const std::vector<implabel>& labels) {
  const implabel* prev = nullptr;
  for (const implabel& lab : labels) {
    require(ended(lab.call) && ended(lab.q1) && ended(lab.q2) && ended(lab.q3) && ended(lab.q4),
            "an ADIF label's text runs past its field");
    require(lab.call[0] != 0 && !hasctrl(lab.call) && !hasctrl(lab.q1) && !hasctrl(lab.q2) && !hasctrl(lab.q3) &&
                !hasctrl(lab.q4),
            "an ADIF label without a call or with a control character");
    require(std::strcmp(lab.q2, " ") != 0, "an ADIF label without its first QSO");
    require(!prev || std::strcmp(prev->call, lab.call) <= 0, "ADIF labels out of call order");
    prev = &lab;
  }
}

// The figures add up, and a second reading against the labels of the
// first finds every QSO it took already there.
void checkadif(std::string_view bytes) {
  adifsink first;
  adiftally t = adifread(bytes, nullptr, first);
  require(t.read == t.taken + t.skipped + t.there + t.refusals(), "the ADIF figures do not add up");
  require(t.labels == static_cast<int>(first.labels.size()) && t.taken >= t.labels && t.taken <= 3 * t.labels,
          "the ADIF labels do not hold the QSOs taken");
  checkadiflabels(first.labels);
  qsoindex seen;
  for (const implabel& lab : first.labels)
    for (const char* line : {lab.q1, lab.q2, lab.q3, lab.q4}) seen.add(lab.call, line);
  seen.ready();
  adifsink second;
  adiftally again = adifread(bytes, &seen, second);
  require(second.labels.empty() && again.there == t.taken + t.there,
          "a second ADIF reading against the first's labels added QSOs");
}

// The two uses of the "Confirming" reader.
int ctlabels(const char* name) { return rdimport(name, 0); }
int ownlabels(const char* name) { return rdimport(name, 1); }

}  // namespace

int fuzz_bureau(const std::uint8_t* data, std::size_t size) {
  fresh("");
  writefile(inscratch("BUREAU.LST"), data, size);
  int cwd = ::open(".", O_RDONLY | O_DIRECTORY);
  require(cwd >= 0 && ::chdir(scratch().c_str()) == 0, "cannot enter the scratch directory");
  datadirs_set({});
  int n = 0;
  int outcome = guarded([&] { n = maketbl(); });
  require(::fchdir(cwd) == 0, "cannot go back to the working directory");
  ::close(cwd);
  datadirs_reset();
  if (outcome == fz_done) checktable(n);
  cptr = fixed_table;
  numpx = fixed_count;
  return outcome;
}

int fuzz_datafile(const std::uint8_t* data, std::size_t size) {
  std::string path = inscratch("IMPORT.DAT");
  writefile(path, data, size);
  std::size_t at = records_at(data, size);
  bool marked = size >= at + recsize && imagemark(data + at) == qsl_mark;
  fresh("");
  require(ckftype(path.c_str()) == (marked ? 1 : 0), "ckftype misjudged the file");
  int outcome = loadrun(path, 1, data, size);
  outcome |= loadrun(path, 0, data, size);
  outcome |= journalrun(data, size);
  outcome |= roundtrip(path);
  return outcome;
}

int fuzz_rdimport(const std::uint8_t* data, std::size_t size) {
  return labelrun(data, size, ctlabels) | labelrun(data, size, ownlabels);
}

int fuzz_rdna(const std::uint8_t* data, std::size_t size) { return labelrun(data, size, rdna); }

int fuzz_rdeqf(const std::uint8_t* data, std::size_t size) { return labelrun(data, size, rdeqf); }

int fuzz_generic1(const std::uint8_t* data, std::size_t size) { return labelrun(data, size, generic1); }

int fuzz_generic2(const std::uint8_t* data, std::size_t size) { return labelrun(data, size, generic2); }

int fuzz_adif(const std::uint8_t* data, std::size_t size) {
  checkadif(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string path = inscratch("IMPORT.ADI");
  writefile(path, data, size);
  int outcome = fz_done;
  for (std::string choice : {"\r\r", "QTNX\r"}) {
    outcome |= readrun(choice + std::string(few_keys), true, [&] { rdadif(path.c_str()); });
    require(outcome == fz_done, "the ADIF import ended the program or asked for many keys");
  }
  return outcome;
}

namespace {

// True when a sheet's labels and their text lie inside its page and
// labels: what the PDF writer relies on.
bool drawable(const sheet& s) {
  constexpr double slack = 0.01 * pt_per_mm;
  if (s.name.empty() || s.name.size() > sheet_name_max || s.per() < 1) return false;
  point last = labelcorner(s, s.per() - 1);
  if (last.x + s.lw > s.pw + slack || last.y + s.lh > s.ph + slack) return false;
  labelfit f = fitlabel(s, mono_metrics);
  double w = f.size * text_cols * mono_metrics.advance;
  double h = f.size * text_rows * (mono_metrics.ascent + mono_metrics.descent);
  double top = f.y - f.size * mono_metrics.ascent;
  return f.size >= text_least && f.size <= text_most && f.x >= 0 && f.x + w <= s.lw && top >= 0 && top + h <= s.lh;
}

}  // namespace

int fuzz_sheets(const std::uint8_t* data, std::size_t size) {
  std::string path = inscratch("SHEETS.LST");
  writefile(path, data, size);
  std::FILE* f = std::fopen(path.c_str(), "r");
  require(f != nullptr, "cannot open the scratch sheet table");
  sheettable t = readsheets(f);
  std::fclose(f);
  if (t.badline) {
    require(t.sheets.empty() && !t.why.empty() && t.why != "-", "a refused table kept sheets or no reason");
    return fz_done;
  }
  if (!t.fault.empty()) {
    require(t.sheets.empty(), "a table at fault kept sheets");
    return fz_done;
  }
  require(t.sheets.size() <= sheets_max, "more sheets than the menu shows");
  for (const sheet& s : t.sheets) require(drawable(s), "a sheet taken that cannot be drawn");
  return fz_done;
}

namespace {

// The keys of a history file read afresh; requires that it is ours.
sentset historyof(const std::string& path) {
  sentset s;
  int err = 0;
  require(history_read(path, s, err) == history_state::ours && err == 0, "a history written is not read as one");
  return s;
}

}  // namespace

int fuzz_history(const std::uint8_t* data, std::size_t size) {
  std::string path = inscratch("QSL.DAT.SNT");
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& text : {bytes, std::string(history_mark) + bytes}) {
    writefile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    sentset first;
    int err = 0;
    history_state st = history_read(path, first, err);
    require(err == 0 && st != history_state::unreadable, "a readable history was not read");
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    require(first.size() + first.unread() <= lines, "more QSOs than whole lines");
    qsoread q{2024, 1, 5, 12, 34, bandnamed("20M"), modeofcard("CW"), "599"};
    int e = history_add(path, historyline("DL1ABC", q));
    if (st == history_state::foreign) {
      require(e != 0, "a foreign file was added to");
      continue;
    }
    require(e == 0, "a history of ours could not be added to");
    sentset again = historyof(path);
    require(again.has(sentkeyof("DL1ABC", q)), "the QSO added is not found");
    require(again.size() >= first.size() && again.size() <= first.size() + 1, "QSOs came or went");
  }
  return fz_done;
}

const fuzz_target fuzz_targets[] = {
    {"bureau", fuzz_bureau}, {"datafile", fuzz_datafile}, {"rdimport", fuzz_rdimport}, {"rdna", fuzz_rdna},
    {"rdeqf", fuzz_rdeqf},   {"generic1", fuzz_generic1}, {"generic2", fuzz_generic2}, {"adif", fuzz_adif},
    {"sheets", fuzz_sheets}, {"history", fuzz_history},
};
const std::size_t fuzz_ntargets = sizeof fuzz_targets / sizeof fuzz_targets[0];

const fuzz_target* fuzz_find(std::string_view name) {
  for (const fuzz_target& t : fuzz_targets)
    if (name == t.name) return &t;
  return nullptr;
}
