// Record images and the names of the files beside the data file.
#include "labrix/datafile/datafile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "labrix/chain/fixedtext.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Copies a text into the image field of its width: the text kept within
// width - 1 bytes, zeros behind it to the field's end.  Word by word under
// a mask, the last word overlapping the one before: no branch on the text
// (the save writes six fields of every record).
template <std::size_t width>
void puttext(unsigned char* img, const char (&text)[width]) {
  static_assert(width >= 8);
  std::size_t len = std::min(fieldlen(text), width - 1);
  for (std::size_t at = 0; at < width; at += 8) {
    std::size_t w = std::min(at, width - 8);
    std::uint64_t v;
    std::memcpy(&v, text + w, sizeof v);
    std::size_t keep = std::min<std::size_t>(len > w ? len - w : 0, 8);
    std::uint64_t low = keep == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * keep)) - 1;
    v &= std::endian::native == std::endian::little ? low : __builtin_bswap64(low);
    std::memcpy(img + w, &v, sizeof v);
  }
}

// The same for a field shorter than a word, byte by byte.
template <std::size_t width>
void putshort(unsigned char* img, const char (&text)[width]) {
  bool on = true;
  for (std::size_t i = 0; i < width; ++i) {
    on = on && i + 1 < width && text[i] != '\0';
    img[i] = on ? static_cast<unsigned char>(text[i]) : 0;
  }
}

// Copies an image field into a text, kept within the field's width.
template <std::size_t width>
void gettext(const unsigned char* img, std::size_t off, char (&text)[width]) {
  fieldcopy<width>(reinterpret_cast<unsigned char*>(text), img + off);
}

// Where the file-name part of a name starts: after the last "/", "\" or
// drive colon.
const char* filepart(const char* name) {
  const char* part = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') part = p + 1;
  return part;
}

// The name beside a file name: cut at the first "." of the name, or the
// whole name when that would leave it unchanged, with ext appended.
std::string sidetext(const std::string& name, const char* ext) {
  std::size_t keep = name.size();
  if (const char* dot = std::strchr(filepart(name.c_str()), '.')) keep = static_cast<std::size_t>(dot - name.c_str());
  std::string side = name.substr(0, keep) + ext;
  return same_but_case(side, name) ? name + ext : side;
}

}  // namespace

// The texts' image fields follow one another, each as wide as its field.
static_assert(img_q1 == img_call + sizeof(qsl::call) && img_q2 == img_q1 + sizeof(qsl::q1) &&
              img_q3 == img_q2 + sizeof(qsl::q2) && img_q4 == img_q3 + sizeof(qsl::q3) &&
              img_cty == img_q4 + sizeof(qsl::q4) && img_ck == img_cty + sizeof(qsl::cty));

void recimage(const qsl* rec, unsigned char* img) {
  puttext(img + img_call, rec->call);
  puttext(img + img_q1, rec->q1);
  puttext(img + img_q2, rec->q2);
  puttext(img + img_q3, rec->q3);
  puttext(img + img_q4, rec->q4);
  putshort(img + img_cty, rec->cty);
  auto ck = static_cast<unsigned short>(rec->ck);
  img[img_ck] = static_cast<unsigned char>(ck & 0xff);
  img[img_ck + 1] = static_cast<unsigned char>(ck >> 8);
  std::memset(img + img_last, 0, recsize - img_last);  // the link bytes
}

void imagerec(const unsigned char* img, qsl* rec) {
  gettext(img, img_call, rec->call);
  gettext(img, img_q1, rec->q1);
  gettext(img, img_q2, rec->q2);
  gettext(img, img_q3, rec->q3);
  gettext(img, img_q4, rec->q4);
  gettext(img, img_cty, rec->cty);
  rec->ck = imagemark(img);
}

short imagemark(const unsigned char* img) { return static_cast<short>(img[img_ck] | img[img_ck + 1] << 8); }

void sidename(const char* name, const char* ext, char* out) {
  std::size_t keep = std::strlen(name);
  if (const char* dot = std::strchr(filepart(name), '.')) keep = static_cast<std::size_t>(dot - name);
  if (keep > 80) keep = 80;
  std::snprintf(out, sidename_room, "%.*s%s", static_cast<int>(keep), name, ext);
  // Two names equal but for case find each other as files.
  if (same_but_case(out, name)) std::snprintf(out, sidename_room, "%.80s%s", name, ext);
}

std::optional<std::string> sidepath(const char* dname, const char* ext, bool whole) {
  std::optional<std::string> data = host_path(dname);
  if (!data) return std::nullopt;
  std::string target = link_target(*data);
  if (target == *data) {
    if (whole) return host_path((std::string(dname) + ext).c_str());
    char side[sidename_room];
    sidename(dname, ext, side);
    return host_path(side);
  }
  std::filesystem::path t = target;
  std::string file = t.filename().string();
  if (!whole)
    file = sidetext(file, ext);
  else
    file += ext;
  return host_path((t.parent_path() / file).string().c_str());
}

std::string jnlheader(const std::string& dfile) {
  std::string h(jnl_mark, sizeof jnl_mark);
  h += static_cast<char>(dfile.size() & 0xff);
  h += static_cast<char>(dfile.size() >> 8 & 0xff);
  return h + dfile;
}

bool skipjnl(std::FILE* f) {
  unsigned char h[sizeof jnl_mark + 2];
  bool marked = std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, jnl_mark, sizeof jnl_mark) == 0;
  std::size_t len = marked ? h[8] | h[9] << 8 : 0;
  if (marked && len >= 1 && len <= jnl_name_most && std::fseek(f, static_cast<long>(sizeof h + len), SEEK_SET) == 0)
    return true;
  std::rewind(f);
  return false;
}
