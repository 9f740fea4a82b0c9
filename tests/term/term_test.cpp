// The terminal back end's tables: code page 437, PC colours and keys, and
// the screen as plain text after the program ends.
#include <gtest/gtest.h>

// Checks the translations between the PC's screen and keyboard and the terminal's by calling them
// directly, without starting curses. Some tests run through a table of inputs with expected
// results; others sweep a whole range for a rule, such as no two bytes sharing a glyph. The last
// tests build a screen in memory with blank_screen and put, and compare the text screen_plain
// makes of it. The macro must stand before curses.h, which reads it to decide whether to declare
// the wide character functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <set>
#include <string>

#include "console/cp437.h"
#include "console/pcattr.h"
#include "console/pckeys.h"
#include "console/term/keymap.h"
#include "console/term/terminal.h"

namespace {

// One byte of the code page, its Unicode glyph, and the plain character shown where the terminal
// has no UTF-8.
struct glyph_case {
  unsigned char byte;
  char32_t glyph;
  char ascii;
};

TEST(cp437, glyphs_and_ascii_stand_ins) {
  const glyph_case cases[] = {
      {0x00, U' ', ' '},   {'A', U'A', 'A'},    {'~', U'~', '~'},    {0x01, 0x263A, 'o'}, {0x1A, 0x2192, '>'},
      {0x7F, 0x2302, '^'}, {0x81, 0x00FC, 'u'}, {0x9A, 0x00DC, 'U'}, {0xA5, 0x00D1, 'N'}, {0xB0, 0x2591, '#'},
      {0xB3, 0x2502, '|'}, {0xBA, 0x2551, '|'}, {0xBB, 0x2557, '+'}, {0xC4, 0x2500, '-'}, {0xC9, 0x2554, '+'},
      {0xCD, 0x2550, '='}, {0xDB, 0x2588, '#'}, {0xE1, 0x00DF, 'B'}, {0xE6, 0x00B5, 'u'}, {0xF8, 0x00B0, 'o'},
      {0xFF, 0x00A0, ' '},
  };
  for (const glyph_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437_glyph(c.byte), c.glyph);
    EXPECT_EQ(cp437_ascii(c.byte), c.ascii);
    EXPECT_EQ(cp437_show(c.byte, true), c.glyph);
    EXPECT_EQ(cp437_show(c.byte, false), static_cast<char32_t>(c.ascii));
  }
}

TEST(cp437, every_byte_shows_as_one_printable_character) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a blank, the glyph byte 32 already has.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    char32_t g = cp437_glyph(static_cast<unsigned char>(b));
    // Both control ranges are refused, 0x00 to 0x1f and 0x7f to 0x9f. The no-break space of byte
    // 0xff, 0xa0, is just outside.
    EXPECT_FALSE(g < 0x20 || (g >= 0x7f && g < 0xa0)) << "a control code";
    EXPECT_TRUE(seen.insert(g).second) << "two bytes share a glyph";
    char a = cp437_ascii(static_cast<unsigned char>(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7f);
  }
}

TEST(cp437, typed_characters_back_to_bytes) {
  // The way back starts at 32 because the glyphs of the control codes give no byte. The result is
  // an int, so -1 for "none" stays apart from byte 255.
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;  // the house glyph is never typed
    EXPECT_EQ(cp437_byte(cp437_glyph(static_cast<unsigned char>(b))), b);
  }
  EXPECT_EQ(cp437_byte(0x20AC), -1);  // the euro sign is not in the code page
  EXPECT_EQ(cp437_byte(0x263A), -1);  // nor are the glyphs of the control codes
  EXPECT_EQ(cp437_byte(0x00E9), 0x82);
}

// The argument is a codeset name: letter case and the hyphen make no difference, and an empty or
// null name counts as not UTF-8. ANSI_X3.4-1968 is what glibc calls the codeset of the C locale.
TEST(cp437, utf8_chooser) {
  EXPECT_TRUE(cp437_utf8("UTF-8"));
  EXPECT_TRUE(cp437_utf8("utf8"));
  EXPECT_FALSE(cp437_utf8("ANSI_X3.4-1968"));
  EXPECT_FALSE(cp437_utf8("ISO-8859-1"));
  EXPECT_FALSE(cp437_utf8(""));
  EXPECT_FALSE(cp437_utf8(nullptr));
}

// The PC has blue in bit 0 and red in bit 2, curses the other way round, so these two bits change
// places while green and the bright bit stay. PC 1 (blue) becomes 4, and PC 12 (bright red)
// becomes 9.
TEST(pcattr, pc_colours_as_curses_colours) {
  const int to[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(pc_curses(pc), to[pc]) << pc;
    EXPECT_EQ(pc_curses(pc + 8), to[pc] + 8) << pc + 8;
  }
}

// The first three fields go into pcattr, the rest is what must come out. own_colours stands for
// pair 0, the terminal's default colours.
struct look_case {
  int attr, colours, pairs;
  int fg, bg;
  bool bold, blink, reverse, own_colours;
};

TEST(pcattr, looks) {
  // An attribute holds blink in bit 7, the background in bits 4 to 6 and the foreground in the low
  // four. 0xc6 is thus blinking, background 4 (red), foreground 6 (brown, curses yellow). For
  // 0x4e, sixteen foregrounds on eight backgrounds would need 128 pairs; with only 64, foreground
  // 14 becomes yellow, 14 - 8 = 6, with bold for the lost bright bit.
  const look_case cases[] = {
      // white on blue: a bright colour of its own, or bold where there are 8
      {0x1f, 256, 65536, COLOR_WHITE + 8, COLOR_BLUE, false, false, false, false},
      {0x1f, 8, 64, COLOR_WHITE, COLOR_BLUE, true, false, false, false},
      // 16 colours but too few pairs for them: bold again
      {0x4e, 16, 64, COLOR_YELLOW, COLOR_RED, true, false, false, false},
      // the start attribute is the terminal's own colours
      {0x07, 256, 65536, COLOR_WHITE, COLOR_BLACK, false, false, false, true},
      {0x07, 8, 64, COLOR_WHITE, COLOR_BLACK, false, false, false, true},
      {0x87, 8, 64, COLOR_WHITE, COLOR_BLACK, false, true, false, true},
      // blink, brown, black on light grey
      {0xc6, 8, 64, COLOR_YELLOW, COLOR_RED, false, true, false, false},
      {0x70, 256, 256, COLOR_BLACK, COLOR_WHITE, false, false, false, false},
      // no colours: light backgrounds and black on colour in reverse
      {0x70, 0, 0, COLOR_BLACK, COLOR_WHITE, false, false, true, true},
      {0x40, 0, 0, COLOR_BLACK, COLOR_RED, false, false, true, true},
      {0x1f, 0, 0, COLOR_WHITE, COLOR_BLUE, true, false, false, true},
      {0x07, 0, 0, COLOR_WHITE, COLOR_BLACK, false, false, false, true},
  };
  for (const look_case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attr << std::dec << " colours " << c.colours);
    pclook l = pcattr(c.attr, 0x07, c.colours, c.pairs);
    EXPECT_EQ(l.fg, c.fg);
    EXPECT_EQ(l.bg, c.bg);
    EXPECT_EQ(l.bold, c.bold);
    EXPECT_EQ(l.blink, c.blink);
    EXPECT_EQ(l.reverse, c.reverse);
    // Without colours each case expects pair 0, so bold, blink and reverse alone must carry the
    // look.
    EXPECT_EQ(l.pair == 0, c.own_colours);
  }
}

// Every foreground and background gets a pair of its own, within the pairs
// made, and the start attribute's colours get pair 0, whatever it is.
TEST(pcattr, one_pair_per_colour_combination) {
  for (bool sixteen : {false, true})
    for (int start : {0x07, 0x1f, 0x70, 0x0f, 0x8c}) {
      SCOPED_TRACE(testing::Message() << "sixteen " << sixteen << " start " << start);
      int fgs = sixteen ? 16 : 8;
      int limit = sixteen ? pc_pairs16 : pc_pairs8;
      std::set<int> seen;
      for (int fg = 0; fg < fgs; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
          int n = pc_pair(fg, bg, start, sixteen);
          EXPECT_TRUE(n >= 0 && n < limit) << n;
          // insert returns false for a number already given out, so two combinations sharing a
          // pair are caught here.
          EXPECT_TRUE(seen.insert(n).second) << fg << " on " << bg;
        }
      // The start attribute is cut to what the pairs can tell apart. 0x8c gives foreground 12 with
      // sixteen colours but 4 with eight, and background 0 in both, since the blink bit takes no
      // part.
      int sfg = sixteen ? start & 15 : start & 7;
      EXPECT_EQ(pc_pair(sfg, (start >> 4) & 7, start, sixteen), 0);
      int colours = sixteen ? 256 : 8;
      // 256 pairs have room for the 128 combinations of sixteen foregrounds; 64 is exactly enough
      // for eight.
      int pairs = sixteen ? 256 : 64;
      EXPECT_EQ(pcattr(start, start, colours, pairs).pair, 0);
    }
}

// fkey tells a curses KEY_ code from a typed character, as the two share numbers: 0x107 is
// KEY_BACKSPACE or the letter U+0107. In word, -1 means the key gives nothing.
struct key_case {
  int code;
  bool fkey;
  int word;
};

// A key word has the scan code in its high byte and the character code in its low one, so F1 is
// 0x3b00 and F10 0x4400, while F11 jumps to 0x8500. Backspace gives 8 whether it arrives as
// KEY_BACKSPACE, 127 or 8, but '\r' and '\n' stay apart as 13 and 10. Characters beyond ASCII go
// through the code page: U+00FC becomes 0x81.
TEST(keymap, terminal_keys_to_pc_key_words) {
  const key_case cases[] = {
      {KEY_UP, true, pckey::up},
      {KEY_DOWN, true, pckey::down},
      {KEY_LEFT, true, pckey::left},
      {KEY_RIGHT, true, pckey::right},
      {KEY_HOME, true, pckey::home},
      {KEY_END, true, pckey::end},
      {KEY_PPAGE, true, pckey::pgup},
      {KEY_NPAGE, true, pckey::pgdn},
      {KEY_IC, true, pckey::ins},
      {KEY_DC, true, pckey::del},
      {KEY_BTAB, true, pckey::btab},
      {KEY_F(1), true, 0x3b00},
      {KEY_F(2), true, 0x3c00},
      {KEY_F(10), true, 0x4400},
      {KEY_F(11), true, 0x8500},
      {KEY_SDC, true, pckey::del},
      {KEY_A1, true, pckey::home},
      {KEY_C3, true, pckey::pgdn},
      {KEY_FIND, true, pckey::home},
      {KEY_SELECT, true, pckey::end},
      {KEY_ENTER, true, 13},
      {'\r', false, 13},
      {'\n', false, 10},
      {KEY_BACKSPACE, true, 8},
      {127, false, 8},
      {8, false, 8},
      {27, false, 27},
      {'\t', false, 9},
      {2, false, 2},
      {3, false, 3},
      {19, false, 19},
      {26, false, 26},
      {0, false, 0x0300},
      {'a', false, 'a'},
      {'Q', false, 'Q'},
      {' ', false, ' '},
      {0x00FC, false, 0x81},
      {0x2554, false, 0xc9},
      {0x20AC, false, -1},
      {KEY_MOUSE, true, -1},
  };
  for (const key_case& c : cases) EXPECT_EQ(pc_keyword(c.code, c.fkey), c.word) << c.code << " " << c.fkey;
}

// A key word with no character code always carries a scan code, so the
// program never reads 0 and then 0.
TEST(keymap, no_key_gives_an_empty_word) {
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    int w = pc_keyword(code, true);
    EXPECT_TRUE(w == -1 || (w & 0xff) != 0 || (w >> 8) != 0) << code;
  }
  // A typed character must give one byte from 1 to 255 or -1; the NUL character's 0x0300 is the
  // one word with a scan code let through.
  for (int code = 0; code < 0x10000; ++code) {
    int w = pc_keyword(code, false);
    EXPECT_TRUE(w == -1 || (w > 0 && w < 256) || w == 0x0300) << code;
  }
}

// Alt keys carry no character code, so the low byte is 0, and x and X give the same word. The
// digits run from 0x78 for 1 up to 0x81 for 0, which comes after 9. fkey plays no part, since
// pc_altkey takes the code alone.
TEST(keymap, alt_keys) {
  const key_case cases[] = {
      {'x', false, 0x2d00}, {'X', false, 0x2d00}, {'q', false, 0x1000}, {'a', false, 0x1e00}, {'m', false, 0x3200},
      {'1', false, 0x7800}, {'0', false, 0x8100}, {'[', false, -1},     {' ', false, -1},     {27, false, -1},
  };
  for (const key_case& c : cases) EXPECT_EQ(pc_altkey(c.code), c.word) << c.code;
}

// The sequences taught to ncurses besides the terminal type's own: escape
// sequences, each once, each a key the program knows.
TEST(keymap, common_sequences) {
  std::set<std::string> seen;
  for (const keyseq& k : common_keys()) {
    std::string seq = k.seq;
    // The shortest sequence allowed is ESC, a bracket or O, and one more byte. Messages leave out
    // the ESC, which would act on the terminal that prints them.
    EXPECT_TRUE(seq.size() >= 3 && seq[0] == '\033' && (seq[1] == '[' || seq[1] == 'O')) << seq.substr(1);
    EXPECT_TRUE(seen.insert(seq).second) << seq.substr(1);
    EXPECT_GT(pc_keyword(k.key, true), 0) << seq.substr(1);
  }
  // The checks in the loop would all pass on an empty list, so a least size is asked for as well.
  EXPECT_GE(seen.size(), 40u);
}

screen blank_screen() {
  screen s{};
  // A cell is the attribute in the high byte and the character in the low one, here 0x0720.
  for (cell& c : s.cells) c = static_cast<cell>(0x07 << 8 | ' ');
  return s;
}

// Columns and rows count from 1: column 30 of row 8 is cell 7 * 80 + 29 = 589. Nothing stops at
// the row's end, so longer text would run on into the next row. The cast to unsigned char keeps a
// byte such as 0xc9 from being sign-extended over the attribute.
void put(screen& s, int col, int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    s.cells[(row - 1) * con_cols + col - 1 + static_cast<int>(i)] =
        static_cast<cell>(0x1f << 8 | static_cast<unsigned char>(text[i]));
}

TEST(screen_plain, rows_that_hold_text_without_trailing_blanks) {
  screen s = blank_screen();
  EXPECT_EQ(screen_plain(s, true), "");
  put(s, 30, 8, "BAD FILE");
  put(s, 32, 10, "EXITING PROGRAM!");
  s.cells[(10 - 1) * con_cols + 79] = static_cast<cell>(0x07 << 8);  // NUL shows as a blank
  // Rows above the first text are dropped, but the empty row 9 between the two texts stays as a
  // bare line end. Leading blanks are kept: text in column 30 has 29 before it.
  EXPECT_EQ(screen_plain(s, true), std::string(29, ' ') + "BAD FILE\n\n" + std::string(31, ' ') + "EXITING PROGRAM!\n");
}

TEST(screen_plain, code_page_437_in_utf8_or_ascii) {
  screen s = blank_screen();
  put(s, 1, 1, "\xc9\xcd\xbb \x81");
  put(s, 1, 25, "end");
  std::string utf8 = screen_plain(s, true);
  EXPECT_EQ(utf8.substr(0, utf8.find('\n')), "\u2554\u2550\u2557 \u00fc");
  std::string ascii = screen_plain(s, false);
  // Rows 2 to 24 are blank and give the 23 line ends in the middle.
  EXPECT_EQ(ascii, "+=+ u\n" + std::string(23, '\n') + "end\n");
}

}  // namespace
