// The message window: a few lines in a pop-up window, the bell, and a wait
// for any key.  A text too wide for the window (a system's reason, a
// printer command) goes on over further rows instead of being cut.
#pragma once

#include <string>
#include <vector>

// One row of a message window: its text, centred, or from column col of
// the window when col is above 0.  An empty text leaves its row blank.
struct msgrow {
  msgrow(const char* t, int c = 0) : text(t), col(c) {}
  msgrow(std::string t, int c = 0) : text(std::move(t)), col(c) {}
  std::string text;
  int col;
};

// The text with each control character shown as a caret and a letter
// (a line feed as ^J, ESC as ^[, DEL as ^?), so that a name holding one
// stays on its row and sends nothing to the terminal.
std::string visible(const std::string& text);

// Shows rows[i] on row i + 1 of slot n, which keeps its rectangle and
// colours as defined, control characters shown visibly; rings the bell
// when bell is set; waits for any key and closes the slot.  Each further
// row that a wide text needs makes the window one row taller, the rows
// below moving down with it; a window that would leave the screen moves
// up.  The slot is left as defined.
void message_w(int n, const std::vector<msgrow>& rows, bool bell = true);
// The error, warning and question box: slot 1 defined over the rectangle
// (screen columns l to r, rows u to d) in the entry colours, then shown as
// message_w shows it.
void alert_w(int l, int u, int r, int d, const std::vector<msgrow>& rows, bool bell = true);
// Tells that memory ran out for the calls being read (a load or an
// import); what was read before stays.
void nomemory();

// The pieces of text, each at most width characters, broken after the
// last blank that keeps a piece within width (the blank dropped), or at
// width where a piece has none.  An empty text gives no piece.
std::vector<std::string> wraptext(const std::string& text, int width);
