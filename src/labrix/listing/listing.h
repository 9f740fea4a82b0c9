// The list of calls: every label in the order the labels come out, under
// the heading of its bureau with the bureau's figures; the operator finds
// a call as it is typed, opens a label to change it, and removes labels.
// Every key costs a few pages of rows, whatever the number of calls.
#pragma once

#include "labrix/chain/chain.h"

// The rows of the list on the screen: rows 3 to 22.
inline constexpr int list_top = 3;
inline constexpr int list_rows = 20;
// The row that names the keys, with the find field.
inline constexpr int list_keyrow = 24;
// The find field: its column on the key row and its width (a call).
inline constexpr int find_col = 8;
inline constexpr int find_len = 11;

// Runs the list screen until ESC; returns 0.
int listcalls();

// Opens the label of a stored record in a window, to change it: ESC or N
// leaves it as it was; Y at "Store this label? (Y/N)" stores it, a
// changed call looked up and sorted anew as a typed entry is, the change
// journalled and counted as not saved.  True when the label changed.
bool editlabel(qsl* rec);
// Asks "Remove the label of CALL? (Y/N)" (default N); Y takes the record
// out of the chain, journalled and counted as not saved, and gives it
// back.  True when it was removed.
bool removelabel(qsl* rec);
