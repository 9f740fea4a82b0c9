/*
 * Feeds queued key words to the program in order and turns process ends into exceptions; the free
 * functions read the cells from con_screen, not from a headless object.
 */
#include "console/headless.h"

int headless::key(const screen&) {
  if (script.empty()) throw keys_exhausted{};
  int word = script.front();
  script.pop_front();
  ++keys_read;
  return word;
}

void headless::stop(const screen&, int code) {
  last_exit = code;
  throw exit_event{code};
}

void headless::signalled(int sig) {
  last_exit = 128 + sig;
  throw exit_event{128 + sig};
}

void headless::type(std::string_view text) {
  // The cast keeps bytes above 127 positive: 0x84 is queued as 132, not -124.
  for (char c : text) script.push_back(static_cast<unsigned char>(c));
}

void headless::press(std::initializer_list<int> words) {
  for (int w : words) script.push_back(w);
}

char cell_char(int col, int row) {
  return static_cast<char>(con_screen().cells[(row - 1) * con_cols + (col - 1)] & 0xff);
}

int cell_attr(int col, int row) { return con_screen().cells[(row - 1) * con_cols + (col - 1)] >> 8; }

std::string screen_text(int col, int row, int len) {
  std::string s;
  // Stops at the right edge, so column 78 with len 5 gives three characters.
  for (int i = 0; i < len && col + i <= con_cols; ++i) s += cell_char(col + i, row);
  return s;
}

std::string screen_row(int row) { return screen_text(1, row, con_cols); }

std::string screen_dump() {
  std::string s;
  for (int row = 1; row <= con_rows; ++row) {
    s += screen_row(row);
    // No newline after the last row: 2024 characters in all.
    if (row < con_rows) s += '\n';
  }
  return s;
}
