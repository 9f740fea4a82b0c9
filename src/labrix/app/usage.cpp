/*
 * Answers the arguments that ask for information instead of a run. The arguments are scanned in
 * order and the reply is handed back as a string, so nothing is printed here. The usage text is
 * constant except for its last line, the manual's path, which is joined on when the help is asked
 * for.
 */
#include "labrix/app/usage.h"

#include <cstring>

#include "platform/datadir.h"

namespace {

// Ends in the middle of a sentence, after "User's Manual,": cliinfo adds the path as the closing
// line, so new text belongs above the "Manual:" line. Options and file names are written out by
// hand here, so a change to the options in cmd or to the QSL.DAT set in startup must be repeated
// in this text.
constexpr const char* helptext =
    "Usage: labrix [-m|-M] [-b|-B]\n"
    "       labrix --help | --version\n"
    "\n"
    "Sorts the calls of the QSL cards you answer through the QSL bureaus by\n"
    "bureau country and makes their labels.  Calls are typed in or imported\n"
    "from ADIF logs and contest loggers' label files; labels are printed, or\n"
    "written to a label file, a comma-delimited file or PDF label sheets.\n"
    "Needs a terminal of at least 80 columns by 25 rows.\n"
    "\n"
    "Options (any other argument is ignored):\n"
    "  -m, -M       monochrome colours\n"
    "  -b, -B       no beeps (Ctrl-B in the main menu turns them off and on)\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "\n"
    "Settings:\n"
    "  LBXPATH          the directory of BUREAU.LST when it is not in the\n"
    "                   current directory (without it there, the program\n"
    "                   ends with exit status 255)\n"
    "  LBXPRN           the printer: a device or file to append to, or\n"
    "                   \"|command\" to pipe into (unset: the file LABRIX.PRN)\n"
    "  LBXPRN_TIMEOUT   seconds a printer command is waited for, 1 to 3600\n"
    "                   (unset: 10)\n"
    "  LBXPDFPRN        the command that prints the PDF label sheets, given\n"
    "                   the file on its input (lp -o print-scaling=none)\n"
    "  LBXDRIVE_A .. LBXDRIVE_Z\n"
    "                   the directory that a drive letter in a typed file\n"
    "                   name stands for\n"
    "\n"
    "Files:\n"
    "  BUREAU.LST   the bureau list: in the current directory, else in\n"
    "               LBXPATH when it is set, else the one installed with\n"
    "               the program\n"
    "  QSL.DAT      the data file (another name can be typed at start-up)\n"
    "  QSL.BAK      the previous data file, kept at every save\n"
    "  QSL.DAT.JNL  the journal of calls typed since the last save\n"
    "  QSL.DAT.LCK  the lock of the copy that works on the data file\n"
    "  QSL.DMG      a data file that loaded damaged, kept by the first save\n"
    "  SHEETS.LST   sheets added to the built-in ones of the PDF label\n"
    "               sheets, found where BUREAU.LST is found\n"
    "\n"
    "Manual: man labrix, and the LABRIX User's Manual,\n";

// The version, as the banner gives it.
constexpr const char* versiontext = "LABRIX 2.00\n";

}  // namespace

std::string cliinfo(int num, const char* const* args) {
  for (int i = 1; i < num; ++i) {
    // The parentheses make docdir()'s string join first; helptext + "  " would add two pointers
    // and not compile.
    if (std::strcmp(args[i], "--help") == 0) return helptext + ("  " + docdir() + "/MANUAL.md\n");
    if (std::strcmp(args[i], "--version") == 0) return versiontext;
  }
  // Options such as -m end up here too, and cmd reads them later.
  return "";
}
