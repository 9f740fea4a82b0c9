// The terminal back end: the 80x25 screen drawn with ncursesw at the top
// left of the terminal, keys read with keypad() on and handed over as PC
// key words.  Only this folder knows curses.
#pragma once

#include <string>

#include "console/console.h"

class terminal : public backend {
 public:
  terminal();            // takes the terminal over
  ~terminal() override;  // gives it back
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;

  int key(const screen& s) override;
  void show(const screen& s) override;
  void bell() override;
  [[noreturn]] void stop(const screen& s, int code) override;
  [[noreturn]] void signalled(int sig) override;

 private:
  void put(int row, int col, cell c);
  void make_pairs(int start);
  void place_cursor(const screen& s);
  void small_screen();
  void redraw(const screen& s);

  bool utf8 = false;
  bool sixteen = false;
  int colours = 0;
  int pairs = 0;
  int paired = -1;     // the start attribute the pairs were made for
  bool valid = false;  // drawn[] holds what the terminal shows
  int cursor = -1;     // cursor visibility last set
  cell drawn[con_rows * con_cols] = {};
  wchar_t glyphs[256] = {};  // what each byte is drawn as
};

// The screen as plain text for the normal terminal once the program has
// ended: the rows from the first to the last that hold text, trailing
// blanks cut, in UTF-8 or in the ASCII stand-ins.
std::string screen_plain(const screen& s, bool utf8);
