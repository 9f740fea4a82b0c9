// The journal of typed calls: every call the entry form stores, and every
// call changed or taken out on the list of calls, is also appended to a
// file beside the data file and flushed to the disk, so that what was
// done since the last save survives a crash or a lost terminal.  The
// journal carries the data file's whole name with ".JNL" (QSL.DAT.JNL) and
// begins with a header naming the data file (jnlheader); it is offered
// only to that data file.  Any other regular file under its name (a
// damaged header too) is renamed out of the way, as a declined journal is,
// and told; what cannot be renamed is reported and left alone.  A save
// removes it, and so does quitting without saving.
// It stays where it was opened when quit moves the data file to another
// drive.
#pragma once

#include "labrix/chain/chain.h"
#include "platform/files.h"

// Starts the journal for the data file dname.  A journal left by an
// earlier run offers back the calls that the data file does not hold (none
// from before a save whose data file is in place): they are loaded (and
// the journal kept, with those calls alone), or the journal is renamed out
// of the way (QSL.DAT.JN1, QSL.DAT.JN2, ...).  A torn last record and
// records of zeros are left out without a word; a journal with records
// that cannot be read is kept as found under the next such name, told.
void journal_open(const char* dname);
// Appends a stored record; a journal that cannot be written is reported
// once and then left alone.
void journal_add(const qsl* rec);
// Appends the removal of a record taken out of the chain.
void journal_drop(const qsl* rec);
// Appends the removals of n records taken out at once (a batch marked as
// sent), got onto the disk by one sync at the end: a write cut short
// keeps the removals before it.
void journal_drops(const qsl* const* recs, std::size_t n);
// Appends a record changed: the record as it is now, then the removal of
// the record as it was, in one write; a write cut short keeps both rather
// than neither.
void journal_change(const qsl* was, const qsl* now);
// Notes in the journal, just before the save puts the new data file in
// place, the stamp the new data file has: a journal that outlives a save
// (a crash before journal_clear) then offers none of the calls saved.
void journal_saving(const file_stamp& stamp);
// Removes the journal this run kept, after the calls were saved or
// dropped.
void journal_clear();
// Closes the journal, leaving it on the disk.
void journal_close();
// The journal's Linux path (empty before journal_open).
const char* journal_name();
