/*
 * Stores the screens' shared, writable colours.
 */
#include "toolkit/colours.h"

// Constant-initialised, so ready before any dynamic initialiser runs.
clr sclr = colour_set;
