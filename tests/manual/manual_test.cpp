// The manual and its pictures: every picture it shows is there, and every
// picture is an SVG file that a viewer can read.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

const std::string docs = std::string(LBX_SOURCE_DIR) + "/docs";

// The picture names of the manual's image links ![...](screens/NAME.svg).
std::vector<std::string> linkedpictures(const std::string& text) {
  std::vector<std::string> names;
  std::regex link(R"(!\[[^\]]*\]\(screens/([^)\s]+)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

// Skips a name of a tag or attribute from i; false when there is none.
bool skipname(const std::string& s, std::size_t& i) {
  std::size_t start = i;
  while (i < s.size() &&
         (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == ':' || s[i] == '-' || s[i] == '_' || s[i] == '.'))
    ++i;
  return i > start;
}

// Is the entity reference at i (just after '&') one XML knows.
bool goodentity(const std::string& s, std::size_t i) {
  static const std::regex ent(R"(^(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9A-Fa-f]+);)");
  return std::regex_search(s.substr(i, 12), ent);
}

// Checks the character data and attribute values between i and end: no
// '<', and every '&' an entity.
std::string checktext(const std::string& s, std::size_t i, std::size_t end) {
  for (; i < end; ++i) {
    if (s[i] == '<') return "stray '<'";
    if (s[i] == '&' && !goodentity(s, i + 1)) return "bad entity at " + std::to_string(i);
  }
  return "";
}

// Reads the attributes of a tag up to its '>' or '/>'; i ends past them.
std::string attributes(const std::string& s, std::size_t& i, bool& selfclosing) {
  for (;;) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) return "unclosed tag";
    if (s.compare(i, 2, "/>") == 0) {
      selfclosing = true;
      i += 2;
      return "";
    }
    if (s[i] == '>') {
      ++i;
      return "";
    }
    if (!skipname(s, i) || i >= s.size() || s[i] != '=') return "bad attribute at " + std::to_string(i);
    ++i;
    if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return "unquoted attribute";
    std::size_t close = s.find(s[i], i + 1);
    if (close == std::string::npos) return "unclosed attribute";
    if (std::string e = checktext(s, i + 1, close); !e.empty()) return e;
    i = close + 1;
  }
}

// Empty when s is well-formed XML with one root element named svg, else
// what is wrong.  (Enough XML for what a picture holds: a declaration,
// comments, elements, attributes, text and entities.)
std::string wellformed(const std::string& s) {
  if (s.rfind("<svg", 0) != 0 && s.rfind("<?xml", 0) != 0) return "does not begin with <svg or <?xml";
  std::vector<std::string> open;
  bool rooted = false;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t lt = s.find('<', i);
    std::size_t end = lt == std::string::npos ? s.size() : lt;
    if (std::string e = checktext(s, i, end); !e.empty()) return e;
    if (open.empty() && s.find_first_not_of(" \t\r\n", i) < end) return "text outside the root";
    if (lt == std::string::npos) break;
    i = lt + 1;
    if (s.compare(i, 3, "!--") == 0 || s[i] == '?') {
      std::size_t close = s.find(s[i] == '?' ? "?>" : "-->", i);
      if (close == std::string::npos) return "unclosed comment or declaration";
      i = close + 2;
      continue;
    }
    bool closing = s[i] == '/';
    if (closing) ++i;
    std::size_t start = i;
    if (!skipname(s, i)) return "bad tag at " + std::to_string(lt);
    std::string name = s.substr(start, i - start);
    if (closing) {
      if (open.empty() || open.back() != name) return "unbalanced </" + name + ">";
      open.pop_back();
      i = s.find('>', i);
      if (i == std::string::npos) return "unclosed end tag";
      ++i;
      continue;
    }
    if (open.empty()) {
      if (rooted) return "two root elements";
      if (name != "svg") return "root is not svg";
      rooted = true;
    }
    bool selfclosing = false;
    if (std::string e = attributes(s, i, selfclosing); !e.empty()) return e;
    if (!selfclosing) open.push_back(name);
  }
  if (!rooted) return "no root element";
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  return "";
}

TEST(manual, checks_well_formedness) {
  EXPECT_EQ(wellformed("<svg a=\"1\"><g><text>x &lt; y</text></g><rect/></svg>\n"), "");
  EXPECT_EQ(wellformed("<?xml version=\"1.0\"?>\n<svg><!-- c --></svg>"), "");
  for (const char* bad : {"<svg><g></svg>", "<svg>a < b</svg>", "<svg>&nbsp;</svg>", "<svg a=1/>", "<html/>",
                          "<svg/><svg/>", "<svg><text></g></svg>", "<svg"})
    EXPECT_NE(wellformed(bad), "") << bad;
}

TEST(manual, every_picture_the_manual_shows_exists) {
  std::string manual = read_file(docs + "/MANUAL.md");
  ASSERT_FALSE(manual.empty()) << "no docs/MANUAL.md";
  std::vector<std::string> names = linkedpictures(manual);
  EXPECT_GE(names.size(), 17u) << "the manual shows too few screens";
  for (const std::string& name : names)
    EXPECT_TRUE(fs::is_regular_file(docs + "/screens/" + name)) << "missing picture " << name;
}

TEST(manual, every_picture_is_a_well_formed_svg) {
  int count = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(docs + "/screens")) {
    if (!e.is_regular_file()) continue;
    ++count;
    EXPECT_EQ(e.path().extension(), ".svg") << e.path();
    EXPECT_EQ(wellformed(read_file(e.path().string())), "") << e.path();
  }
  EXPECT_GT(count, 0);
}

}  // namespace
