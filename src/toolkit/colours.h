// The colour set of the screens: normal text and background, entry and
// question windows, inverse (status) windows and file-name fields.
#pragma once

struct clr {
  int tx, bk, et, eb, ib, it;
};

// The colour set of this run.
extern clr sclr;

inline constexpr clr colour_set{15, 1, 15, 4, 7, 0};
inline constexpr clr mono_set{15, 0, 0, 15, 7, 0};
