/*
 * Builds chains of calls for the label tests and checks the resulting output. addcall stores one
 * filled record, the chain builders call it repeatedly, and walkcalls reads the chain back in
 * label order. golden compares output bytes with a reference file.
 */
#include "labfix.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "labrix/output/labelwalk.h"

void labels_test::SetUp() {
  chain_fixture::SetUp();
  // The environment outlives a test, so a printer set by an earlier one would otherwise still
  // apply.
  unsetenv("LBXPRN");
  unsetenv("LBXPRN_TIMEOUT");
  unsetenv("LBXDRIVE_Q");
}

void addcall(const char* call, const char* cty, const char* q1, const char* q2, const char* q3, const char* q4) {
  qsl* r = newrec(4);
  // A failed assertion leaves only addcall; the caller goes on with a shorter chain.
  ASSERT_NE(r, nullptr);
  std::strcpy(r->call, call);
  std::strcpy(r->cty, cty);
  std::strcpy(r->q1, q1);
  std::strcpy(r->q2, q2);
  std::strcpy(r->q3, q3);
  std::strcpy(r->q4, q4);
  store(r);
}

void mixedchain() {
  addcall("XX9AA", "^^^", "14-MAR-24  0815  40M  CW   599");
  addcall("DL1ABC", "DL", "02-JAN-24  1200  20M  SSB  59");
  addcall("ZS6AA", "^ZS", "03-FEB-24  1915  15M  RTTY 599", "05-FEB-24  2000  10M  FT8  -10", "",
          "     Tnx for the new one!");
  addcall("G4XYZ", "G", "10-MAY-24  0900  80M  SSB  57", "", "", "He said \"73, GL\"");
  addcall("3A2MD", "3A", "01-APR-24  1111   6M  FM   59", "01-APR-24  1112   2M  FM   59",
          "01-APR-24  1113  70CM FM   59", "        Monaco calling");
}

void bureauchain(int n) {
  for (int i = 0; i < n; ++i) {
    std::string call = "DL" + std::to_string(100 + i);
    addcall(call.c_str(), "DL", "line one");
  }
}

std::vector<std::string> walkcalls() {
  std::vector<std::string> calls;
  // The separator is listed too, so mixedchain's five calls give six entries.
  for (qsl* r = labfirst("BAD FIRST"); labgives(r); r = labnext(r, "BAD NEXT")) calls.emplace_back(r->call);
  return calls;
}

void golden(const std::string& name, const std::string& bytes) {
  std::string ref = std::string(LBX_FIXTURES) + "/labels/" + name;
  if (!std::filesystem::exists(ref)) {
    write_file(ref, bytes);
    FAIL() << "no reference " << ref << "; written from this run, check it";
  }
  std::string want = read_file(ref);
  if (want != bytes) {
    write_file(ref + "-ACTUAL", bytes);
    FAIL() << name << " differs from its reference; see " << ref << "-ACTUAL";
  }
}

std::string alignlabel() {
  // Four line ends plus the last two line feeds advance six lines, as labtext's printer form does.
  std::string x(34, 'X');
  std::string side = "*                                *";
  return x + "\n\r" + side + "\n\r" + "*        ALIGNMENT LABEL         *\n\r" + side + "\n\r" + x + "\r\n\n";
}
