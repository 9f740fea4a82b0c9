// The data file: choosing it at start-up, checking its type, loading it
// into the chain and saving the chain with a backup of the previous file.
// A data file is a bare sequence of 173-byte record images.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "labrix/chain/chain.h"

inline constexpr std::size_t recsize = 173;

// The data file's state as the dialogue left it: the operator gave up,
// a new file was named, or an existing data file (loaded at start-up).
// Saving makes a backup only of an existing file.
enum dfstate : int { df_gaveup = -1, df_new = 0, df_existing = 1 };

// The data file's name (at most 80 characters) and its state.
extern char datname[81];
extern dfstate dfstat;

// Offsets of the fields in a record image.
inline constexpr std::size_t img_call = 0;
inline constexpr std::size_t img_q1 = 12;
inline constexpr std::size_t img_q2 = 48;
inline constexpr std::size_t img_q3 = 84;
inline constexpr std::size_t img_q4 = 120;
inline constexpr std::size_t img_cty = 156;
inline constexpr std::size_t img_ck = 163;
inline constexpr std::size_t img_last = 165;
inline constexpr std::size_t img_next = 169;

// A journal of typed calls begins with a header: the format mark, the
// length of the data file's name (two bytes, low byte first, never 0) and
// that name; its records follow as in a data file.  No data file that
// LABRIX writes begins so: a record whose call is the mark's text has
// zeros after it, where a header has its length.
inline constexpr char jnl_mark[8] = {'L', 'B', 'X', 'J', 'N', 'L', 1, 0};
inline constexpr std::size_t jnl_name_most = 4096;
// The header of the journal of the data file named dfile (at most
// jnl_name_most bytes).
std::string jnlheader(const std::string& dfile);
// In a journal, an image under one of these markers in place of 1234
// tells that the record of its texts was taken out of the chain: removed,
// or changed into the record of the image just before it.  A journal
// without such images reads as it always did.
inline constexpr short drop_mark = -1234;
inline constexpr short was_mark = -1235;
// Moves f past a journal header at its start, or leaves it at the start
// when there is none; true when there was one.
bool skipjnl(std::FILE* f);

// Room for a name made from a data file name of up to 80 characters.
inline constexpr std::size_t sidename_room = 90;

// Writes the 173-byte image of a record: texts up to their zero byte and
// zeros behind it, the marker little-endian, zeros in the link fields.
void recimage(const qsl* rec, unsigned char* img);
// Fills a record from an image: each text kept within its field (a zero
// forced into the field's last byte), the marker as stored; links untouched.
void imagerec(const unsigned char* img, qsl* rec);
// The marker stored in an image.
short imagemark(const unsigned char* img);

// A file named beside the data file: the name cut at the first "." of its
// file-name part, with ext (".BAK") appended; a name that this would leave
// unchanged gets ext appended to the whole name.
void sidename(const char* name, const char* ext, char* out);
// The Linux path of a file beside the data file dname: its name made by
// sidename, or by ext appended to the whole name when whole is true.  A
// data file that is a symbolic link has its files beside the link's
// target, named from the target's name.  None for a drive without a
// mapping.
std::optional<std::string> sidepath(const char* dname, const char* ext, bool whole);

// The data file dialogue; name holds the default on entry and the chosen
// name (upper case) on return.  df_gaveup: QUIT typed; df_new: a new
// file; df_existing: an existing data file.  Once the name is chosen and
// locked, what saves of it killed before they ended left beside it is
// removed or put in place (sweep_replace), and a previous data file left
// over besides is named.
dfstate ginfnam(char* name);
// The dialogue takes a lock on the chosen data file (its whole name with
// ".LCK": QSL.DAT.LCK) and holds it to the end of the program; a name that
// another copy holds is refused.  dfunlock removes the lock file and lets
// go of the lock, when the program ends normally.
void dfunlock();
// Takes the lock of the data file name beside the lock held (after quit
// chose another drive for it): 0 when this copy may write there (the lock
// is had, or there is nowhere to lock), else the process id of the copy
// that holds it (-1 when unknown).  The lock held stays held until
// dfrelocked.
long dfrelock(const char* name);
// Ends what dfrelock began, after the save under the name: saved, the lock
// moves there (the old lock file removed); not saved, the new lock is let
// go and its file removed, and the old one stays held.
void dfrelocked(bool saved);
// Draws the dialogue's screen with the default name.
void wtdfs(const char* dftxt);
// 1 when the file's first record carries the marker 1234, else 0.
int ckftype(const char* fname);
// Loads a data file into the chain; who 0 at start-up, 1 for an import.
// Returns the count of records loaded.
int rddat(const char* name, int who);
// Loads the records of a journal from f (open after its header), as the
// load at start-up does, and then takes out a record for every removal
// it holds (a record of the same call and lines); a part-record at the
// end is left out silently.  Returns the count of records loaded.
int rdjournal(std::FILE* f);
// True when the data file loaded at start-up (rddat with who 0) had
// refused records, a part-record at its end or a read error: the first
// save then keeps that file as it was under a name of its own.
extern bool dfdamaged;
// Saves the chain into datname, the previous file kept as the backup when
// dfstat is df_existing.  0 when saved; -1 when the save failed (the operator was
// told; the files on disk are as they were).
int wtdata();

// The changes the data file does not hold yet: every call stored since
// the data file was loaded at start-up or last saved (typed, imported,
// offered back from a journal), and every call changed or taken out.
int unsaved();
// Counts a call changed in place, or taken out (removed), as not saved.
void dfchange(bool removed);
// Notes that the data file holds every call held now: after the data file
// is loaded at start-up (before the journal is offered back), and by a
// save.
void dfmatch();
