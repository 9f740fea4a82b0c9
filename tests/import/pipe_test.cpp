// Labels read on a thread of their own: every label in order, and the
// reading's end (a read error, a line too long, a stop of the sink) told
// as a reader in line tells it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "impfix.h"
#include "labrix/import/labelpipe.h"
#include "labrix/import/readers.h"
#include "platform/threads.h"

namespace {

using strings = std::vector<std::string>;

// Keeps the labels it is given, shown; refuses the label numbered stopat
// (from 1; 0 for none).
class keepsink : public impsink {
 public:
  explicit keepsink(std::size_t at = 0) : stopat(at) {}
  bool put(const implabel& lab) override {
    if (labels.size() + 1 == stopat) return false;
    labels.push_back(show(lab));
    return true;
  }
  strings labels;

 private:
  std::size_t stopat;
};

// A CT label file of n labels.
std::string ctfile(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += "Confirming QSO with:  DL" + std::to_string(100 + i) + "\r\nq" + std::to_string(i) + "\r\nb\r\nc\r\nd\r\n\r\n";
  return s;
}

// An NA label file of n labels, the call and line 5 of label i made
// blank when blank(i).
template <class Blank>
std::string nafile(std::size_t n, Blank blank) {
  std::string s = "NA LABELS\r\n";
  for (std::size_t i = 0; i < n; ++i) {
    bool b = blank(i);
    s += (b ? std::string("  ") : "DL" + std::to_string(100 + i) + " " + std::to_string(i % 28 + 1) + "-Mar-24") +
         "\r\nx\r\nConfirming\r\n\r\n" + (b ? "" : "0815 14 CW 599") + "\r\n\r\nTNX 73\r\n\r\n";
  }
  return s;
}
std::string nafile(std::size_t n) {
  return nafile(n, [](std::size_t) { return false; });
}

// A LOG-EQF label file of n labels, with a line between them that is no
// label and a fourth QSO line that names the watched word.
std::string eqffile(std::size_t n) {
  std::string s = "LOG-EQF labels\r\n";
  for (std::size_t i = 0; i < n; ++i)
    s += "QSO\r\nDL" + std::to_string(100 + i) + " MODE:CW MHz:14\r\nDATE:" + std::to_string(i % 28 + 1) +
         "-03-2024 UTC:0815 RST:599\r\nx\r\nTNX QSO " + std::to_string(i) + "\r\n\r\n";
  return s;
}

// A reader over a file of the bytes.
struct readcase {
  const char* what;
  impparse parse;
  std::string bytes;
};

// A file of the bytes, read from its start.
std::FILE* tmpwith(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
  }
  return f;
}

// A stream of the bytes whose next read after them fails with EIO, a
// little at a time.
struct failing {
  std::string bytes;
  std::size_t at = 0;
  static ssize_t read(void* self, char* buf, std::size_t n) {
    auto* s = static_cast<failing*>(self);
    if (s->at == s->bytes.size()) {
      errno = EIO;
      return -1;
    }
    n = std::min({n, s->bytes.size() - s->at, std::size_t{1000}});
    s->bytes.copy(buf, n, s->at);
    s->at += n;
    return static_cast<ssize_t>(n);
  }
  std::FILE* open() { return fopencookie(this, "rb", cookie_io_functions_t{read, nullptr, nullptr, nullptr}); }
};

// What a run took: the labels, the error number and the long line's number.
struct result {
  strings labels;
  readend end;
  bool operator==(const result& o) const {
    return labels == o.labels && end.err == o.end.err && end.longline == o.end.longline;
  }
};

// The reader over f on the pipe's thread, into a sink that refuses label
// stopat.
result piped(impparse parse, std::FILE* f, std::size_t stopat = 0) {
  keepsink out(stopat);
  labelpipe pipe;
  EXPECT_TRUE(pipe.start(parse, f));
  readend end = pipe.drain(out);
  return {out.labels, end};
}

// The same in line.
result inline_read(impparse parse, std::FILE* f, std::size_t stopat = 0) {
  keepsink out(stopat);
  linesrc lines(f);
  parse(lines, out);
  return {out.labels, {lines.error(), lines.longline() ? lines.lineno() : 0}};
}

}  // namespace

namespace {

// The thread the reader last ran on.
std::thread::id readon;

// The CT reader, noting its thread.
int ctwhere(linesrc& in, impsink& out) {
  readon = std::this_thread::get_id();
  return rdimport_lines(in, out);
}

// What a test of the pipe's threads says on a machine of one CPU, where
// the budget has none and every import is read in line.
constexpr const char* onecpu = "one CPU: the pipe has no thread";

}  // namespace

// A file is read on a thread of its own; a pipe, which may wait for its
// bytes, is read in line.  Both give the same labels.
TEST(pipe, a_file_is_read_on_a_thread_and_a_pipe_in_line) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::string bytes = ctfile(3);
  std::FILE* f = tmpwith(bytes);
  ASSERT_NE(f, nullptr);
  keepsink fromfile;
  readlines(ctwhere, f, fromfile);
  std::fclose(f);
  EXPECT_NE(readon, std::this_thread::get_id());
  EXPECT_EQ(fromfile.labels.size(), 3u);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  std::FILE* p = fdopen(fds[0], "rb");
  ASSERT_NE(p, nullptr);
  keepsink frompipe;
  readlines(ctwhere, p, frompipe);
  std::fclose(p);
  EXPECT_EQ(readon, std::this_thread::get_id());
  EXPECT_EQ(frompipe.labels, fromfile.labels);
}

// Files of one label, of a part of a batch and of many rounds of the ring
// come through whole and in order, for every reader.
TEST(pipe, every_label_comes_in_order) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  struct pipecase {
    const char* what;
    impparse parse;
    std::string bytes;
  };
  const std::vector<pipecase> cases = {
      {"one label", rdimport_lines, ctfile(1)},
      {"CT fixture", rdimport_lines, fixture("ct.lbl")},
      {"LABRIX labels", rdown_lines, fixture("ct.lbl")},
      {"LOG-EQF fixture", rdeqf_lines, fixture("eqf.lbl")},
      {"NA fixture", rdna_lines, fixture("na.lbl")},
      {"comma fixture", generic1_lines, fixture("comma.csv")},
      {"lines fixture", generic2_lines, fixture("lines.txt")},
      {"many rounds of the ring", rdimport_lines, ctfile(9 * labelpipe::batches * labelpipe::batch_labels + 7)},
  };
  for (const auto& c : cases) {
    std::FILE* f = tmpwith(c.bytes);
    ASSERT_NE(f, nullptr);
    result got = piped(c.parse, f);
    std::fclose(f);
    EXPECT_EQ(got.labels, parsed(c.parse, c.bytes)) << c.what;
    EXPECT_EQ(got.end.err, 0) << c.what;
  }
}

// The NA and LOG-EQF readers, whose labels span several lines, give on
// the pipe's thread the labels they give in line: batch after batch, with
// lines that are long, blank NA labels, line ends of every kind, and files
// that end in the middle of a label.
TEST(pipe, labels_of_many_lines_read_on_the_thread_as_in_line) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::size_t many = 3 * labelpipe::batches * labelpipe::batch_labels + 5;
  const std::string longq4 = std::string(3000, 'q');
  std::string wide = "LOG-EQF\n";
  for (int i = 0; i < 200; ++i)
    wide += "QSO\nK" + std::to_string(i) + " MODE:CW MHz:7\nDATE:1 UTC:2 RST:3\nx\n" + longq4 + "\n";
  const std::vector<readcase> cases = {
      {"NA fixture", rdna_lines, fixture("na.lbl")},
      {"LOG-EQF fixture", rdeqf_lines, fixture("eqf.lbl")},
      {"NA, many rounds of the ring", rdna_lines, nafile(many)},
      {"NA, blank labels here and there", rdna_lines,
       nafile(many, [](std::size_t i) { return i % 7 == 3 || i % 512 == 511; })},
      {"NA, LF and lone CR", rdna_lines, relined(relined(nafile(1100), "\n"), "\r")},
      {"NA, cut short in line 3", rdna_lines, nafile(600) + "K1AA 1-Jan\r\nx\r\ny"},
      {"NA, cut short after line 5", rdna_lines, nafile(600) + "K1AA 1-Jan\r\n\r\n\r\n\r\n0900 7 CW 59\r"},
      {"NA, only the header", rdna_lines, "NA LABELS"},
      {"LOG-EQF, many rounds of the ring", rdeqf_lines, eqffile(many)},
      {"LOG-EQF, long fourth lines", rdeqf_lines, wide},
      {"LOG-EQF, LF", rdeqf_lines, relined(eqffile(700), "\n")},
      {"LOG-EQF, a last QSO line alone", rdeqf_lines, eqffile(513) + "QSO"},
      {"LOG-EQF, cut short in line 2", rdeqf_lines, eqffile(512) + "QSO\r\nK1AA MODE:CW\r\nDATE:1"},
      {"LOG-EQF, no QSO line", rdeqf_lines, "LOG-EQF\r\nno labels\r\n"},
  };
  for (const auto& c : cases) {
    std::FILE* f = tmpwith(c.bytes);
    ASSERT_NE(f, nullptr);
    result got = piped(c.parse, f);
    std::fclose(f);
    EXPECT_EQ(got.labels, parsed(c.parse, c.bytes)) << c.what;
    EXPECT_EQ(got.end.err, 0) << c.what;
  }
}

// Files of lines drawn at random from what NA and LOG-EQF labels hold, and
// from what they do not, with line ends of every kind: on the pipe's
// thread as in line, label for label.
TEST(pipe, lines_drawn_at_random_read_as_in_line) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::vector<std::string> pieces = {
      "",
      "  ",
      "\f",
      "QSO",
      "x QSO y",
      "K1AA 1-Jan",
      "0900 7 CW 59",
      "K2BB MODE:CW MHz:7",
      "DATE:1 UTC:2 RST:3",
      "\x1a",
      "a\tb",
      std::string(300, 'w') + " QSO",
  };
  const char* const ends[] = {"\n", "\r\n", "\r"};
  std::mt19937 gen(23);
  for (int round = 0; round < 6; ++round) {
    std::string bytes;
    while (bytes.size() < 200000) bytes += pieces[gen() % pieces.size()] + ends[gen() % 3];
    for (const readcase& c : {readcase{"NA", rdna_lines, bytes}, readcase{"LOG-EQF", rdeqf_lines, bytes}}) {
      std::FILE* f = tmpwith(c.bytes);
      ASSERT_NE(f, nullptr);
      result got = piped(c.parse, f);
      std::fclose(f);
      EXPECT_TRUE(got.labels == parsed(c.parse, c.bytes)) << c.what << ", round " << round;
    }
  }
}

// A read error or a line too long after some labels, and a sink that
// refuses a label before, at or after the point where the reader met it:
// the labels taken and the failure told are those of a reading in line.
TEST(pipe, a_failure_is_told_at_the_label_where_the_reader_met_it) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::size_t n = 3000;  // more than a batch, so the failure lies past several
  const std::string longfile = ctfile(n) + std::string(line_cap + 1, 'x') + "\r\n" + ctfile(2);
  for (std::size_t stopat : {std::size_t{0}, std::size_t{1}, n - 1, n, n + 1}) {
    failing a{ctfile(n)}, b{ctfile(n)};
    std::FILE* fa = a.open();
    std::FILE* fb = b.open();
    ASSERT_TRUE(fa && fb);
    result got = piped(rdimport_lines, fa, stopat), want = inline_read(rdimport_lines, fb, stopat);
    std::fclose(fa);
    std::fclose(fb);
    EXPECT_EQ(got, want) << "read error, stop at " << stopat;
    EXPECT_EQ(want.end.err, stopat == 0 || stopat > n - 1 ? EIO : 0) << stopat;

    fa = tmpwith(longfile);
    fb = tmpwith(longfile);
    ASSERT_TRUE(fa && fb);
    got = piped(rdimport_lines, fa, stopat);
    want = inline_read(rdimport_lines, fb, stopat);
    std::fclose(fa);
    std::fclose(fb);
    EXPECT_EQ(got, want) << "line too long, stop at " << stopat;
  }
  failing a{ctfile(n)};
  std::FILE* f = a.open();
  result got = piped(rdimport_lines, f);
  std::fclose(f);
  EXPECT_EQ(got.labels.size(), n);
  EXPECT_EQ(got.end.err, EIO);
}

// A read error or a line too long in the middle of an NA or LOG-EQF
// label, after its last line the reader looks at, or between labels, and
// a sink that refuses a label before, at or after it: the labels taken
// and the failure told are those of a reading in line.
TEST(pipe, a_failure_inside_a_label_of_many_lines_is_told_as_in_line) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::size_t n = 1500;  // a few batches
  const std::string toolong(line_cap + 1, 'x');
  const std::string na = nafile(n), eqf = eqffile(n);
  struct failcase {
    const char* what;
    impparse parse;
    std::string bytes;  // the bytes before the failure
    std::string after;  // the bytes after a line too long
  };
  const std::vector<failcase> cases = {
      {"NA, in line 2", rdna_lines, na + "K1AA 1-Jan\r\nx", "\r\n3\r\n4\r\n0900 7 CW 59\r\n"},
      {"NA, in line 5", rdna_lines, na + "K1AA 1-Jan\r\n2\r\n3\r\n4\r\n0900 7 CW 59", "\r\n6\r\n"},
      {"NA, in line 7", rdna_lines, na + "K1AA 1-Jan\r\n2\r\n3\r\n4\r\n0900 7 CW 59\r\n6\r\n", "\r\n"},
      {"NA, in line 1 of the next", rdna_lines, na, "\r\n2\r\n3\r\n4\r\n5\r\n"},
      {"LOG-EQF, in line 3", rdeqf_lines, eqf + "QSO\r\nK1AA MODE:CW MHz:7\r\n", "\r\nq4\r\n"},
      {"LOG-EQF, between labels", rdeqf_lines, eqf, "\r\n" + eqffile(2)},
  };
  for (const auto& c : cases) {
    for (std::size_t stopat : {std::size_t{0}, std::size_t{1}, n, n + 1, n + 2}) {
      failing a{c.bytes}, b{c.bytes};
      std::FILE* fa = a.open();
      std::FILE* fb = b.open();
      ASSERT_TRUE(fa && fb);
      result got = piped(c.parse, fa, stopat), want = inline_read(c.parse, fb, stopat);
      std::fclose(fa);
      std::fclose(fb);
      EXPECT_EQ(got, want) << c.what << ", read error, stop at " << stopat;
      if (stopat == 0) {
        EXPECT_EQ(want.end.err, EIO) << c.what;
      }

      const std::string longfile = c.bytes + toolong + c.after;
      fa = tmpwith(longfile);
      fb = tmpwith(longfile);
      ASSERT_TRUE(fa && fb);
      got = piped(c.parse, fa, stopat);
      want = inline_read(c.parse, fb, stopat);
      std::fclose(fa);
      std::fclose(fb);
      EXPECT_EQ(got, want) << c.what << ", line too long, stop at " << stopat;
      if (stopat == 0) {
        EXPECT_NE(want.end.longline, 0) << c.what;
      }
    }
  }
}

// A sink that refuses a label early ends the reading there: the reader
// reads no further than the batches ahead of it, and its thread has ended
// when the labels stop.
TEST(pipe, a_stop_of_the_sink_ends_the_reading) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
  const std::vector<readcase> cases = {
      {"CT", rdimport_lines, ctfile(100000)},
      {"NA", rdna_lines, nafile(100000)},
  };
  for (const auto& c : cases) {
    std::FILE* f = tmpwith(c.bytes);
    ASSERT_NE(f, nullptr);
    result got = piped(c.parse, f, 1000);
    long readto = std::ftell(f);
    std::fclose(f);
    EXPECT_EQ(got.labels.size(), 999u) << c.what;
    EXPECT_EQ(got.end.err, 0) << c.what;
    EXPECT_LT(readto, static_cast<long>(c.bytes.size() / 4)) << c.what;
  }
}

namespace {

// The memory the process holds now, in bytes; read without taking any.
long resident() {
  char text[128] = "";
  int fd = open("/proc/self/statm", O_RDONLY);
  if (fd >= 0) {
    ssize_t n = read(fd, text, sizeof text - 1);
    text[n > 0 ? n : 0] = 0;
    close(fd);
  }
  char* after = nullptr;
  std::strtol(text, &after, 10);
  return std::strtol(after, nullptr, 10) * sysconf(_SC_PAGESIZE);
}

// Tells the memory held when it takes its last label.
class memsink : public impsink {
 public:
  bool put(const implabel&) override {
    held = resident();
    return true;
  }
  long held = 0;
};

}  // namespace

// A small import takes memory for its few labels, not for a full ring.
// A run over a file without labels first makes what the first thread
// makes once (its allocator's arena); its ring is kept, so that the
// measured run's ring is new memory.  Beside that run's labels there is
// only what its thread keeps, much more under a sanitizer.
TEST(pipe, a_small_import_takes_little_memory) {
  if (thread_budget() == 0) GTEST_SKIP() << onecpu;
#if defined(__SANITIZE_ADDRESS__)
  constexpr long thread_own = 256 << 10;
#else
  constexpr long thread_own = 64 << 10;
#endif
  const std::vector<readcase> cases = {
      {"CT", rdimport_lines, ctfile(10)},
      {"NA", rdna_lines, nafile(10)},
  };
  for (const auto& c : cases) {
    std::FILE* none = tmpwith("no labels\r\n");
    std::FILE* few = tmpwith(c.bytes);
    ASSERT_TRUE(none && few);
    keepsink nothing;
    labelpipe first, pipe;
    ASSERT_TRUE(first.start(c.parse, none));
    first.drain(nothing);
    long before = resident();
    memsink out;
    ASSERT_TRUE(pipe.start(c.parse, few));
    pipe.drain(out);
    std::fclose(none);
    std::fclose(few);
    const long ring = labelpipe::batches * labelpipe::batch_labels * static_cast<long>(sizeof(implabel));
    EXPECT_LT(out.held - before, thread_own + ring / 2) << c.what;
  }
}
