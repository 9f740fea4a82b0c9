/*
 * Gives the import tests their prefix table and turns labels and bytes into strings they can
 * compare, with parsed building on show.
 */
#include "impfix.h"

namespace {

// DL, G and K have bureaus; ZS has none.
cpx imp_table[] = {{"DA", "DL"}, {"DL", "DL"}, {"G", "G"}, {"K", "K"}, {"W", "K"}, {"ZS", "^ZS"}};

// Entry i names bit 1 << i of a label's flaws, so the order must follow the flag bits: flaws of 17
// show as cut,short.
const char* const flawnames[fl_kinds] = {"cut", "missing", "unclosed", "ctrl", "short"};

}  // namespace

import_test::import_test() : table(imp_table) {}

std::string fixture(const std::string& name) { return read_file(std::string(LBX_FIXTURES) + "/import/" + name); }

std::string show(const implabel& lab) {
  std::string s = std::string(lab.call) + "|" + lab.q1 + "|" + lab.q2 + "|" + lab.q3 + "|" + lab.q4;
  std::string flaws;
  for (int i = 0; i < fl_kinds; ++i)
    if (lab.flaws & (1u << i)) flaws += (flaws.empty() ? "" : ",") + std::string(flawnames[i]);
  return flaws.empty() ? s : s + " [" + flaws + "]";
}

std::vector<std::string> parsed(impparse parse, std::string_view bytes) {
  std::vector<std::string> out;
  for (const implabel& lab : parse_bytes(parse, bytes)) out.push_back(show(lab));
  return out;
}

std::string relined(const std::string& bytes, const std::string& end) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // At the last byte compare sees one character only, so a final CR is copied, as is a lone CR
    // or LF elsewhere.
    if (bytes.compare(i, 2, "\r\n") == 0) {
      out += end;
      ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}
