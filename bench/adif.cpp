// The ADIF import on a generated log of n QSOs, written the way a logging
// program exports it (a header, one record a line with the fields loggers
// keep, CR LF), each call worked one to five times, in log order: the
// whole import (reading, grouping, labels through the reader frame) against
// reading the same file line by line with fgets.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "labrix/import/readers.h"
#include "support/benchkit.h"

namespace {

// The number of QSOs of a run.
std::size_t argn(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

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

// The ADIF file of n QSOs, written once, with the labels it makes.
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

// Imports the file of n QSOs into a fresh chain as the menu does (all
// QSOs, no comment, a key for the figures), timing the import.
void import_adif(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  const auto& [file, labels] = adiffile(n);
  std::size_t peak = timedimport(state, "\r\r ", labels, 0, [&] { return rdadif(file.c_str()); });
  report(state, n, peak, "fgets_adif");
  // The chain holds labels, not QSOs: its memory is per label.
  state.counters["peak_B_per_rec"] = static_cast<double>(peak) / static_cast<double>(labels);
  state.counters["qsos_per_label"] = static_cast<double>(n) / static_cast<double>(labels);
  state.counters["file_B_per_qso"] = static_cast<double>(filesize(file)) / static_cast<double>(n);
  freshchain();
}

// The baseline: the same file read line by line with fgets.
void fgets_adif(benchmark::State& state) {
  bench_setup();
  std::size_t n = argn(state);
  const std::string& file = adiffile(n).first;
  for (auto _ : state) benchmark::DoNotOptimize(fgetslines(file));
  report(state, n, 0, nullptr);
}

}  // namespace

BENCHMARK(import_adif)->Apply(sizes);
BENCHMARK(fgets_adif)->Apply(sizes);
