// The loop back to the logbook: labels typed and imported from ADIF,
// marked as sent, the ADIF file read back by LABRIX's own import with
// every QSO line as it was, and the same log imported again adding
// nothing.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "impfix.h"
#include "labrix/chain/bandmode.h"
#include "labrix/chain/qsoline.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/entry/entry.h"
#include "labrix/import/adif.h"
#include "labrix/import/import.h"
#include "labrix/output/qslsent.h"
#include "platform/clock.h"

namespace {

// One ADIF field.
std::string field(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// A log of one QSO on every band of the table (CW) and one in every mode
// (on 20 m), the modes under their MODE with their SUBMODE where they are
// one, one QSO with a manager.
std::string everyband_everymode() {
  std::string log = "log\n<EOH>\n";
  int n = 0;
  auto qso = [&](const std::string& band, const std::string& mode, const std::string& sub, const std::string& via) {
    ++n;
    log += field("CALL", (band == "17M" && mode == "RTTY" ? "ZS" : "K") + std::to_string(n) + "AB") +
           field("QSO_DATE", "202403" + std::string(n % 28 < 9 ? "0" : "") + std::to_string(n % 28 + 1)) +
           field("TIME_ON", "1234") + field("BAND", band) + field("MODE", mode) +
           (sub.empty() ? "" : field("SUBMODE", sub)) + field("RST_SENT", "599") +
           (via.empty() ? "" : field("QSL_VIA", via)) + "<EOR>\n";
  };
  for (const bandrow& b : bandtable()) qso(std::string(b.name), "CW", "", "");
  for (const moderow& m : modetable())
    qso("20M", m.mode.empty() ? std::string(m.name) : std::string(m.mode), m.mode.empty() ? "" : std::string(m.name),
        "");
  qso("15M", "SSB", "", "W1MGR");
  qso("17M", "RTTY", "", "");  // no call of the table: no bureau
  return log;
}

// True when a label line is a QSO line.
bool isqso(const char* line) {
  qsoread q;
  return readqso(line, 2026, q);
}

// Every call and QSO line of the chain, sorted.
std::vector<std::string> chainlines() {
  std::vector<std::string> v;
  for (const qsl* r = head->next; r != tail; r = r->next) {
    if (r == sep) continue;
    for (const char* line : {r->q1, r->q2, r->q3, r->q4})
      if (isqso(line)) v.push_back(std::string(r->call) + "|" + line);
  }
  std::sort(v.begin(), v.end());
  return v;
}

void noremoval(bool) {}

class loop_test : public import_test {
 protected:
  void SetUp() override {
    import_test::SetUp();
    std::strcpy(datname, "QSL.DAT");
    std::tm t{};
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 30, t.tm_hour = 21;
    clock_fix(timegm(&t));
  }
  void TearDown() override {
    clock_fix(0);
    import_test::TearDown();
  }
  // Types a label with two QSOs and a comment into the entry form.
  void typelabel() {
    keys.type("DL1ABC\r5\rJAN\r24\r1234\r14\rCW\r599\r6\rJAN\r24\r0815\r7\rSSB\r59\r");
    keys.type(std::string(7, '\r') + "TNX FB QSO\r\r\x1b");
    enterq();
  }
  static void newchain() {
    chain_reset();
    initchn();
    mksep();
  }
  // Imports the ADIF file name (all QSOs, no comment); its figures.
  adiftally import(const char* name) {
    sentset sent;
    int err = 0;
    history_read("QSL.DAT.SNT", sent, err);
    adifopts opt;
    opt.sent = &sent;
    opt.thisyear = 2026;
    keys.type(std::string(name) + "\r\r\r ");
    EXPECT_EQ(imprd(6), 0);
    std::string bytes = read_file(name);
    bytesrc in(bytes);
    struct : impsink {
      bool put(const implabel&) override { return true; }
    } none;
    adiftally t;
    rdadif_bytes(in, none, opt, t);
    return t;
  }
};

}  // namespace

TEST_F(loop_test, marked_labels_come_back_as_they_were_and_the_log_again_adds_nothing) {
  write_file("LOG.ADI", everyband_everymode());
  typelabel();
  adiftally first = import("LOG.ADI");
  EXPECT_EQ(first.refusals(), 0);
  EXPECT_EQ(first.cut, 0);
  std::vector<std::string> lines = chainlines();
  keys.type("A\r \r");
  EXPECT_FALSE(marksent(noremoval));

  // Read back as the ADIF import reads it, without the history that
  // would leave every QSO out now.
  std::string bytes = read_file("QSLSENT.ADI");
  bytesrc in(bytes);
  struct : impsink {
    std::vector<std::string> lines, fourth;
    bool put(const implabel& lab) override {
      for (const char* line : {lab.q1, lab.q2, lab.q3, lab.q4})
        if (isqso(line)) lines.push_back(std::string(lab.call) + "|" + line);
      fourth.push_back(std::string(lab.call) + "|" + lab.q4);
      return true;
    }
  } back;
  adiftally t;
  EXPECT_EQ(rdadif_bytes(in, back, {}, t), 0);
  EXPECT_EQ(t.refusals(), 0);
  EXPECT_EQ(t.read, first.read + 2);
  std::sort(back.lines.begin(), back.lines.end());
  EXPECT_EQ(back.lines, lines);
  // The manager comes back; the card without a bureau went direct.
  std::sort(back.fourth.begin(), back.fourth.end());
  EXPECT_TRUE(std::binary_search(back.fourth.begin(), back.fourth.end(),
                                 "K" + std::to_string(first.read - 1) + "AB|" + std::string(12, ' ') + "via W1MGR"));
  EXPECT_TRUE(std::binary_search(back.fourth.begin(), back.fourth.end(),
                                 "ZS" + std::to_string(first.read) + "AB|" + std::string(13, ' ') + "direct"));

  newchain();
  adiftally log = import("LOG.ADI");
  EXPECT_EQ(log.labels, 0);
  EXPECT_EQ(log.sent, first.read);
  EXPECT_EQ(totrec, 0);
}
