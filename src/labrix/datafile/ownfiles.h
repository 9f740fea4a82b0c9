// The files LABRIX keeps for its data file (the data file, its backup, its
// journal, its lock and its history of QSOs sent), and whether a name an output would be written
// under is one of them.
#pragma once

// The refusal for an output name that is one of the data file's own files
// ("This file is the data file!", ...), or nullptr when it is none.  A name
// counts when it leads to the same file (a link, another spelling, a hard
// link) or to the same place where the file is not there yet.
const char* ownfile(const char* typed);
