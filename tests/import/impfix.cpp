#include "impfix.h"

#include <cstring>

#include "labrix/lookup.h"

namespace {

// DL, G and K have bureaus; ZS has none.
cpx imp_table[] = {{"DA", "DL"}, {"DL", "DL"}, {"G", "G"}, {"K", "K"}, {"W", "K"}, {"ZS", "^ZS"}};

const char* const flawnames[fl_kinds] = {"cut", "missing", "unclosed", "ctrl", "short"};

}  // namespace

import_test::import_test() : table(imp_table) {}

std::string fixture(const std::string& name) {
  return read_file(std::string(LBX_FIXTURES) + "/import/" + name);
}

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

std::vector<std::string> chaindump() {
  std::vector<std::string> v;
  for (const qsl* r = head->next; r != tail; r = r->next)
    if (r != sep)
      v.push_back(std::string(r->call) + "|" + r->q1 + "|" + r->q2 + "|" + r->q3 + "|" + r->q4 +
                  "|" + r->cty);
  return v;
}

void addcall(const char* call, const char* q1, const char* q2, const char* q3, const char* q4) {
  qsl* r = newrec(4);
  ASSERT_NE(r, nullptr);
  std::strcpy(r->call, call);
  std::strcpy(r->q1, q1);
  std::strcpy(r->q2, q2);
  std::strcpy(r->q3, q3);
  std::strcpy(r->q4, q4);
  std::strcpy(r->cty, findcty(call));
  store(r);
}

std::string trimmed(int row) {
  std::string s = screen_row(row);
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

int attr(int fg, int bg) { return (bg & 7) << 4 | (fg & 15); }
