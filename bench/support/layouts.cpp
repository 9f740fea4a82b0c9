#include "support/layouts.h"

#include <cstdio>
#include <map>
#include <utility>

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
