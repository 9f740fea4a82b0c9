// Record images and the names of the files beside the data file.
#include "labrix/datafile/datafile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/text.h"

char datname[81] = "QSL.DAT";
dfstate dfstat = df_new;

namespace {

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
  copyfield<sizeof(qsl::call)>(img + img_call, rec->call);
  copyfield<sizeof(qsl::q1)>(img + img_q1, rec->q1);
  copyfield<sizeof(qsl::q2)>(img + img_q2, rec->q2);
  copyfield<sizeof(qsl::q3)>(img + img_q3, rec->q3);
  copyfield<sizeof(qsl::q4)>(img + img_q4, rec->q4);
  copyfield<sizeof(qsl::cty)>(img + img_cty, rec->cty);
  auto ck = static_cast<unsigned short>(rec->ck);
  img[img_ck] = static_cast<unsigned char>(ck & 0xff);
  img[img_ck + 1] = static_cast<unsigned char>(ck >> 8);
  std::memset(img + img_last, 0, recsize - img_last);  // the link bytes
}

void imagerec(const unsigned char* img, qsl* rec) {
  auto text = [](char* field) { return reinterpret_cast<unsigned char*>(field); };
  copyfield<sizeof(qsl::call)>(text(rec->call), img + img_call);
  copyfield<sizeof(qsl::q1)>(text(rec->q1), img + img_q1);
  copyfield<sizeof(qsl::q2)>(text(rec->q2), img + img_q2);
  copyfield<sizeof(qsl::q3)>(text(rec->q3), img + img_q3);
  copyfield<sizeof(qsl::q4)>(text(rec->q4), img + img_q4);
  copyfield<sizeof(qsl::cty)>(text(rec->cty), img + img_cty);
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
