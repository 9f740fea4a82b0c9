// A short window for menu items whose operation is still being built.
#pragma once

void notyet(const char* what);
