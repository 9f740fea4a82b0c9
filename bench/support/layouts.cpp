#include "support/layouts.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "labrix/output/comdel.h"
#include "labrix/output/labelwalk.h"
#include "support/benchkit.h"

namespace {

// A label file of LABRIX, as wtlabel writes it (the CT layout is the same).
std::string ctlabel(const qsl& r) { return labtext(&r, "\r\n", "\r\n"); }

// The QSO values of a record's first QSO line: date, time, band, mode,
// report, as a logging program keeps them.
struct qso {
  std::string date, time, freq, mode, rst;
};

// The values of a record's first QSO line (q2, as the entry form writes it).
qso qsoof(const qsl& r) {
  char day[3] = "", mon[4] = "", yr[3] = "", hhmm[6] = "", band[4] = "", mode[5] = "", rst[4] = "";
  std::sscanf(r.q2, "%2s %3s %2s %5[0-9]Z %3[0-9.] MHz 2x%4s %3s", day, mon, yr, hhmm, band, mode, rst);
  return {std::string(day) + "-" + mon + "-" + yr, hhmm, band, mode, rst};
}

// An NA label: eight lines, the call and date on the first, the time,
// band, mode and report on the fifth.
std::string nalabel(const qsl& r) {
  qso q = qsoof(r);
  return std::string(r.call) + "  " + q.date + "\r\n\r\nConfirming our QSO\r\nUTC  MHZ MODE RST\r\n" + q.time + " " +
         q.freq + " " + q.mode + " " + q.rst + "\r\n\r\nTNX ES 73\r\n\r\n";
}

// A LOG-EQF label: its "QSO" line, the call with MODE: and MHz:, DATE:,
// UTC: and RST:, a line, the fourth QSO line, an empty line.
std::string eqflabel(const qsl& r) {
  qso q = qsoof(r);
  return "To Radio " + std::string(r.call) + "  Confirming QSO\r\n" + r.call + " MODE:" + q.mode + " MHz:" + q.freq +
         "\r\nDATE:" + q.date + " UTC:" + q.time + " RST:" + q.rst + "\r\nPSE QSL TNX\r\n" + (r.q4[0] ? r.q4 : "73") +
         "\r\n\r\n";
}

// A line-delimited label: the call and the four QSO lines, an empty line.
std::string linedlabel(const qsl& r) {
  return std::string(r.call) + "\r\n" + r.q1 + "\r\n" + r.q2 + "\r\n" + r.q3 + "\r\n" + r.q4 + "\r\n\r\n";
}

}  // namespace

std::string labelof(layout l, const qsl& r) {
  switch (l) {
    case ct:
    case own: return ctlabel(r);
    case na: return nalabel(r);
    case eqf: return eqflabel(r);
    case comma: return comline(&r);
    case lined: return linedlabel(r);
  }
  return {};
}

const std::string& importfile(layout l, std::size_t n) {
  static std::map<std::pair<int, std::size_t>, std::string> made;
  auto key = std::make_pair(static_cast<int>(l), n);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string bytes = l == na ? "NA QSL LABELS\r\n" : "";
  for (const qsl& r : logrecs(n)) bytes += labelof(l, r);
  std::string path = scratch("IMPORT" + std::to_string(l) + "_" + std::to_string(n) + ".TXT");
  putfile(path, bytes);
  return made.emplace(key, path).first->second;
}

const std::string& csvfile(std::size_t n) {
  static std::map<std::size_t, std::string> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  std::string bytes;
  for (const qsl& r : logrecs(n)) {
    bytes += r.cty;
    bytes += ',';
    bytes += r.call;
    for (const char* q : {r.q1, r.q2, r.q3, r.q4}) {
      bytes += ",\"";
      bytes += q;
      bytes += '"';
    }
    bytes += "\r\n";
  }
  std::string path = scratch("LOG" + std::to_string(n) + ".CSV");
  putfile(path, bytes);
  return made.emplace(n, path).first->second;
}

namespace {

// A field as ADIF writes it.
std::string field(const char* name, const std::string& value) {
  return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// The band, frequency and mode of the i-th QSO.
struct bandmode {
  const char *band, *freq, *mode, *submode, *rst;
};
const bandmode mix[] = {
    {"20m", "14.025", "CW", "", "599"},    {"40m", "7.074", "FT8", "", "-12"},
    {"20m", "14.230", "SSB", "USB", "59"}, {"15m", "21.074", "FT8", "", "-05"},
    {"80m", "3.550", "CW", "", "579"},     {"10m", "28.480", "SSB", "USB", "57"},
    {"2m", "144.300", "SSB", "USB", "55"}, {"20m", "14.080", "MFSK", "FT4", "+02"},
};

// The record of one QSO: the call, a time in log order and the fields a
// logger keeps besides the ones the import uses.
std::string adifrecord(const std::string& call, std::size_t i) {
  std::size_t minute = i * 3;  // a QSO every three minutes
  std::size_t day = minute / 1440;
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%04zu%02zu%02zu", 2020 + day / 336 % 80, day / 28 % 12 + 1, day % 28 + 1);
  std::snprintf(time, sizeof time, "%02zu%02zu%02zu", minute / 60 % 24, minute % 60, i % 60);
  const bandmode& m = mix[i % (sizeof mix / sizeof mix[0])];
  std::string r = field("CALL", call) + field("QSO_DATE", date) + field("TIME_ON", time) + field("QSO_DATE_OFF", date) +
                  field("TIME_OFF", time) + field("BAND", m.band) + field("FREQ", m.freq) + field("MODE", m.mode);
  if (*m.submode) r += field("SUBMODE", m.submode);
  r += field("RST_SENT", m.rst) + field("RST_RCVD", "599") + field("QSL_SENT", i % 4 ? "N" : "Q") +
       field("QSL_RCVD", "N") + field("TX_PWR", "100") + field("GRIDSQUARE", "JO31") +
       field("STATION_CALLSIGN", "DL0XYZ") + field("APP_LOGGER_QSOID", std::to_string(i));
  return r + "<EOR>\r\n";
}

// The calls of a log of n QSOs in log order, the k-th call worked
// k % 5 + 1 times; labels gets the labels they make.
std::vector<std::string> logcalls(std::size_t n, std::size_t& labels) {
  const std::vector<std::string>& all = calls(n);
  std::vector<std::string> log;
  labels = 0;
  for (std::size_t k = 0; log.size() < n; ++k) {
    std::size_t times = std::min(k % 5 + 1, n - log.size());
    labels += (times + 2) / 3;
    log.insert(log.end(), times, all[k]);
  }
  std::mt19937 rng(17);
  std::shuffle(log.begin(), log.end(), rng);
  return log;
}

}  // namespace

const std::pair<std::string, std::size_t>& adiffile(std::size_t n) {
  static std::map<std::size_t, std::pair<std::string, std::size_t>> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  std::size_t labels = 0;
  std::vector<std::string> log = logcalls(n, labels);
  std::string bytes = "Log of DL0XYZ exported for LABRIX\r\n" + field("ADIF_VER", "3.1.4") +
                      field("PROGRAMID", "BENCHLOG") + "\r\n<EOH>\r\n";
  for (std::size_t i = 0; i < n; ++i) bytes += adifrecord(log[i], i);
  std::string path = scratch("LOG_" + std::to_string(n) + ".ADI");
  putfile(path, bytes);
  return made.emplace(n, std::make_pair(path, labels)).first->second;
}

