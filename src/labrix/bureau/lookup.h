// The country key of a call, from the prefix table.
#pragma once

#include <cstddef>

#include "labrix/bureau/bureau.h"

// The country key for a call: the DPX of the longest fitting prefix, or
// "^^^".  The caller copies it at once.
const char* findcty(const char* call);
// Copies the country key of call into a field of size bytes, cut to fit
// and ended by a NUL.
void putcty(char* cty, std::size_t size, const char* call);
// The same for a card routed to call, and "^^^" (no bureau) for one that
// goes direct only.
void putcty(char* cty, std::size_t size, const char* call, bool direct);
// The table entry whose prefix equals s1 exactly (the first of equal
// ones), or nullptr.
const cpx* pxcmp(const char* s1);
