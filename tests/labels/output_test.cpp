// The label walk and the bytes of the three outputs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "labfix.h"
#include "labrix/output/comdel.h"
#include "labrix/output/labels.h"
#include "labrix/output/labelwalk.h"
#include "toolkit/colours.h"
#include "toolkit/windows.h"

namespace {

// Runs wtlst with the name typed, and returns what the file holds.
std::string viawtlst(int format, const char* name) {
  headless* keys = static_cast<headless*>(con_backend());
  keys->type(name);
  keys->type("\r ");  // the name, and a key for the count of labels written
  EXPECT_EQ(wtlst(format), 0);
  EXPECT_EQ(keys->left(), 0u);
  return read_file(name);
}

// Runs wtprn with the keys typed, and returns what the printer got.
std::string viawtprn(const char* typed) {
  headless* keys = static_cast<headless*>(con_backend());
  keys->type(typed);
  wtprn();
  EXPECT_EQ(keys->left(), 0u);
  return read_file("LABRIX.PRN");
}

}  // namespace

TEST_F(labels_test, walk_gives_the_separator_only_before_calls_without_bureau) {
  struct chaincase {
    const char* what;
    std::function<void()> fill;
    std::vector<std::string> want;
  };
  const std::vector<chaincase> cases = {
      {"empty", [] {}, {}},
      {"mixed", mixedchain, {"3A2MD", "DL1ABC", "G4XYZ", "NO BUREAU!", "ZS6AA", "XX9AA"}},
      {"all with bureau",
       [] {
         addcall("G4XYZ", "G");
         addcall("DL1ABC", "DL");
       },
       {"DL1ABC", "G4XYZ"}},
      {"none with bureau",
       [] {
         addcall("XX9AA", "^^^");
         addcall("ZS6AA", "^ZS");
       },
       {"NO BUREAU!", "ZS6AA", "XX9AA"}},
  };
  for (const auto& c : cases) {
    chain_reset();
    initchn();
    mksep();
    c.fill();
    EXPECT_EQ(walkcalls(), c.want) << c.what;
  }
}

TEST_F(labels_test, mixed_chain_gives_the_reference_bytes_in_every_output) {
  mixedchain();
  golden("mixed.lbl", viawtlst(0, "MIXED.LBL"));
  golden("mixed.csv", viawtlst(1, "MIXED.CSV"));
  golden("mixed.prn", viawtprn("\r"));
}

TEST_F(labels_test, label_text_lines) {
  addcall("K1A", "K", "only the first line");
  EXPECT_EQ(labtext(head->next, "\r\n", "\r\n"),
            "Confirming QSO with:  K1A\r\nonly the first line\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(labtext(head->next, "\r\n", "\n"), "Confirming QSO with:  K1A\r\nonly the first line\r\n\r\n\r\n\r\n\n");
  EXPECT_EQ(comline(head->next), "\"K1A\",\"only the first line\",\"\",\"\",\"\"\r\n");
}

TEST_F(labels_test, empty_chain_gives_empty_files) {
  EXPECT_EQ(viawtlst(0, "EMPTY.LBL"), "");
  EXPECT_EQ(viawtlst(1, "EMPTY.CSV"), "");
  EXPECT_TRUE(std::filesystem::exists("EMPTY.LBL"));
  EXPECT_TRUE(std::filesystem::exists("EMPTY.CSV"));
}

TEST_F(labels_test, progress_shows_at_multiples_of_ten_only) {
  struct writer {
    const char* name;
    int (*fn)(std::FILE*);
  };
  for (writer w : {writer{"wtlabel", wtlabel}, writer{"wtcomdel", wtcomdel}}) {
    for (auto [n, shown] : {std::pair{9, ""}, {10, "Records saved: 10"}, {25, "Records saved: 20"}}) {
      chain_reset();
      initchn();
      mksep();
      bureauchain(n);
      define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
      open_w(0);
      std::FILE* fp = std::tmpfile();
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(w.fn(fp), 0);
      std::fclose(fp);
      // Column 17 of the window's line 3 is screen column 31, row 6.
      EXPECT_EQ(screen_text(31, 6, 17), std::string(shown) + std::string(17 - std::strlen(shown), ' '))
          << w.name << " with " << n;
      close_w(0);
    }
  }
}

TEST_F(labels_test, bad_markers_end_the_program_naming_the_writer) {
  struct output {
    const char* name;
    std::function<std::string()> run;  // the bytes written before the end
    const char* first;
    const char* later;
  };
  const std::vector<output> outputs = {
      {"label file", [] { return viawtlst(0, "OUT.LBL"); }, "POINTER ERROR IN ROUTINE WTLABEL",
       "POINTER ERROR IN WTLABEL"},
      {"comma file", [] { return viawtlst(1, "OUT.CSV"); }, "POINTER ERROR IN WTCOMDEL", "POINTER ERROR IN WTCOMDEL"},
      {"printer", [] { return viawtprn("\r"); }, "POINTER ERROR IN WTPRN", "POINTER ERROR IN WTPRN"},
  };
  addcall("DL1ABC", "DL", "one");
  addcall("G4XYZ", "G", "two");
  qsl* first = head->next;
  qsl* second = first->next;
  for (const auto& o : outputs) {
    for (int at = 0; at < 3; ++at) {
      std::string written;
      std::filesystem::remove("OUT.LBL");
      std::filesystem::remove("OUT.CSV");
      first->ck = at == 0 ? 99 : qsl_mark;
      second->ck = at == 1 ? 4321 : qsl_mark;
      qsl* link = first->next;
      if (at == 2) first->next = nullptr;  // a broken link ends it the same way
      int code = exit_code_of([&] { written = o.run(); });
      first->next = link;
      first->ck = second->ck = qsl_mark;
      const char* msg = at == 0 ? o.first : o.later;
      EXPECT_EQ(code, 255) << o.name << " " << at;
      EXPECT_EQ(screen_text((80 - static_cast<int>(std::strlen(msg))) / 2, 8, static_cast<int>(std::strlen(msg))), msg)
          << o.name << " " << at;
      keys.script.clear();
    }
  }
  // The label before a bad marker stays in the file.
  second->ck = 1;
  exit_code_of([] { viawtlst(0, "PART.LBL"); });
  second->ck = qsl_mark;
  EXPECT_EQ(read_file("PART.LBL"), "Confirming QSO with:  DL1ABC\r\none\r\n\r\n\r\n\r\n\r\n");
}

// The labels of the walk along the links, from head to tail.
std::string walklabels() {
  std::string labels;
  for (qsl* r = labfirst("BAD FIRST"); labgives(r); r = labnext(r, "BAD NEXT")) labels += labtext(r, "\r\n", "\r\n");
  return labels;
}

// A large chain, its index many leaves deep, gives the bytes of its walk
// with the records asked for ahead of it, the last count shown, and a bad
// marker far down the walk keeps every label before it in the file.
TEST_F(labels_test, large_chains_give_the_bytes_of_the_walk) {
  constexpr int n = 40000;
  for (int i = 0; i < n; ++i) {
    std::string call = (i % 3 ? "DL" : "ZS") + std::to_string(i);
    std::string q1(static_cast<std::size_t>(i % 36), static_cast<char>('A' + i % 26));
    addcall(call.c_str(), i % 3 ? "DL" : "^ZS", q1.c_str(), i % 2 ? "two" : "", "", i % 7 ? "" : "four");
  }
  std::string labels, lines;
  const qsl* bad = nullptr;
  int walked = 0;
  for (qsl* r = labfirst("BAD FIRST"); labgives(r); r = labnext(r, "BAD NEXT")) {
    labels += labtext(r, "\r\n", "\r\n");
    lines += comline(r);
    if (++walked == 30000) bad = r->next;
  }
  EXPECT_EQ(viawtlst(0, "BIG.LBL"), labels);
  EXPECT_EQ(viawtlst(1, "BIG.CSV"), lines);
  define_w(0, 15, 4, 65, 6, sclr.it, sclr.ib);
  open_w(0);
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(wtlabel(fp), 0);
  std::fclose(fp);
  EXPECT_EQ(screen_text(31, 6, 20), "Records saved: 40000");
  close_w(0);

  const_cast<qsl*>(bad)->ck = 1;
  EXPECT_EQ(exit_code_of([] { viawtlst(0, "PART.LBL"); }), 255);
  keys.script.clear();  // the key for a count that never came
  const_cast<qsl*>(bad)->ck = qsl_mark;
  std::string part = read_file("PART.LBL");
  std::size_t end = 0;
  for (int i = 0; i < 30000; ++i) end = labels.find("Confirming", end + 1);
  EXPECT_EQ(part, labels.substr(0, end));

  // A link that goes past a record the index lists is followed as the
  // walk follows it.
  qsl* skipped = const_cast<qsl*>(bad);
  qsl* before = skipped->last;
  before->next = skipped->next;
  EXPECT_EQ(viawtlst(0, "SKIP.LBL"), walklabels());
  EXPECT_LT(read_file("SKIP.LBL").size(), labels.size());
  before->next = skipped;
}
