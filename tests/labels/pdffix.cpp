/*
 * Reads a written PDF back through the poppler command line tools, so tests can compare its pages
 * and words with what was laid out. One pass takes page count and size from pdfinfo, and a second
 * takes each word's box and text from pdftotext. The sheet's geometry then turns a box into a
 * label slot, and words are joined per page and slot.
 */
#include "pdffix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "support/harness.h"

namespace {

// Everything a shell command writes on its standard output.
std::string output(const std::string& cmd) {
  std::string out;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The text of pdftotext's HTML with its entities back as characters.
std::string unescaped(std::string s) {
  static const std::pair<const char*, const char*> ents[] = {
      {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&amp;", "&"}};
  // The ampersand goes last, so "&amp;lt;" ends as the text "&lt;" and not as "<".
  for (auto [from, to] : ents)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

}  // namespace

pdfread readpdf(const std::string& path) {
  pdfread r;
  std::string info = output("pdfinfo '" + path + "' 2>&1");
  std::smatch m;
  if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) r.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    r.pw = std::stod(m[1]);
    r.ph = std::stod(m[2]);
  }
  std::string html = output("pdftotext -bbox '" + path + "' - 2>&1");
  std::regex tag(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (std::sregex_iterator i(html.begin(), html.end(), tag), end; i != end; ++i) {
    const std::smatch& w = *i;
    // A page tag matches without filling the groups, so an empty xMin marks a new page; words
    // therefore carry page numbers from 1.
    if (w[1].length() == 0) {
      ++page;
      continue;
    }
    r.words.push_back({page, std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), std::stod(w[4]), unescaped(w[5])});
  }
  return r;
}

std::string pdftext(const std::string& path) { return output("pdftotext -layout '" + path + "' - 2>&1"); }

int slotof(const sheet& s, const pdfword& w) {
  // The whole box must lie inside the label: a word across an edge gives -1, which bylabel keeps
  // as a key of its own.
  for (int slot = 0; slot < s.per(); ++slot) {
    point c = labelcorner(s, slot);
    if (w.x0 >= c.x && w.x1 <= c.x + s.lw && w.y0 >= c.y && w.y1 <= c.y + s.lh) return slot;
  }
  return -1;
}

std::map<std::pair<int, int>, std::string> bylabel(const sheet& s, std::vector<pdfword> words) {
  std::stable_sort(words.begin(), words.end(), [](const pdfword& a, const pdfword& b) {
    // Tops within 0.5 of each other, such as 100.0 and 100.3, count as one line, read left to
    // right.
    if (a.y0 + 0.5 < b.y0 || b.y0 + 0.5 < a.y0) return a.y0 < b.y0;
    return a.x0 < b.x0;
  });
  std::map<std::pair<int, int>, std::string> out;
  for (const pdfword& w : words) {
    std::string& all = out[{w.page, slotof(s, w)}];
    all += (all.empty() ? "" : " ") + w.text;
  }
  return out;
}

std::vector<sheet> shippedsheets() {
  std::FILE* f = std::fopen(LBX_SOURCE_DIR "/data/SHEETS.LST", "r");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  sheettable t = readsheets(f);
  std::fclose(f);
  EXPECT_EQ(t.badline, 0) << t.why;
  return t.sheets;
}
