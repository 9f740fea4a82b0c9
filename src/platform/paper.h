// The paper size of the locale (LC_PAPER, as the program's locale set it).
#pragma once

// True when the locale's paper is US Letter (216 x 279 mm); A4 and every
// other paper give false.
bool letterpaper();
