// Code page 437, the character set of the PC text screen: what each byte
// of a screen cell looks like on a terminal, and which byte a typed
// character stands for.
#pragma once

#include <string>

// The Unicode character that shows a byte on a UTF-8 terminal: the PC's
// glyphs for 1 to 31 and 127 as well, and a blank for 0.
char32_t cp437_glyph(unsigned char c);

// A plain-ASCII stand-in for a byte, for terminals that are not UTF-8:
// letters without their accents, '+', '-', '|' for the frame pieces.
char cp437_ascii(unsigned char c);

// The byte a character stands for: ASCII as it is, the letters and signs
// of 128 to 255 by the table; -1 for a character the code page lacks.
int cp437_byte(char32_t u);

// Does a locale character set name (nl_langinfo(CODESET)) mean UTF-8.
bool cp437_utf8(const char* codeset);

// Appends the UTF-8 bytes of a character of the Basic Multilingual Plane
// (every glyph of the code page is one).
void put_utf8(std::string& out, char32_t u);

// What to show for a byte: its glyph on a UTF-8 terminal, else its ASCII
// stand-in.
char32_t cp437_show(unsigned char c, bool utf8);
