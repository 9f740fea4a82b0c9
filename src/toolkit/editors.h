// One-line editors.  The caller puts the cursor at the start of the field
// with its contents on screen; typing replaces them, and rstr changes only
// when the edit ends normally with something typed.
#pragma once

#include "toolkit/keys.h"

// Field editor of the entry form, letters in upper case.  Returns mv_right
// for ENTER, TAB or Right; mv_down; mv_left for Shift-TAB, or Left with
// nothing typed; mv_up; mv_esc.
int ggline(char* rstr, int maxlen);
// Field editor for label lines: as ggline, letters kept as typed.
int ggtext(char* rstr, int maxlen);
// Data file name editor; returns the count typed (0: rstr unchanged).
int gline(char* rstr, int maxlen);
// File name editor that ESC cancels; returns the count typed, or
// escline_cancel.
int escline(char* rstr, int maxlen);
inline constexpr int escline_cancel = -pckey::esc;
