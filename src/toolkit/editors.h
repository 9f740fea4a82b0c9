// One-line editors.  The caller puts the cursor at the start of the field
// with its contents on screen; typing replaces them, and rstr changes only
// when the edit ends normally with something typed.
#pragma once

// Field editor of the entry form, letters in upper case.  Returns 1 ENTER,
// TAB or Right; 2 Down; 3 Shift-TAB or Left with nothing typed; 4 Up; 27 ESC.
int ggline(char* rstr, int maxlen);
// Data file name editor; returns the count typed (0: rstr unchanged).
int gline(char* rstr, int maxlen);
// File name editor that ESC cancels; returns the count typed, or -27.
int escline(char* rstr, int maxlen);
