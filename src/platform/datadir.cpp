/*
 * Builds the list of data directories from the running program's own place and the configured one,
 * and takes the first that holds a wanted file. A list held in fixed replaces that search for
 * datafile and open_datafile too, but docdir works from the program's place directly and does not
 * heed it.
 */
#include "platform/datadir.h"

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// An optional, because an empty list set on purpose (search nowhere) differs from no list set.
std::optional<std::vector<std::string>> fixed;

// The running program's own file; empty when the system does not tell.
fs::path selfexe() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

// True for a regular file (or a link to one) at path.
bool isfile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::vector<std::string> datadirs_of(const fs::path& exe, const std::string& configured) {
  std::vector<std::string> dirs;
  // /opt/x/bin/labrix gives /opt/x/share/labrix.
  if (!exe.empty()) dirs.push_back((exe.parent_path().parent_path() / "share" / "labrix").string());
  if (configured.empty()) return dirs;
  fs::path conf = fs::path(configured).lexically_normal();
  // A trailing slash leaves an empty last part, which would make one directory look like two and
  // list it twice.
  if (conf.filename().empty()) conf = conf.parent_path();
  if (dirs.empty() || fs::path(dirs[0]) != conf) dirs.push_back(conf.string());
  return dirs;
}

std::vector<std::string> datadirs() {
  if (fixed) return *fixed;
  return datadirs_of(selfexe(), LBX_DATADIR);
}

std::optional<std::string> datafile(const std::string& name) {
  for (const std::string& dir : datadirs()) {
    fs::path path = fs::path(dir) / name;
    if (isfile(path)) return path.string();
  }
  return std::nullopt;
}

std::FILE* open_datafile(const std::string& name, const char* mode) {
  std::optional<std::string> path = datafile(name);
  return path ? std::fopen(path->c_str(), mode) : nullptr;
}

std::string docdir() {
  fs::path exe = selfexe();
  if (!exe.empty()) {
    fs::path beside = exe.parent_path().parent_path() / "share" / "doc" / "labrix";
    if (isfile(beside / "MANUAL.md")) return beside.string();
  }
  return LBX_DOCDIR;
}

void datadirs_set(std::vector<std::string> dirs) { fixed = std::move(dirs); }

void datadirs_reset() { fixed.reset(); }
