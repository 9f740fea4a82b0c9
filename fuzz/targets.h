// The entry functions of the fuzzers: each runs one input through a reader
// of outside input the way the program runs it, on the headless console,
// with the chain and the prefix table made afresh.  The fuzzers and the
// replay test share them.
//
// A fatal exit that the program defines for bad input (the bureau list
// error screen, errexit) and a key asked for beyond the short script are
// legitimate outcomes; a broken chain or prefix table aborts, so that the
// fuzzer reports it like a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// How a run ended.
enum fuzz_outcome : int {
  fz_done = 0,  // the reader returned
  fz_exit = 1,  // the program ended through its fatal exit
  fz_keys = 2,  // the reader asked for more keys than the script held
};

// BUREAU.LST through maketbl.
int fuzz_bureau(const std::uint8_t* data, std::size_t size);
// A data file through ckftype and rddat (start-up and import), and the
// same bytes as a journal left by an earlier run (journal_open).
int fuzz_datafile(const std::uint8_t* data, std::size_t size);
// A "Confirming" label file through rdimport, as CT's and as LABRIX's own.
int fuzz_rdimport(const std::uint8_t* data, std::size_t size);
// An NA label file through rdna.
int fuzz_rdna(const std::uint8_t* data, std::size_t size);
// A LOG-EQF label file through rdeqf.
int fuzz_rdeqf(const std::uint8_t* data, std::size_t size);
// A comma-delimited file through generic1.
int fuzz_generic1(const std::uint8_t* data, std::size_t size);
// A line-delimited file through generic2.
int fuzz_generic2(const std::uint8_t* data, std::size_t size);
// An ADIF file through the reader (its figures, its labels, a second
// reading against the first's labels) and through rdadif, all QSOs and
// the queued ones.
int fuzz_adif(const std::uint8_t* data, std::size_t size);
// A history of QSOs sent (as it stands, and after its header) through
// history_read, then a QSO added with history_add and found again.
int fuzz_history(const std::uint8_t* data, std::size_t size);
// SHEETS.LST, the sheet table of the PDF label sheets, through readsheets.
int fuzz_sheets(const std::uint8_t* data, std::size_t size);

// A reader's name (its folder under fuzz/corpus and fuzz/repro) and entry.
struct fuzz_target {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};
extern const fuzz_target fuzz_targets[];
extern const std::size_t fuzz_ntargets;

// The entry of the named reader, or nullptr.
const fuzz_target* fuzz_find(std::string_view name);
