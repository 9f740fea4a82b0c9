/*
 * Compares a typed output name with the paths of the data file and its companion files, resolved
 * anew on each call, and returns the refusal of the first match.
 */
#include "labrix/datafile/ownfiles.h"

#include <optional>
#include <string>

#include "labrix/datafile/datafile.h"
#include "labrix/datafile/history.h"
#include "labrix/datafile/journal.h"
#include "platform/files.h"

namespace {

// One own file: where it is and the refusal of a name that leads there.
struct own {
  // Empty when there is no path to compare, as for the journal before journal_open; the loop in
  // ownfile skips such an entry.
  std::optional<std::string> path;
  const char* refusal;
};

}  // namespace

const char* ownfile(const char* typed) {
  // A name that does not resolve also yields nullptr, so that result alone does not show that the
  // name can be opened.
  std::optional<std::string> out = host_path(typed);
  if (!out) return nullptr;
  const char* jnl = journal_name();
  const own files[] = {
      {host_path(datname), "This file is the data file!"},
      {sidepath(datname, ".BAK", false), "This file is the data file's backup!"},
      {*jnl ? std::optional<std::string>(jnl) : std::nullopt, "This file is the data file's journal!"},
      {sidepath(datname, ".LCK", true), "This file is the data file's lock!"},
      {history_path(datname), "This file is the history of QSOs sent!"},
  };
  for (const own& f : files)
    if (f.path && same_file(*out, *f.path)) return f.refusal;
  return nullptr;
}
