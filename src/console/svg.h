// The 80x25 screen as an SVG picture: every cell's background and its
// character in code page 437, in the sixteen PC colours, for the manual
// and for anyone who wants to see a screen without a terminal.
#pragma once

#include <string>

#include "console/console.h"

// Cell size of the picture in pixels.
inline constexpr int svg_cellw = 10;
inline constexpr int svg_cellh = 20;

// How a picture is drawn.
struct svg_opts {
  bool cursor = false;  // draw the hardware cursor (unless hidden)
  std::string title;    // the picture's <title>, for readers and viewers
};

// The colour of a PC colour number 0-15 as "#RRGGBB".
const char* svg_colour(int pc);

// The SVG picture of a screen.
std::string svg_screen(const screen& s, const svg_opts& opts = {});
// The SVG picture of the console's screen as it stands.
std::string con_svg(const svg_opts& opts = {});
