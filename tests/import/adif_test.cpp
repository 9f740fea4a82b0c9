// The ADIF reader: the files loggers write, the labels made of their
// QSOs, the choice, the QSOs already on labels and the records refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "impfix.h"
#include "labrix/import/adif.h"
#include "labrix/import/import.h"
#include "toolkit/colours.h"

namespace {

// Keeps every label it is given; stops after limit labels.
class keepsink : public impsink {
 public:
  // Returning false is how a sink ends the import, and the label offered at that moment is not
  // kept. With limit 1 the first label is stored and the second call is turned down.
  bool put(const implabel& lab) override {
    if (labels.size() == limit) return false;
    labels.push_back(lab);
    return true;
  }
  std::vector<implabel> labels;
  // High enough that a test must lower it to see the reader stopped.
  std::size_t limit = 1000000;
};

// What one read of an ADIF text gave.
struct adifrun {
  // 0 after a read to the end, -1 when the sink stopped it.
  int rc = 0;
  std::vector<std::string> labels;  // shown as "call|q1|q2|q3|q4"
  std::vector<implabel> raw;
  // Filled by the reader through a reference. Its refused counts are indexed by the adifwhy
  // reasons.
  adiftally t;
};

// Runs the reader over text in memory, without the driver's screens. The labels are kept twice: as
// structs for tests that look at single lines, and as joined strings that compare a whole label at
// once. The bytes must live until the call returns, as bytesrc is built on a view of them.
adifrun readadif(std::string_view bytes, const adifopts& opt = {}) {
  adifrun run;
  bytesrc in(bytes);
  keepsink out;
  run.rc = rdadif_bytes(in, out, opt, run.t);
  run.raw = out.labels;
  for (const implabel& lab : out.labels) run.labels.push_back(show(lab));
  return run;
}

// The fixture is handed over as one string, so a test can join two files or append records to it.
std::string adiffile(const std::string& name) { return read_file(std::string(LBX_FIXTURES) + "/adif/" + name); }

// One record of the fields given as name, value pairs.
std::string record(std::initializer_list<std::pair<const char*, std::string>> fields) {
  // The length is taken from the value itself, so a record made here has correct lengths: CALL
  // with K1ABC becomes <CALL:5>K1ABC and a blank. The blank lies outside the counted data. Tests
  // of wrong lengths have to spell out their tags by hand.
  std::string s;
  for (const auto& [name, value] : fields)
    s += "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value + " ";
  return s + "<EOR>\n";
}

// A QSO of K1ABC on 20 m CW at a day of January 2024 and a time.
std::string qso(const char* call, int day, const char* time) {
  // Eight digits and the closing null: day 5 gives 20240105. The day must fit two digits, or
  // snprintf would cut the date.
  char date[9];
  std::snprintf(date, sizeof date, "202401%02d", day);
  return record(
      {{"CALL", call}, {"QSO_DATE", date}, {"TIME_ON", time}, {"BAND", "20M"}, {"MODE", "CW"}, {"RST_SENT", "599"}});
}

// The fourth line when there is neither a manager nor a comment. The other expected fourth lines
// start at 16 less half the text's length, rounded down: 13 blanks before the 7 characters of TNX
// QSO, 12 before the 9 of via W1MGR, 15 before TNX.
const std::string none16(16, ' ');

}  // namespace

// The styles loggers write, each with the labels it must give.
TEST(adif, logger_styles) {
  // Labels are expected sorted by call, not in file order. A single QSO stands in q2 and a second
  // one in q3, while the unused places hold one blank. The read figure counts records, not labels:
  // typed.adi puts two QSOs on one label, and cut.adi counts a record that is then refused.
  struct {
    const char* file;
    std::vector<std::string> labels;
    int read;
  } cases[] = {
      {"header.adi",
       {"DL2ABC| |6  JAN 24 0815Z 7MHz   2xFT8 -12| |" + none16, "K1ABC| |5  JAN 24 1234Z 14MHz  2xCW  599| |" + none16,
        "K1ABC| |12 FEB 24 2130Z 21MHz  2xSSB 59| |" + std::string(12, ' ') + "via W1MGR"},
       3},
      {"lower.adi",
       {"G4ABC| |31 DEC 23 2359Z 432MHz 2xFT4 +05| |" + none16, "W1AW| |1  JAN 24 0001Z 1296MHz 2xFM  59| |" + none16},
       2},
      {"typed.adi", {"ZS6ABC| |1  MAR 24 1000Z 28MHz  2xSSB 57|1  MAR 24 1005Z 3.5MHz 2xRTTY 599|" + none16}, 2},
      {"cut.adi", {"K1ABC| |5  JAN 24 1234Z 14MHz  2xCW  599| |" + none16}, 2},
  };
  // A wrong label count shows in the list comparison, and the tally is checked against the same
  // list, so the two can't drift apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    adifrun run = readadif(adiffile(c.file));
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(run.labels, c.labels);
    EXPECT_EQ(run.t.read, c.read);
    EXPECT_EQ(run.t.labels, static_cast<int>(c.labels.size()));
  }
  // This accounts for the second record of cut.adi, which was read but gave no label.
  EXPECT_EQ(readadif(adiffile("cut.adi")).t.refused[rf_eof], 1);
}

// The figures must add up: 10 records read are 2 on labels and 3 + 1 + 1 + 3 refused. The two good
// records carry no RST, so their lines end in the blanks after the mode.
TEST(adif, refused_records_and_bad_lengths) {
  adifrun run = readadif(adiffile("bad.adi"));
  EXPECT_EQ(run.labels, (std::vector<std::string>{"K1AA| |5  JAN 24 1234Z 14MHz  2xCW  | |" + none16,
                                                  "K1HH| |5  JAN 24 1234Z 14MHz  2xCW  | |" + none16}));
  EXPECT_EQ(run.t.read, 10);
  EXPECT_EQ(run.t.refused[rf_tag], 3);
  EXPECT_EQ(run.t.refused[rf_nocall], 1);
  EXPECT_EQ(run.t.refused[rf_longcall], 1);
  EXPECT_EQ(run.t.refused[rf_when], 3);
  EXPECT_EQ(run.t.refused[rf_eof], 0);
}

// Each bad length or tag costs its own record only, and nothing past the
// end of the bytes is read (the sanitizers watch the views).
TEST(adif, bad_lengths_cost_their_record) {
  // A sound record set before or after the broken one. Where it comes after, its label proves that
  // the reader finds its place again at the next record; where it comes before, that a broken end
  // does not take it along.
  std::string good = qso("K1ABC", 5, "1234");
  struct {
    std::string bytes;
    adifwhy why;
    int labels;
  } cases[] = {
      {good + "<CALL:5>K1X", rf_eof, 1},                       // data past the end
      {good + "<CALL:4>K1XY<QSO_DATE", rf_eof, 1},             // a tag cut by the end
      {good + "<CALL:4>K1XY<QSO_DATE:8>20240105", rf_eof, 1},  // no <EOR> at the end
      {"<CALL:-5>K1XY<EOR>" + good, rf_tag, 1},                // negative
      {"<CALL:70000>K1XY<EOR>" + good, rf_tag, 1},             // past every field's limit
      {"<CALL:300>K1XY<EOR>" + good, rf_tag, 1},               // past a used field's limit
      {"<COMMENT:70000>x<EOR>" + good, rf_tag, 1},             // an unused field too
      {"<CALL>K1XY<EOR>" + good, rf_nocall, 1},                // no length: passed over
      {"<CALL:4 K1XY<EOR>" + good, rf_tag, 1},                 // no >
      {"<:4>K1XY<EOR>" + good, rf_tag, 1},                     // no name
      {"<CALL:4:" + std::string(300, 'S') + ">K1XY<EOR>" + good, rf_tag, 1},
      {good + "<", rf_eof, 1},
  };
  // Two records read, one label and one refusal hold for every row, even for the lone < at the
  // end, which already counts as a record begun. The total of refusals is checked beside the
  // expected reason so that a record counted under two reasons would fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    adifrun run = readadif(c.bytes);
    EXPECT_EQ(run.t.labels, c.labels);
    EXPECT_EQ(run.t.read, 2);
    EXPECT_EQ(run.t.refused[c.why], 1);
    EXPECT_EQ(run.t.refusals(), 1);
  }
}

TEST(adif, header_application_fields_and_line_breaks) {
  // Text before the first tag, fields before <EOH>, unknown and typed
  // fields, an empty length, CR LF inside data, an <EOR> in a comment.
  std::string bytes =
      "Exported log <b>not a tag</b>\r\n<ADIF_VER:5>3.1.4<CALL:4>XX1X<EOH>\r\n"
      "<call:5:s>K1ABC\r\n<Qso_Date:8:d>20240105\r\n<time_on:4>1234<rst_sent:0>"
      "<APP_X_NOTE:7>a\r\n<EOR>\r\n<band:3>20M<mode:2>cw<eor>\r\n<APP_LOGGER_EOF>\r\n";
  // The seven bytes of APP_X_NOTE take in the a, the line break and <EOR, so the > left over is
  // plain text and the record goes on to the later <eor>. Taking that <EOR> for a real one would
  // lose band and mode and count a second record.
  adifrun run = readadif(bytes);
  // XX1X from the header must not appear. The RST of length 0 leaves its column blank instead of
  // costing the record.
  EXPECT_EQ(run.labels, (std::vector<std::string>{"K1ABC| |5  JAN 24 1234Z 14MHz  2xCW  | |" + none16}));
  EXPECT_EQ(run.t.read, 1);
  EXPECT_EQ(run.t.refusals(), 0);
}

// A label holds three QSOs, so seven of one call need three labels with 3, 3 and 1.
TEST(adif, grouping_by_call_in_time_order) {
  struct {
    int count;
    std::vector<int> perlabel;
  } cases[] = {{1, {1}}, {3, {3}}, {4, {3, 1}}, {7, {3, 3, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string bytes;
    // With the file in reverse, the expected order can come about only if the reader sorts by
    // time.
    for (int i = c.count; i >= 1; --i) bytes += qso("K1ABC", i, "1200");  // newest first
    adifrun run = readadif(bytes);
    ASSERT_EQ(run.raw.size(), c.perlabel.size());
    // Runs on across the labels: with seven QSOs the first label must hold days 1 to 3, the second
    // 4 to 6 and the third 7.
    int day = 1;
    for (std::size_t l = 0; l < run.raw.size(); ++l) {
      const implabel& lab = run.raw[l];
      // The places are filled in the order q2, q3, q1, which is why a label with one or two QSOs
      // has a blank q1.
      const char* place[3] = {lab.q2, lab.q3, lab.q1};  // the entry form's first, second, third
      for (int i = 0; i < 3; ++i) {
        if (i < c.perlabel[l])
          EXPECT_EQ(std::atoi(place[i]), day++);
        else
          EXPECT_STREQ(place[i], " ");
      }
    }
    // Counts QSOs, not labels: seven taken for three labels.
    EXPECT_EQ(run.t.taken, c.count);
  }
}

TEST(adif, qsl_via_and_comment_make_the_fourth_line) {
  std::string bytes =
      qso("K1ABC", 1, "1200") + qso("K1ABC", 2, "1200") +
      record({{"CALL", "K1ABC"},
              {"QSO_DATE", "20240103"},
              {"TIME_ON", "1200"},
              {"BAND", "20m"},
              {"MODE", "CW"},
              {"QSL_VIA", "via w1mgr"}}) +
      qso("DL1ABC", 4, "0900");
  adifopts opt;
  opt.comment = "TNX QSO";
  adifrun run = readadif(bytes, opt);
  ASSERT_EQ(run.raw.size(), 3u);
  EXPECT_STREQ(run.raw[0].call, "DL1ABC");
  EXPECT_EQ(std::string(run.raw[0].q4), std::string(13, ' ') + "TNX QSO");
  EXPECT_STREQ(run.raw[1].call, "K1ABC");
  EXPECT_EQ(std::string(run.raw[1].q4), std::string(13, ' ') + "TNX QSO");
  EXPECT_STREQ(run.raw[1].q1, " ");  // two QSOs: the third place stays blank
  EXPECT_STREQ(run.raw[2].call, "K1ABC");
  EXPECT_EQ(std::string(run.raw[2].q4), std::string(12, ' ') + "via W1MGR");
  EXPECT_EQ(std::string(run.raw[2].q2).substr(0, 3), "3  ");
}

// QSL_VIA taken apart into route words and one manager's call, with
// QSL_SENT_VIA: the fourth line it gives, and what is counted.
TEST(adif, qsl_via_route_words_and_managers) {
  struct {
    const char* via;
    const char* sentvia;
    const char* line;
    bool electronic, unclear;
  } cases[] = {
      {"BURO", "", "", false, false},
      {"bureau", "", "", false, false},
      {"[B]", "", "", false, false},
      {"W1ABC (buro)", "", "via W1ABC", false, false},
      {"via EA5XYZ", "", "via EA5XYZ", false, false},
      {"VIA: ea5xyz.", "", "via EA5XYZ", false, false},
      {"EA8/DL1ABC", "", "via EA8/DL1ABC", false, false},
      {"W1ABC, W1ABC", "", "via W1ABC", false, false},
      {"EA5XYZ direct", "", "via EA5XYZ direct", false, false},
      {"EA5XYZ", "D", "via EA5XYZ direct", false, false},
      {"DIRECT", "", "direct", false, false},
      {"D", "", "direct", false, false},
      {"direct only", "", "direct", false, false},
      {"NO BURO", "", "direct", false, false},
      {"No Bureau!", "", "direct", false, false},
      {"", "d", "direct", false, false},
      {"LOTW", "", "", false, false},
      {"E", "", "", false, false},
      {"OQRS", "", "", false, false},
      {"ClubLog", "", "", false, false},
      {"LOTW ONLY", "", "", true, false},
      {"eQSL only", "", "", true, false},
      {"", "E", "", true, false},
      {"", "B", "", false, false},
      {"QRZ.COM", "", "", false, true},
      {"see qrz", "", "", false, true},
      {"W1ABC K2XYZ", "", "", false, true},
      {"NO", "", "", false, true},
      {"ONLY", "", "", false, true},
      {"LOTW ONLY DIRECT", "", "", false, true},
      {"1234", "", "", false, true},
  };
  for (const auto& c : cases) {
    qslvia v = readvia(c.via, c.sentvia);
    EXPECT_EQ(vialine(v), c.line) << c.via << " " << c.sentvia;
    EXPECT_EQ(v.electronic, c.electronic) << c.via << " " << c.sentvia;
    EXPECT_EQ(v.unclear, c.unclear) << c.via << " " << c.sentvia;
  }
}

// Direct-only cards get "direct" on their fourth line; electronic-only
// ones are left out by the Q selection; both, and the values not
// understood, are counted.
TEST(adif, direct_and_electronic_only_cards) {
  auto rec = [](const char* call, int day, std::initializer_list<std::pair<const char*, std::string>> more) {
    std::string r = qso(call, day, "1200");
    r.resize(r.size() - 6);  // before its <EOR>
    for (const auto& [name, value] : more)
      r += "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value + " ";
    return r + "<EOR>\n";
  };
  std::string bytes = rec("K1ABC", 1, {{"QSL_SENT", "Q"}, {"QSL_VIA", "DIRECT"}}) +
                      rec("K2ABC", 2, {{"QSL_SENT", "Q"}, {"QSL_SENT_VIA", "E"}}) +
                      rec("K3ABC", 3, {{"QSL_SENT", "R"}, {"QSL_VIA", "LoTW only"}}) +
                      rec("K4ABC", 4, {{"QSL_SENT", "Q"}, {"QSL_VIA", "see QRZ.com"}}) +
                      rec("K5ABC", 5, {{"QSL_SENT", "N"}, {"QSL_VIA", "LOTW ONLY"}});
  adifopts opt;
  opt.queued = true;
  opt.comment = "TNX";
  adifrun run = readadif(bytes, opt);
  EXPECT_EQ(run.labels,
            (std::vector<std::string>{"K1ABC| |1  JAN 24 1200Z 14MHz  2xCW  599| |" + std::string(13, ' ') + "direct",
                                      "K4ABC| |4  JAN 24 1200Z 14MHz  2xCW  599| |" + std::string(15, ' ') + "TNX"}));
  EXPECT_EQ(run.t.skipped, 3);
  EXPECT_EQ(run.t.electronic, 2);  // K5ABC is not queued
  EXPECT_EQ(run.t.unclear, 1);
  adifrun all = readadif(bytes);
  EXPECT_EQ(all.t.taken, 5);
  EXPECT_EQ(all.t.electronic, 0);
}

TEST(adif, choice_by_qsl_sent) {
  std::string bytes;
  for (const char* sent : {"Q", "r", "N", "Y", "I", ""})
    bytes += record({{"CALL", "K1ABC"},
                     {"QSO_DATE", "20240101"},
                     {"TIME_ON", "1200"},
                     {"BAND", "20m"},
                     {"MODE", "CW"},
                     {"RST_SENT", sent},
                     {"QSL_SENT", sent}});
  adifopts opt;
  opt.queued = true;
  adifrun run = readadif(bytes, opt);
  EXPECT_EQ(run.t.taken, 2);
  EXPECT_EQ(run.t.skipped, 4);
  EXPECT_EQ(readadif(bytes).t.taken, 6);
}

TEST(adif, second_import_adds_nothing) {
  // header.adi holds K1ABC's QSO of 5 January at 1234 (and 5 seconds):
  // the same QSO twice more.
  std::string bytes =
      adiffile("header.adi") + qso("K1ABC", 5, "1234") + qso("K1ABC", 5, "1234") + qso("K1ABC", 9, "1234");
  // Both added copies of the 1234 QSO are found to be there already, though the header's own has
  // seconds: QSOs are compared by the line on the label, which shows hours and minutes.
  adifrun first = readadif(bytes);
  EXPECT_EQ(first.t.there, 2);
  // Built from the finished labels, as after an earlier import. All four lines go in because a QSO
  // may stand in any of the first three; ready() follows the last add and comes before any lookup.
  qsoindex seen;
  for (const implabel& lab : first.raw)
    for (const char* line : {lab.q1, lab.q2, lab.q3, lab.q4}) seen.add(lab.call, line);
  seen.ready();
  adifopts opt;
  // The options hold a pointer, so the index has to outlive the reads that use it.
  opt.seen = &seen;
  adifrun second = readadif(bytes, opt);
  EXPECT_TRUE(second.labels.empty());
  // Four were taken the first time, three from the header file and the one of day 9, and two were
  // there: now all six are.
  EXPECT_EQ(second.t.there, first.t.taken + first.t.there);
  // A QSO not yet on a label still comes in.
  adifrun third = readadif(bytes + qso("K1ABC", 10, "1234"), opt);
  // The new QSO gets a label of its own, although K1ABC's earlier labels have free places; labels
  // already made are not filled up.
  EXPECT_EQ(third.labels, (std::vector<std::string>{"K1ABC| |10 JAN 24 1234Z 14MHz  2xCW  599| |" + none16}));
}

TEST(adif, index_finds_call_and_line_exactly) {
  // The line ends in two blanks, as lines without an RST do.
  char call[12] = "K1ABC", line[36] = "5  JAN 24 1234Z 14MHz  2xCW  ";
  qsoindex seen;
  seen.add(call, line);
  seen.ready();
  EXPECT_TRUE(seen.has("K1ABC", "5  JAN 24 1234Z 14MHz  2xCW"));  // blanks at the end do not count
  // The beginning of a stored call is no match.
  EXPECT_FALSE(seen.has("K1AB", "5  JAN 24 1234Z 14MHz  2xCW"));
  // One blank fewer inside the line makes it another line; only those at the end are forgiven.
  EXPECT_FALSE(seen.has("K1ABC", "5  JAN 24 1234Z 14MHz 2xCW"));
}

TEST(adif, band_figures) {
  struct {
    const char* freq;
    const char* band;
    const char* fig;
  } cases[] = {
      {"1.836", "", "1.8"},      {"3.573", "", "3.5"},
      {"5.357", "", "5"},        {"7.0", "", "7"},
      {"10.136", "", "10"},      {"14.35", "", "14"},
      {"18.1", "", "18"},        {"21", "", "21"},
      {"24.915", "", "24"},      {"28.074", "", "28"},
      {"50.313", "", "50"},      {"70.2", "", "70"},
      {"144.174", "", "144"},    {"223.5", "", "222"},
      {"432.2", "", "432"},      {"1296.2", "", "1296"},
      {"10368.1", "", "10368"},  {"0.1375", "", "0.136"},
      {"", "20M", "14"},         {"", "70cm", "432"},
      {"", "2m", "144"},         {"14.074", "40m", "14"},
      {"27.555", "", "27"},      {"27.555", "10m", "28"},
      {"fourteen", "15M", "21"}, {"", "", ""},
      {"", "11m", "11m"},        {"", "2mm", "2mm"},
      {"14,074", "", ""},
      {"99999999", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(bandfig(c.freq, c.band), c.fig) << c.freq << "/" << c.band;
}

// A submode replaces the mode where it has a name of its own on the card, as FT4 and JS8 do under
// MFSK, while MFSK16 stays MFSK. An unknown mode comes back whole, NEWMODE with its seven letters;
// cutting it to the column happens later, when the line is made.
TEST(adif, mode_spellings) {
  struct {
    const char* mode;
    const char* submode;
    const char* card;
  } cases[] = {
      {"CW", "", "CW"},
      {"SSB", "USB", "SSB"},
      {"SSB", "", "SSB"},
      {"USB", "", "SSB"},
      {"FM", "", "FM"},
      {"AM", "", "AM"},
      {"RTTY", "ASCI", "RTTY"},
      {"FT8", "", "FT8"},
      {"MFSK", "FT4", "FT4"},
      {"MFSK", "JS8", "JS8"},
      {"MFSK", "MFSK16", "MFSK"},
      {"PSK", "PSK31", "PSK"},
      {"PSK", "BPSK63", "PSK"},
      {"PSK31", "", "PSK"},
      {"ft8", "", "FT8"},
      {"DIGITALVOICE", "DSTAR", "DSTR"},
      {"OLIVIA", "OLIVIA 8/250", "OLIV"},
      {"NEWMODE", "", "NEWMODE"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(modecard(c.mode, c.submode), c.card) << c.mode;
}

TEST(adif, values_cut_to_their_column) {
  std::string bytes = record({{"CALL", "K1ABC"},
                              {"QSO_DATE", "20240101"},
                              {"TIME_ON", "1200"},
                              {"FREQ", "120000"},
                              {"MODE", "NEWMODE"},
                              {"RST_SENT", "599+20"}});
  adifrun run = readadif(bytes);
  EXPECT_EQ(run.labels, (std::vector<std::string>{"K1ABC| |1  JAN 24 1200Z 12000MHz 2xNEW 599| |" + none16}));
  EXPECT_EQ(run.t.cut, 1);
}

// A date whose fields are in range but that no calendar has (31 FEB, 29
// FEB of a common year, the year 0) is refused under its own reason; a
// field out of its range is a wrong date, as before.
TEST(adif, impossible_dates_are_refused_under_their_own_reason) {
  struct {
    const char* date;
    int why;  // -1: taken
  } cases[] = {
      {"20240231", rf_impossible}, {"00000101", rf_impossible}, {"20230229", rf_impossible},
      {"20241131", rf_impossible}, {"19291231", rf_impossible}, {"20240229", -1},
      {"20000229", -1},            {"19000229", rf_impossible}, {"19300101", -1},
      {"20241231", -1},            {"20241305", rf_when},       {"20240100", rf_when},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    adifrun run = readadif(record({{"CALL", "K1ABC"},
                                   {"QSO_DATE", c.date},
                                   {"TIME_ON", "1200"},
                                   {"BAND", "20M"},
                                   {"MODE", "CW"}}));
    EXPECT_EQ(run.t.labels, c.why < 0 ? 1 : 0);
    if (c.why >= 0) {
      EXPECT_EQ(run.t.refused[c.why], 1);
    }
    EXPECT_EQ(run.t.refusals(), c.why < 0 ? 0 : 1);
  }
}

// A QSO without a band (no FREQ and no BAND, or a FREQ that is no
// frequency and no BAND) or without a mode is refused under its own
// reason; a BAND the table has no figure for stands on the line in ADIF's
// spelling (lower case), without "MHz", even where its text stands
// earlier in the line.
TEST(adif, band_and_mode_missing_or_without_a_figure) {
  struct {
    std::string freq, band, mode;
    const char* line;  // nullptr: refused
  } cases[] = {
      {"", "", "CW", nullptr},
      {"", "20M", "", nullptr},
      {"fourteen", "", "CW", nullptr},
      {"", "2190m", "CW", "1  JAN 24 1200Z 0.136MHz 2xCW  599"},
      {"", "2mm", "CW", "1  JAN 24 1200Z 2mm    2xCW  599"},
      {"", "SUBMM", "SSB", "1  JAN 24 1200Z submm    2xSSB 599"},
      {"", "11m", "AM", "1  JAN 24 1200Z 11m    2xAM  599"},
      {"", "4 1", "CW", "1  JAN 24 1200Z 4 1    2xCW  599"},  // its text in "24 1200Z" too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freq + "/" + c.band + "/" + c.mode);
    adifrun run = readadif(record({{"CALL", "K1ABC"},
                                   {"QSO_DATE", "20240101"},
                                   {"TIME_ON", "1200"},
                                   {"FREQ", c.freq},
                                   {"BAND", c.band},
                                   {"MODE", c.mode},
                                   {"RST_SENT", "599"}}));
    if (!c.line) {
      EXPECT_EQ(run.t.refused[rf_nobandmode], 1);
      EXPECT_EQ(run.t.labels, 0);
      continue;
    }
    ASSERT_EQ(run.raw.size(), 1u);
    EXPECT_STREQ(run.raw[0].q2, c.line);
    EXPECT_EQ(run.t.refusals(), 0);
  }
}

// No QSO line is wider than a label's 34 columns: a band figure of five
// digits with a mode of four has the mode cut, and the QSO is counted as
// cut.
TEST(adif, lines_are_never_wider_than_the_label) {
  struct {
    const char* freq;
    const char* mode;
    const char* line;
    int cut;
  } cases[] = {
      {"10368.1", "RTTY", "1  JAN 24 1200Z 10368MHz 2xRTT 599", 1},
      {"10368.1", "SSB", "1  JAN 24 1200Z 10368MHz 2xSSB 599", 0},
      {"1296.2", "RTTY", "1  JAN 24 1200Z 1296MHz 2xRTTY 599", 0},
      {"76032.1", "JT65", "1  JAN 24 1200Z 76032MHz 2xJT6 599", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freq);
    adifrun run = readadif(record({{"CALL", "K1ABC"},
                                   {"QSO_DATE", "20240101"},
                                   {"TIME_ON", "1200"},
                                   {"FREQ", c.freq},
                                   {"MODE", c.mode},
                                   {"RST_SENT", "599"}}));
    ASSERT_EQ(run.raw.size(), 1u);
    EXPECT_STREQ(run.raw[0].q2, c.line);
    EXPECT_LE(std::string(run.raw[0].q2).size(), 34u);
    EXPECT_EQ(run.t.cut, c.cut);
  }
}

// A byte order mark and blanks may stand before the opening tag, and case does not matter.
TEST(adif, adx_files_are_recognised) {
  EXPECT_TRUE(isadx("<?xml version=\"1.0\"?>\n<ADX>"));
  EXPECT_TRUE(isadx("\xEF\xBB\xBF  <?XML version"));
  EXPECT_TRUE(isadx("<ADX><HEADER>"));
  // Begins with the same <AD as an ADX root, so the whole name has to be compared.
  EXPECT_FALSE(isadx("<ADIF_VER:5>3.1.0<EOH>"));
  // With other text in front the check at the start says no. Such a file has to be caught while it
  // is being read.
  EXPECT_FALSE(isadx("ADIF export <?xml"));
  adifrun run = readadif(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><RECORDS><RECORD>"
      "<CALL>K1ABC</CALL></RECORD></RECORDS></ADX>");
  // The reader reports the ADX on its own, without a prior call of isadx, and counts no record for
  // the XML elements.
  EXPECT_TRUE(run.t.adx);
  EXPECT_TRUE(run.labels.empty());
  EXPECT_EQ(run.t.read, 0);
  EXPECT_TRUE(readadif("<ADX xmlns:xsi=\"x\"><HEADER>").t.adx);
}

// The nine QSOs would make four labels, two for each call. The second is turned down, so one is
// counted. All nine are read nevertheless, since sorting and grouping need the whole log before
// the first label can go out.
TEST(adif, a_stopping_sink_stops_the_reader) {
  std::string bytes;
  for (int d = 1; d <= 9; ++d) bytes += qso(d % 2 ? "K1ABC" : "DL1ABC", d, "1200");
  adifrun run;
  bytesrc in(bytes);
  keepsink out;
  out.limit = 1;
  EXPECT_EQ(rdadif_bytes(in, out, {}, run.t), -1);
  EXPECT_EQ(run.t.labels, 1);
  EXPECT_EQ(run.t.read, 9);
}

namespace {

// The figures of a tally as one text, to compare two.
std::string figures(const adiftally& t) {
  std::string s = std::to_string(t.read) + " " + std::to_string(t.labels) + " " + std::to_string(t.taken) + " " +
                  std::to_string(t.skipped) + " " + std::to_string(t.electronic) + " " + std::to_string(t.there) +
                  " " + std::to_string(t.unclear) + " " + std::to_string(t.cut) + (t.adx ? " adx" : "");
  for (int r : t.refused) s += " " + std::to_string(r);
  return s;
}

// Reads bytes from a file in pieces of piece bytes.
adifrun readpieces(const std::string& bytes, std::size_t piece, const adifopts& opt = {}) {
  adifrun run;
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  keepsink out;
  int err = -1;
  run.rc = rdadif_file(f, out, opt, run.t, err, piece);
  std::fclose(f);
  EXPECT_EQ(err, 0);
  for (const implabel& lab : out.labels) run.labels.push_back(show(lab));
  return run;
}

}  // namespace

// A file read in pieces on threads gives what it gives read in one: the
// same labels in the same order, the same figures, whatever the size of
// the pieces; also where an "<EOR>" stands in a field's data, the end of
// the file cuts a record short, managers come first in different pieces,
// or the file is ADX.
TEST(adif, a_file_read_in_pieces_reads_as_one) {
  std::string many;
  for (int i = 0; i < 300; ++i) {
    std::string call = "K" + std::to_string(i % 37) + "ABC";
    char date[9], time[5];
    std::snprintf(date, sizeof date, "2024%02d%02d", i % 12 + 1, i % 28 + 1);
    std::snprintf(time, sizeof time, "%02d%02d", i % 24, i % 60);
    many += record({{"CALL", call}, {"QSO_DATE", date}, {"TIME_ON", time}, {"BAND", i % 3 ? "20M" : "40M"},
                    {"MODE", "CW"}, {"QSL_VIA", i % 5 ? "" : "M" + std::to_string(i % 7)}, {"QSL_SENT", i % 2 ? "Q" : "N"}});
  }
  std::string eorindata = qso("K1ABC", 1, "1200") + "<COMMENT:11>x<EOR> <EOR>" + record({{"CALL", "G4XYZ"}}) +
                          "<NOTES:5><EOR>" + qso("DL1ABC", 2, "1300") + many.substr(0, 2000);
  std::vector<std::pair<std::string, std::string>> files = {
      {"many", "header text <ADIF_VER:5>3.1.4 <EOH>\n" + many},
      {"eor in data", eorindata},
      {"cut short", many.substr(0, many.size() - 17)},
      {"no header, lower case", qso("k1abc", 3, "0800") + "<eor>" + many.substr(0, 3000)},
      {"adx", "<?xml version=\"1.0\"?><ADX>" + many.substr(0, 500)},
      {"empty", ""},
  };
  for (const char* name : {"bad.adi", "cut.adi", "header.adi", "lower.adi", "typed.adi"})
    files.emplace_back(name, adiffile(name));
  for (const auto& [name, bytes] : files) {
    for (bool queued : {false, true}) {
      adifopts opt;
      opt.queued = queued;
      opt.comment = "TNX";
      adifrun one = readadif(bytes, opt);
      for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}, adif_piece}) {
        adifrun parts = readpieces(bytes, piece, opt);
        EXPECT_EQ(parts.rc, one.rc) << name << " " << piece;
        EXPECT_EQ(parts.labels, one.labels) << name << " " << piece;
        EXPECT_EQ(figures(parts.t), figures(one.t)) << name << " " << piece;
      }
    }
  }
}

// A file read through the buffer of a file source, its tags and data
// lying across the buffer's edges at every place, gives what the same
// bytes give read in one: the tags whole in the buffer are read there,
// the others a byte at a time, the same way.
TEST(adif, tags_across_the_edge_of_the_bytes_in_hand_read_as_in_one) {
  std::string many;
  for (int i = 0; many.size() < 200000; ++i) {
    std::string call = (i % 3 ? "K" : "dl") + std::to_string(i % 41) + "abc";
    char date[9], time[7];
    std::snprintf(date, sizeof date, "2023%02d%02d", i % 12 + 1, i % 28 + 1);
    std::snprintf(time, sizeof time, "%02d%02d%02d", i % 24, i % 60, i % 59);
    many += "<Call:" + std::to_string(call.size()) + ":S>" + call + "<qso_date:8:D>" + date + "<TIME_ON:6>" + time +
            "<STATION_CALLSIGN:6>DL0XYZ<APP_LOGGER_QSOID:" + std::to_string(std::to_string(i).size()) + ">" +
            std::to_string(i) + "<band:3>20m<MODE:3>SSB<rst_sent:2>59<QSL_VIA:" + (i % 7 ? "0>" : "6>DJ9ZZ ") +
            (i % 97 ? "" : "<NAME:2:S") + (i % 89 ? "" : "<:5>hello") + (i % 83 ? "" : "<FREQ:3000>") +
            (i % 5 ? "<EOR>\r\n" : "<eor>\n");
  }
  for (std::size_t shift = 0; shift < 24; ++shift) {
    std::string bytes = std::string(shift, ' ') + "<PROGRAMID:4>TEST<EOH>\r\n" + many;
    adifrun one = readadif(bytes);
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    bytesrc in(f);
    keepsink out;
    adifrun file;
    file.rc = rdadif_bytes(in, out, {}, file.t);
    std::fclose(f);
    for (const implabel& lab : out.labels) file.labels.push_back(show(lab));
    EXPECT_EQ(file.rc, one.rc) << shift;
    EXPECT_EQ(file.labels, one.labels) << shift;
    EXPECT_EQ(figures(file.t), figures(one.t)) << shift;
    EXPECT_GT(one.t.labels, 100) << shift;
    EXPECT_GT(one.t.refusals(), 0) << shift;
  }
}

// Field names are matched whole and in any case; a name with another
// letter, a byte past 127 in place of a letter, or more characters is
// another field.
TEST(adif, field_names_are_matched_whole_in_any_case) {
  auto calls = [](const std::string& name) {
    adifrun run = readadif("<" + name + ":5>K1ABC<QSO_DATE:8>20240105<TIME_ON:4>1234<BAND:3>20M<MODE:2>CW<EOR>");
    return run.t.refused[rf_nocall] == 0 && run.t.labels == 1;
  };
  for (const char* name : {"CALL", "call", "cAlL"}) EXPECT_TRUE(calls(name)) << name;
  for (const char* name : {"CALLS", "CAL", "C\xc1LL", "C\xe1ll", "CA\x0cL", "CALL_SIGN", "SUBCALL", "@ALL", "CALLCALLCALLCALL",
                           "CALLCALLCALLCALLX"})
    EXPECT_FALSE(calls(name)) << name;
  // The longest used name, and one a letter longer.
  adifrun via = readadif(qso("K1ABC", 1, "1200").substr(0, qso("K1ABC", 1, "1200").size() - 6) +
                         "<qsl_sent_via:1>D<EOR>");
  ASSERT_EQ(via.raw.size(), 1u);
  EXPECT_NE(std::string(via.raw[0].q4).find("direct"), std::string::npos);
}

// A log large enough to have its QSOs sorted and its labels made on
// threads gives the same labels whatever the order of its records, read
// in one or in pieces: the calls in order, no QSO lost or given twice.
TEST(adif, a_large_log_gives_the_same_labels_in_any_order) {
  constexpr int n = 70000;
  std::vector<std::string> recs;
  for (int i = 0; i < n; ++i) {
    char date[9], time[5];
    std::snprintf(date, sizeof date, "20%02d%02d%02d", 10 + i % 13, i % 12 + 1, i % 28 + 1);
    std::snprintf(time, sizeof time, "%02d%02d", i / 60 % 24, i % 60);
    recs.push_back(record({{"CALL", "K" + std::to_string(i % 9973) + "X"}, {"QSO_DATE", date}, {"TIME_ON", time},
                           {"BAND", i % 3 ? "20M" : "40M"}, {"MODE", "CW"}}));
  }
  std::string inorder, shuffled;
  for (const std::string& r : recs) inorder += r;
  std::mt19937 rng(32);
  std::shuffle(recs.begin(), recs.end(), rng);
  for (const std::string& r : recs) shuffled += r;
  adifrun one = readadif(inorder);
  EXPECT_EQ(one.t.taken + one.t.there, n);
  EXPECT_TRUE(std::is_sorted(one.raw.begin(), one.raw.end(),
                             [](const implabel& a, const implabel& b) { return std::strcmp(a.call, b.call) < 0; }));
  for (const adifrun& other : {readadif(shuffled), readpieces(shuffled, std::size_t{1} << 16)}) {
    EXPECT_EQ(other.labels, one.labels);
    EXPECT_EQ(figures(other.t), figures(one.t));
  }
}

// ---- Through the import driver ------------------------------------------

namespace {

// A row of the figures window: its text and count.
std::string figrow(const char* text, int count) {
  // The text fills 38 columns and the count is set to the right in 8. Leading blanks are taken off
  // to match a trimmed screen row, so the indented reasons lose their two blanks here as well.
  char row[64];
  std::snprintf(row, sizeof row, "%-38s%8d", text, count);
  std::string s(row);
  return s.substr(s.find_first_not_of(' '));
}

}  // namespace

TEST_F(import_test, adif_import_screens_and_figures) {
  write_file("LOG.ADI", adiffile("header.adi") + adiffile("bad.adi") + adiffile("impossible.adi"));
  keys.type("LOG.ADI\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(5), "Enter name of ADIF file (.adi).");
  EXPECT_EQ(trimmed(17), "A = all QSOs in the file");
  EXPECT_EQ(trimmed(18), "Q = only QSOs whose QSL is queued or requested");
  EXPECT_EQ(trimmed(20), "Which QSOs shall be imported? (A/Q):");
  EXPECT_EQ(cell_attr(13, 17), attr(sclr.et, sclr.eb));
  EXPECT_EQ(cell_attr(67, 20), attr(sclr.et, sclr.eb));

  keys.type("LOG.ADI\rX\r");
  keys.bells = 0;
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(keys.bells, 1);  // X
  EXPECT_EQ(trimmed(17), "Comment for the labels of this import:");
  EXPECT_EQ(trimmed(20), "<ENTER> for none");
  for (int col = 24; col < 56; ++col) ASSERT_EQ(cell_attr(col, 18), attr(sclr.it, sclr.ib)) << col;
  EXPECT_EQ(con_screen().curx, 24);
  EXPECT_EQ(con_screen().cury, 18);

  chain_reset();
  initchn();
  mksep();
  keys.type("LOG.ADI\rQtnx\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(3), "ADIF IMPORT");
  EXPECT_EQ(trimmed(5), figrow("QSOs read:", 15));
  EXPECT_EQ(trimmed(6), figrow("Labels made:", 2));
  EXPECT_EQ(trimmed(7), figrow("QSOs left out by the choice:", 3));
  EXPECT_EQ(trimmed(8), figrow("  electronic only:", 0));
  EXPECT_EQ(trimmed(9), figrow("QSOs already on a label:", 0));
  EXPECT_EQ(trimmed(10), figrow("QSOs already marked as sent:", 0));
  EXPECT_EQ(trimmed(11), figrow("QSOs refused:", 10));
  EXPECT_EQ(trimmed(12), figrow("  without a call:", 1));
  EXPECT_EQ(trimmed(13), figrow("  call longer than 11 characters:", 1));
  EXPECT_EQ(trimmed(14), figrow("  date or time missing or wrong:", 3));
  EXPECT_EQ(trimmed(15), figrow("  a date not in the calendar:", 1));
  EXPECT_EQ(trimmed(16), figrow("  no band or no mode:", 1));
  EXPECT_EQ(trimmed(17), figrow("  a broken tag or length:", 3));
  EXPECT_EQ(trimmed(18), figrow("  cut short by the end of the file:", 0));
  EXPECT_EQ(trimmed(19), figrow("QSOs with a value cut to its column:", 0));
  EXPECT_EQ(trimmed(20), figrow("QSL via not understood:", 0));
  EXPECT_EQ(trimmed(22), "Press any key to continue.");
  EXPECT_EQ(cell_attr(16, 3), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(65, 22), attr(sclr.it, sclr.ib));
  EXPECT_EQ(cell_attr(15, 3), attr(sclr.tx, sclr.bk));
  EXPECT_EQ(chaindump(), (std::vector<std::string>{
                             "K1ABC| |5  JAN 24 1234Z 14MHz  2xCW  599| |" + std::string(15, ' ') + "TNX|K",
                             "K1ABC| |12 FEB 24 2130Z 21MHz  2xSSB 59| |" + std::string(12, ' ') + "via W1MGR|K"}));
}

// A managed card lands under the manager's bureau, ordered by the manager
// (ZS6ABC via W1MGR before W3ABC), a direct one after the
// "NO BUREAU!" label; the figures count the electronic-only QSO and the
// QSL_VIA not understood, and ring the bell.
TEST_F(import_test, adif_routes_the_cards_and_counts_the_rest) {
  auto rec = [](const char* call, const char* sent, const char* via) {
    return record({{"CALL", call},
                   {"QSO_DATE", "20240105"},
                   {"TIME_ON", "1234"},
                   {"BAND", "20m"},
                   {"MODE", "CW"},
                   {"RST_SENT", "599"},
                   {"QSL_SENT", sent},
                   {"QSL_VIA", via}});
  };
  write_file("LOG.ADI", rec("ZS6ABC", "Q", "W1MGR (buro)") + rec("W1ABC", "Q", "NO BURO") +
                            rec("W2ABC", "Q", "LOTW ONLY") + rec("W3ABC", "Q", "W1MGR K1MGR"));
  keys.type("LOG.ADI\rQ\r");
  keys.bells = 0;
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(6), figrow("Labels made:", 3));
  EXPECT_EQ(trimmed(7), figrow("QSOs left out by the choice:", 1));
  EXPECT_EQ(trimmed(8), figrow("  electronic only:", 1));
  EXPECT_EQ(trimmed(20), figrow("QSL via not understood:", 1));
  EXPECT_EQ(keys.bells, 1);
  std::vector<std::string> order;
  for (const qsl* r = head->next; r != tail; r = r->next) order.push_back(std::string(r->call) + "|" + r->cty);
  EXPECT_EQ(order, (std::vector<std::string>{"ZS6ABC|K", "W3ABC|K", "NO BUREAU!|^", "W1ABC|^^^"}));
}

TEST_F(import_test, adif_import_twice_adds_nothing_the_second_time) {
  write_file("LOG.ADI", adiffile("header.adi"));
  storecall("DL2ABC", " ", "6  JAN 24 0815Z 7MHz   2xFT8 -12", " ", "typed");
  keys.type("LOG.ADI\r\r\r ");
  EXPECT_EQ(imprd(6), 0);
  std::vector<std::string> once = chaindump();
  EXPECT_EQ(once.size(), 3u);  // the typed DL2ABC and K1ABC's two labels
  keys.type("LOG.ADI\r\r\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(6), figrow("Labels made:", 0));
  EXPECT_EQ(trimmed(9), figrow("QSOs already on a label:", 3));
  EXPECT_EQ(chaindump(), once);
  EXPECT_EQ(keys.bells, 0);
}

TEST_F(import_test, adif_esc_at_any_step_imports_nothing) {
  write_file("LOG.ADI", adiffile("header.adi"));
  // ESC at the choice, in the empty comment and in a comment half typed. Each returns 0 like a
  // normal end, not the -1 of a failure.
  for (std::string typed : {"LOG.ADI\r\x1b", "LOG.ADI\rA\x1b", "LOG.ADI\rAtnx\x1b"}) {
    keys.type(typed);
    EXPECT_EQ(imprd(6), 0);
    EXPECT_EQ(totrec, 0);
    EXPECT_EQ(keys.left(), 0u);
  }
}

TEST_F(import_test, adif_adx_file_is_refused) {
  write_file("LOG.ADX", "<?xml version=\"1.0\"?>\r\n<ADX><HEADER></HEADER></ADX>\r\n");
  // The refusal comes straight after the name, before the operator is asked for a choice or a
  // comment.
  keys.type("LOG.ADX\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(5), "File is an ADX (XML) file!");
  EXPECT_EQ(trimmed(6), "Export the log as ADIF (.adi) and import that.");
  EXPECT_EQ(trimmed(7), "Press any key to continue.");
  keys.type("LOG.ADX\r ");
  EXPECT_EQ(imprd(6), -1);
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(import_test, adif_memory_exhaustion_keeps_the_labels_before) {
  std::string bytes;
  for (int d = 1; d <= 20; ++d) bytes += qso(("K" + std::to_string(d) + "AA").c_str(), d, "1200");
  write_file("LOG.ADI", bytes);
  std::size_t used = chain_memused();
  storecall("K1ONE");
  std::size_t per = chain_memused() - used;
  chain_memlimit(chain_memused() + 5 * per + 4096);  // room for five more
  keys.type("LOG.ADI\r\r\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(11), "Insufficient memory for this many calls!");
  EXPECT_EQ(totrec, 6);
  chain_reset();
  initchn();
  mksep();
  storecall("K1ONE");
  chain_memlimit(chain_memused() + 5 * per + 4096);
  keys.type("LOG.ADI\r\r\r ");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(5), figrow("QSOs read:", 20));
  EXPECT_EQ(trimmed(6), figrow("Labels made:", 5));
  EXPECT_EQ(totrec, 6);
}

TEST_F(import_test, adif_adx_found_while_reading_is_told) {
  // The line of text in front hides the XML from the check made at the file name, so the choice
  // and the comment are still asked for and the message comes from the reading itself.
  write_file("LOG.ADI", "Exported\r\n<?xml version=\"1.0\"?>\r\n<ADX></ADX>\r\n");
  keys.type("LOG.ADI\r\r\r");
  EXPECT_THROW(imprd(6), keys_exhausted);
  EXPECT_EQ(trimmed(11), "File is an ADX (XML) file!");
  EXPECT_EQ(trimmed(12), "Export the log as ADIF (.adi) and import that.");
  EXPECT_EQ(trimmed(13), "Press any key to continue.");
  EXPECT_EQ(totrec, 0);
}
