/*
 * Translates between code page 437 bytes, Unicode characters and plain ASCII through fixed tables.
 * Bytes below 32 and from 128 up index a low or a high table, 127 is handled on its own, and the
 * remaining bytes stand for themselves. cp437_show picks the Unicode or the ASCII form for a
 * terminal, and put_utf8 encodes a character for output. The reverse lookup searches only the high
 * table.
 */
#include "console/cp437.h"

#include <strings.h>

namespace {

// Bytes 128 to 255 as the Unicode consortium maps code page 437
// (VENDORS/MICSFT/PC/CP437.TXT on unicode.org).
constexpr char32_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The mapping above gives 1 to 31 and 127 as control codes; on the PC
// screen they are glyphs, which these are.
constexpr char32_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char32_t house = 0x2302;  // 127

// ASCII stand-ins, in the same order as the tables above.
constexpr char low_ascii[] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char high_ascii[] =
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUcLYPf"  // 90
    "aiounNao?--?"
    "?!<>"               // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><||/~o..vn2# ";  // F0

static_assert(sizeof low_ascii == 33 && sizeof high_ascii == 129);

}  // namespace

char32_t cp437_glyph(unsigned char c) {
  if (c < 32) return low[c];
  if (c == 127) return house;
  if (c >= 128) return high[c - 128];
  return c;
}

char cp437_ascii(unsigned char c) {
  if (c < 32) return low_ascii[c];
  if (c == 127) return '^';
  if (c >= 128) return high_ascii[c - 128];
  return static_cast<char>(c);
}

// 0x00E9 is found at index 2 and gives 130. Control codes, 127 and the glyphs of the low table,
// such as 0x263A, give -1.
int cp437_byte(char32_t u) {
  if (u >= 32 && u < 127) return static_cast<int>(u);
  for (int i = 0; i < 128; ++i)
    if (high[i] == u) return 128 + i;
  return -1;
}

bool cp437_utf8(const char* codeset) {
  // A null name counts as not UTF-8, and letter case is ignored.
  return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

char32_t cp437_show(unsigned char c, bool utf8) {
  return utf8 ? cp437_glyph(c) : static_cast<char32_t>(cp437_ascii(c));
}

// Writes one to three bytes, so u must not exceed 0xFFFF: 0x00E9 becomes C3 A9, and 0x2502 becomes
// E2 94 82.
void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xc0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (u & 0x3f));
  }
}
