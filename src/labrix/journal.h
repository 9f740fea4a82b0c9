// The journal of typed calls: every call the entry form stores is also
// appended to a file beside the data file and flushed to the disk, so that
// calls typed since the last save survive a crash or a lost terminal.  The
// journal is named like the backup, with ".JNL"; a successful save removes
// it.  It stays where it was opened when quit moves the data file to
// another drive.
#pragma once

#include "labrix/chain.h"

// Starts the journal for the data file dname.  A journal left by an
// earlier run is offered back: its calls are loaded (and it is kept), or
// it is renamed out of the way (".JN1", ".JN2", ...).
void journal_open(const char* dname);
// Appends a stored record; a journal that cannot be written is reported
// once and then left alone.
void journal_add(const qsl* rec);
// Removes the journal, after the calls were saved.
void journal_clear();
// Closes the journal, leaving it on the disk.
void journal_close();
// The journal's name as typed (empty before journal_open).
const char* journal_name();
