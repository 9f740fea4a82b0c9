#include "labrix/quit.h"

#include "labrix/frame.h"

int quit() { lbx_exit(0); }
