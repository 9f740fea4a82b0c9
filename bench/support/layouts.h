// The files the benchmarks feed the program: label files of every import
// layout and the comma-delimited file GNU sort is given, each holding the
// records of a log in log order, written once into the scratch directory.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "labrix/chain/chain.h"

// The import layouts: CT and LABRIX "Confirming" label files, NA and
// LOG-EQF label files, comma- and line-delimited files.
enum layout { ct, own, na, eqf, comma, lined };

// The label of a record in a layout.
std::string labelof(layout l, const qsl& r);
// The file of n records in a layout.
const std::string& importfile(layout l, std::size_t n);
// The comma-delimited file of n records, the country key and the call
// first.
const std::string& csvfile(std::size_t n);
// The ADIF file of n QSOs, written the way a logging program exports it
// (a header, one record a line with the fields loggers keep, CR LF), each
// call worked one to five times, in log order; written once, with the
// labels it makes.
const std::pair<std::string, std::size_t>& adiffile(std::size_t n);
