// The headless back end: keys come from a script, the screen is only kept
// in memory, bells are counted.  Tests read every cell through it.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"

// Thrown when the program asks for a key that the script does not hold.
struct keys_exhausted {};
// Thrown in place of ending the process.
struct exit_event {
  int code;
};

class headless : public backend {
 public:
  int key(const screen& s) override;
  void show(const screen& s) override {
    if (on_show) on_show(s);
  }
  void bell() override { ++bells; }
  [[noreturn]] void stop(const screen& s, int code) override;
  [[noreturn]] void signalled(int sig) override;

  // Appends keys: plain characters, or PC key words such as pckey::up.
  void type(std::string_view text);
  void press(std::initializer_list<int> words);
  std::size_t left() const { return script.size(); }

  // Called each time the screen is brought up to date (con_flush), with
  // the screen as the terminal would then show it.
  std::function<void(const screen&)> on_show;
  int bells = 0;
  int keys_read = 0;
  int last_exit = -1;
  std::deque<int> script;
};

// Reading the screen back, columns and rows from 1.
char cell_char(int col, int row);                    // the character of a cell
int cell_attr(int col, int row);                     // the attribute of a cell
std::string screen_row(int row);                     // 80 characters
std::string screen_text(int col, int row, int len);  // len characters from a cell on
std::string screen_dump();                           // 25 rows joined by '\n'
