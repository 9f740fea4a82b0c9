// The import driver: asks for the file of an import type, checks it and
// starts its reader.
#pragma once

// Imports a file of the type chosen in the import data menu (0 CT labels,
// 1 NA, 2 LOG-EQF, 3 generic, 4 a LABRIX data file, 5 a LABRIX label
// file, 6 an ADIF file).  0 after a reader ran or after ESC; -1 when the
// file does not open for reading or, for type 4, is not a data file or,
// for type 6, is an ADX file.
int imprd(int type);
// Lets the operator type a file name (at most 40 characters) into chptr
// (room for 41).  27 after ESC (chptr untouched); 1 when the file opens
// for reading, else 0.
int impfname(char* chptr);
