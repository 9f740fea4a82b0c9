// Saving the chain: a new file written beside the data file, the previous
// one kept as the backup, each step whole (the replace is platform's).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "console/console.h"
#include "labrix/chain/batchwalk.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/datastream.h"
#include "labrix/datafile/journal.h"
#include "platform/files.h"
#include "platform/pagebuf.h"
#include "platform/replace.h"
#include "platform/threads.h"
#include "toolkit/colours.h"
#include "toolkit/errexit.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

// The count of calls held when the chain last matched the data file,
// less the calls taken out since (each of those held it then).
int matched = 0;
// The calls changed or taken out since.
int edits = 0;

// What went wrong in a save: the step in the operator's words and the
// error number (0 when the step has none).
struct failure {
  const char* what = nullptr;
  int err = 0;
};

// The operator's words for a failed step of the replace.
failure stepfail(const replacer& r) {
  switch (r.step()) {
    case replace_step::target:
      return {r.error() == EISDIR ? "The data file is a directory" : "The data file is not a regular file", 0};
    case replace_step::create: return {"Creating the new data file", r.error()};
    case replace_step::write: return {"Writing the data file", r.error()};
    case replace_step::sync: return {"Writing the data file to disk", r.error()};
    case replace_step::close: return {"Closing the data file", r.error()};
    case replace_step::backup: return {"Making the backup file", r.error()};
    case replace_step::rename: return {"Replacing the data file", r.error()};
    case replace_step::rename_backup: return {"Replacing the backup file", r.error()};
    case replace_step::none: break;
  }
  return {"Saving the data file", r.error()};
}

// How many bytes of the new file are written before the disk is set to
// work on them, while the rest is made.
constexpr std::uint64_t sync_step = std::uint64_t{1} << 20;

// The new data file as the images go out: the block they gather in (room
// bytes), how far the file is written and set to the disk, and the count
// of records shown.
struct saveout {
  replacer& r;
  unsigned char* block;
  std::size_t room;
  std::size_t used = 0;
  std::uint64_t written = 0;
  std::uint64_t synced = 0;
  int count = 0;

  // Writes n bytes after what went before; false on a write error.
  bool write(const unsigned char* bytes, std::size_t n) {
    if (std::fwrite(bytes, 1, n, r.file()) != n) return false;
    written += n;
    if (written - synced >= sync_step) {
      start_sync(r.file(), synced, written - synced);
      synced = written;
    }
    return true;
  }
  // Writes what the block holds.
  bool flush() {
    bool ok = used == 0 || write(block, used);
    used = 0;
    return ok;
  }
};

// Ends the save at a record without its marker.
[[noreturn]] void badrecord(replacer& r) {
  r.abandon();
  close_w(1);
  errexit("Pointer error in routine WTDATA!");
}

// Writes the image of every call record from q on along the links,
// gathered in the block and written a block at a time; false on a write
// error.
bool walkon(saveout& out, const qsl* q) {
  chain_ahead ahead;  // a chain stored in log order lies scattered in memory
  for (; q != tail; q = q->next) {
    ahead.step();
    if (q->ck != qsl_mark) badrecord(out.r);
    if (q == sep) continue;
    recimage(q, out.block + out.used);
    out.used += recsize;
    if (out.room - out.used < recsize && !out.flush()) return false;
    count_w(16, 3, "Records saved: ", ++out.count);
  }
  return out.flush();
}

// The images of a large chain made on threads: the batched walk of the
// chain (chain/batchwalk.h) with the record images as its output, each
// written in order by the program's thread.  Where a marker or a link
// parts from the index, the walk along the links takes over after the
// last record they agree on.
class savebatches {
 public:
  // Chains of this many calls or more are saved in batches.
  static constexpr int least = 1 << 15;

  // The batches and their threads; nullptr without memory for them.
  static std::unique_ptr<savebatches> make() {
    std::unique_ptr<savebatches> b(new (std::nothrow) savebatches);
    if (!b) return nullptr;
    b->walker = batchwalk::make("save", threads_most);
    if (!b->walker) return nullptr;
    return b;
  }

  // Writes the images of the walk in batches, from the record after head;
  // the record the walk along the links goes on from (tail at the end), or
  // nullptr after a write error.
  const qsl* write(saveout& out) {
    to = &out;
    batchwalk::handover h = walker->walk(head->next, {this, makeimages, putimages}, false);
    return h.failed ? nullptr : h.next;
  }

 private:
  // Makes the images of records lo to hi - 1 of a batch, each at its place
  // among the images (the separator has none).
  static void makeimages(void* ctx, int k, const batchwalk::batch& b, std::size_t lo, std::size_t hi) {
    unsigned char* img = static_cast<savebatches*>(ctx)->images[k].img;
    for (std::size_t i = lo; i < hi; ++i)
      if (b.recs[i] != sep) recimage(b.recs[i], img + (i - (b.sepat < i ? 1 : 0)) * recsize);
  }

  // Writes the images of the first n records of a batch, and shows the count.
  static bool putimages(void* ctx, int k, const batchwalk::batch& b, std::size_t n) {
    auto* self = static_cast<savebatches*>(ctx);
    saveout& out = *self->to;
    std::size_t count = n - (b.sepat < n ? 1 : 0);
    if (!out.write(self->images[k].img, count * recsize)) return false;
    counts_w(16, 3, "Records saved: ", out.count, out.count + static_cast<int>(count));
    out.count += static_cast<int>(count);
    return true;
  }

  // One thread makes the images beside the program's thread, which
  // writes: measured through the real program at 10^6 records on 15 CPUs
  // (fastest of six runs), four gave 97-138 ms against 85-124 ms with one,
  // at 1.5-2.2 times the wall time in CPU time against 1.3-1.8.
  static constexpr unsigned threads_most = 1;

  struct batchimages {
    unsigned char img[batchwalk::batch_recs * recsize];
  };

  savebatches() = default;

  batchimages images[batchwalk::slots];
  std::unique_ptr<batchwalk> walker;
  saveout* to = nullptr;
};

// Writes every call record of the chain; false on a write error.
bool writechain(saveout& out) {
  const qsl* q = head->next;
  if (totrec >= savebatches::least)
    if (auto batches = savebatches::make()) q = batches->write(out);
  return q && walkon(out, q);
}

// Tells the operator that the save failed and what is kept.
void savefail(const failure& f) {
  close_w(1);
  std::string why = f.err ? std::string(f.what) + ": " + std::strerror(f.err) : std::string(f.what);
  alert_w(10, 10, 70, 14,
          {"ERROR - THE DATA FILE COULD NOT BE SAVED!", why,
           "The previous data file is unchanged; your calls are kept.", "", "Press any key to continue."});
}

// Where the damaged data file of this run was kept (empty: nowhere yet).
std::string dmgkept;

// Keeps the data file that loaded damaged, as it is, under the first free
// name of NAME.DMG, NAME.DM1, NAME.DM2, ... (never over an existing file),
// before the first save replaces it.
bool keepdamaged(failure& f) {
  if (!dfdamaged || dfstat != df_existing) return true;
  std::optional<std::string> data = host_path(datname);
  for (int i = 0; i < 100; ++i) {
    std::string ext = i == 0 ? ".DMG" : ".DM" + std::to_string(i);
    std::optional<std::string> cand = sidepath(datname, ext.c_str(), false);
    if (!data || !cand) break;
    int e = keep_copy(link_target(*data), *cand);
    if (e == EEXIST) continue;
    if (e == ENOENT) return true;  // no file left to keep
    if (e != 0) {
      f = {"Keeping the damaged data file", e};
      return false;
    }
    sync_dir_of(*cand);
    dmgkept = *cand;
    dfdamaged = false;
    return true;
  }
  f = {"Keeping the damaged data file", EEXIST};
  return false;
}

// Tells where the damaged data file was kept.
void toldkept() {
  std::string kept;
  kept.swap(dmgkept);
  alert_w(10, 10, 70, 14,
          {"The data file as it was loaded, damaged, is kept as", kept, "", "", "Press any key to continue."});
}

// The steps of a save, each only when the one before succeeded.
bool savefiles(failure& f) {
  std::optional<std::string> data = host_path(datname);
  std::optional<std::string> bak = sidepath(datname, ".BAK", false);
  if (!data || !bak) {
    f = {"The drive of the data file cannot be reached", 0};
    return false;
  }
  if (dfrelock(datname) != 0) {
    f = {"The data file is in use by another copy of LABRIX", 0};
    return false;
  }
  if (!keepdamaged(f)) return false;
  // The images go from a block on a page boundary (the kernel copies from
  // one faster) to the file unbuffered.  Without memory for the block they
  // go a few at a time through the stream's own buffer.
  pagebuf block;
  try {
    block = pagebuf(dfio::iobuf_size);
  } catch (const std::bad_alloc&) {
  }
  unsigned char few[16 * recsize];
  replacer r(*data);
  if (!r.open()) {
    f = stepfail(r);
    return false;
  }
  if (block.data()) std::setvbuf(r.file(), nullptr, _IONBF, 0);
  errno = 0;
  saveout out = block.data() ? saveout{r, reinterpret_cast<unsigned char*>(block.data()), block.size()}
                             : saveout{r, few, sizeof few};
  bool written = writechain(out);
  if (!written) {
    f = {"Writing the data file", errno ? errno : EIO};
    return false;
  }
  if (!r.seal()) {
    f = stepfail(r);
    return false;
  }
  if (dfstat == df_existing && r.unchanged()) {
    r.abandon();  // nothing changed: the data file and its backup stay as they are
    return true;
  }
  if (std::optional<file_stamp> stamp = r.stamp()) journal_saving(*stamp);
  if (!r.commit(dfstat == df_existing ? &*bak : nullptr)) {
    f = stepfail(r);
    return false;
  }
  return true;
}

}  // namespace

int wtdata() {
  retmain_w();
  con_clear();
  define_w(1, 15, 11, 65, 13, sclr.it, sclr.ib);
  open_w(1);
  ctext_w(1, 1, "** Saving Data File **");
  failure f;
  bool saved = savefiles(f);
  dfrelocked(saved);
  if (!saved) {
    savefail(f);
    return -1;
  }
  dfmatch();
  close_w(1);
  con_clear();
  if (!dmgkept.empty()) toldkept();
  return 0;
}

int unsaved() { return totrec - matched + edits; }

void dfmatch() {
  matched = totrec;
  edits = 0;
}

void dfchange(bool removed) {
  ++edits;
  if (removed) --matched;
}
