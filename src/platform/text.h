// Letter case of 8-bit text: only the ASCII letters a to z have an upper
// case; every other byte stays as it is, whatever the locale.
#pragma once

#include <string_view>

// A character code in upper case; codes other than a to z stay as they are.
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
// A character in upper case.
constexpr char upper(char c) { return static_cast<char>(upper(static_cast<int>(c))); }

// True when a and b differ at most in the case of ASCII letters.
bool same_but_case(std::string_view a, std::string_view b);
