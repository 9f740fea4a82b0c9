// The PDF label sheets dialogue: the sheet table is read, then the
// operator gives the file name, chooses the sheet and the first free
// label; ESC at any question goes back with nothing written.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "labrix/output/labels.h"
#include "labrix/output/labelwalk.h"
#include "labrix/output/packing.h"
#include "labrix/output/pdf.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/replace.h"
#include "platform/text.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/editors.h"
#include "toolkit/keys.h"
#include "toolkit/menus.h"
#include "toolkit/message.h"
#include "toolkit/windows.h"

namespace {

// Shows what is wrong with the sheet table in a window of its own and
// waits for a key.
void tablewin(const std::string& msg, const std::string& line, const std::string& why) {
  alert_w(6, 8, 75, 14, {msg, "", line.empty() ? "" : "\"" + line + "\"", "", why, "", "Press any key to continue"});
}

// A reason of the sheet table as a sentence.
std::string sentence(std::string why) {
  if (!why.empty()) why[0] = upper(why[0]);
  return why + ".";
}

// The sheets in force; none (after telling why) when SHEETS.LST cannot
// be used or has a wrong line.
std::optional<std::vector<sheet>> loadtable() {
  sheettable t = sheetsinforce();
  if (t.badline == 0 && t.fault.empty()) return t.sheets;
  clrmain_w();
  if (t.badline == 0)
    tablewin("ERROR: the label sheet table SHEETS.LST cannot be used!", t.text, sentence(t.fault));
  else
    tablewin("ERROR in line " + std::to_string(t.badline) + " of the label sheet table SHEETS.LST!", t.text,
             sentence(t.why));
  return std::nullopt;
}

// The sheet menu's lines: one item a sheet, the title and two hints.
std::vector<mform> sheetmenu(const std::vector<sheet>& sheets) {
  std::vector<mform> m;
  bool roomy = sheets.size() <= 7;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    int row = roomy ? 7 + 2 * static_cast<int>(i) : 6 + static_cast<int>(i);
    mform line{9, row, "", static_cast<char>('A' + i)};
    std::snprintf(line.prompt, sizeof line.prompt, "%s", sheetitem(sheets[i], static_cast<int>(i)).c_str());
    m.push_back(line);
  }
  m.push_back({28, 4, "LABEL SHEET MENU"});
  m.push_back({7, 23, "Press first letter to select, or highlight with arrow keys and <ENTER>"});
  m.push_back({21, 24, "Press <ESC> to return to previous menu."});
  return m;
}

// The sheet the operator chooses; -1 on ESC.
int asksheet(const std::vector<sheet>& sheets) {
  std::vector<mform> m = sheetmenu(sheets);
  int n = static_cast<int>(sheets.size());
  for (;;) {
    int opt = menuctl(m.data(), n + 3, n);
    if (opt == mv_esc) return -1;
    int item = menuitem(opt, m.data(), n);
    if (item >= 0) return item;
    beep();
  }
}

// The number the operator typed when it is 1 to most; 0 otherwise.
int labelno(const char* typed, int most) {
  if (!*typed || std::strspn(typed, "0123456789") != std::strlen(typed)) return 0;
  int n = std::atoi(typed);
  return n >= 1 && n <= most ? n : 0;
}

// Asks for the first free label of the first sheet; 1 for ENTER alone,
// 0 on ESC.  A sheet of one label needs no question.
int askfirst(const sheet& s) {
  if (s.per() == 1) return 1;
  clrmain_w();
  std::string range = "(1 to " + std::to_string(s.per()) + ")";
  ctext(9, ("Enter number of the first free label on the first sheet " + range + ".").c_str());
  ctext(11, "Labels are counted across the sheet, row by row, from the top left.");
  ctext(24, "Press <ENTER> for label 1, or <ESC> to return to previous menu.");
  int width = static_cast<int>(std::to_string(s.per()).size());
  for (;;) {
    con_color(sclr.it);
    con_back(sclr.ib);
    con_goto(40, 15);
    con_printf("%*s", width, "");
    con_goto(40, 15);
    char typed[8] = "";
    int n = escline(typed, width);
    if (n == -27) return 0;
    if (n == 0) return 1;
    if (int first = labelno(typed, s.per())) return first;
    beep();
  }
}

// Asks whether a cover label goes before each bureau group: 'Y', 'N'
// (ENTER alone) or 27 on ESC.
char askcovers() {
  clrmain_w();
  ctext(11, "A cover label names the bureau and counts its cards and QSOs.");
  ctext(24, "Press <ENTER> for N, or <ESC> to return to previous menu.");
  ctext(9, "Cover label before each bureau? (Y/N) ");
  return dynesc('N');
}

// Sends the PDF's bytes through the print command, what the command
// prints going to NAME.log beside the file; a failure is told with the
// command's reason and the last line it wrote.
void printpdf(const char* name, const std::string& path, const char* command) {
  open_w(0);
  ctext_w(0, 1, "Now printing the PDF label sheets");
  con_flush();  // on the screen while the command takes the file
  printer prn;
  file_ptr f(open_file(path.c_str(), "rb"));
  bool ok = f && prn.open_command(command, path + ".log");
  char buf[1 << 16];
  for (std::size_t n; ok && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) ok = prn.send(buf, n);
  ok = ok && f && !std::ferror(f.get());
  bool closed = prn.close();
  close_w(0);
  if (ok && closed) {
    message_w(0, {std::string(name) + " was sent to the printer", "", "Press any key to continue."}, false);
    return;
  }
  std::string why = !f ? std::string(std::strerror(errno)) : prn.why().empty() ? "the file could not be read" : prn.why();
  if (std::string said = prn.said(); !said.empty()) why += ": " + said;
  errwin("ERROR printing the sheets - they were not printed!", why);
}

// Asks whether to print the sheets now, when LBXPDFPRN names a command
// for it, and prints them on Y.
void offerprint(const char* name, const std::string& path) {
  const char* command = std::getenv("LBXPDFPRN");
  if (!command || std::string_view(command).find_first_not_of(" \t") == std::string_view::npos) return;
  open_w(1);
  ctext_w(1, 2, "Print the sheets now? (Y/N) ");
  char a = dynans('N');
  close_w(1);
  if (a == 'Y') printpdf(name, path, command);
}

// Writes the PDF and puts it in place, tells how many labels it holds
// (the cover labels counted) and offers to print it.
void writepdf(const char* name, const sheet& s, int first, const bundles* covers) {
  if (!putpdf(name, "Now writing PDF label sheets", [&](std::FILE* fp) { return wtsheets(fp, s, first, covers); }))
    return;
  wrotelabels(name, labcount() + (covers ? static_cast<int>(covers->bureaus.size()) : 0));
  offerprint(name, *host_path(name));
}

// Tells that the chain holds no calls, so no PDF is made.
void nolabels() {
  clrmain_w();
  define_w(1, 15, 11, 65, 13, sclr.et, sclr.eb);
  message_w(1, {"No labels to print", "", "Press any key to continue."});
}

}  // namespace

// The name a PDF goes under when the operator types none.
constexpr char pdf_default[] = "LABELS.PDF";

int wtpdf() {
  if (labcount() == 0) {
    nolabels();
    return 0;
  }
  auto sheets = loadtable();
  if (!sheets) return 0;
  char name[outname_len + 1];
  std::snprintf(name, sizeof name, "%s", pdf_default);
  if (!lstname(name, "Enter name of output PDF file (<ENTER> for LABELS.PDF).")) return 0;
  int which = asksheet(*sheets);
  if (which < 0) return 0;
  const sheet& s = (*sheets)[static_cast<std::size_t>(which)];
  int first = askfirst(s);
  if (first == 0) return 0;
  char covers = askcovers();
  if (covers == pckey::esc) return 0;
  bundles b;
  if (covers == 'Y') b = chainbundles();
  clrmain_w();
  writepdf(name, s, first, covers == 'Y' ? &b : nullptr);
  return 0;
}

void pdf_sweep() {
  for (const char* name : {pdf_default, packing_default})
    if (std::optional<std::string> path = host_path(name)) sweep_temps(link_target(*path));
}
