// Makes the pictures of the manual: runs LABRIX's own code on a scripted
// console, in a scratch directory, and writes the screen as an SVG file at
// every point the script names.
//
//   screens OUTDIR [SOURCEDIR]
//
// OUTDIR receives NAME.svg for every picture; SOURCEDIR (default: the
// source tree it was built from) gives the shipped bureau list.  With
// LBXSCREENS_KEEP set in the environment the scratch directories are kept,
// to look at the files the scenes wrote.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/pckeys.h"
#include "console/svg.h"
#include "labrix/app/program.h"
#include "labrix/app/quit.h"
#include "labrix/bureau/bureau.h"
#include "labrix/bureau/lookup.h"
#include "labrix/chain/chain.h"
#include "labrix/datafile/datafile.h"
#include "labrix/datafile/journal.h"
#include "labrix/import/readers.h"
#include "labrix/import/readframe.h"
#include "labrix/output/bundles.h"
#include "labrix/output/packing.h"
#include "platform/datadir.h"
#include "toolkit/beep.h"
#include "toolkit/colours.h"
#include "toolkit/probes.h"
#include "toolkit/windows.h"

namespace fs = std::filesystem;

namespace {

// One step of a script: a key word, or a picture to take before the next
// key is read (or when the program ends).
struct step {
  int word = 0;
  std::string name;              // picture name; empty for a key
  std::string title;             // what the picture shows
  std::function<void()> action;  // something to do to the program's state
};

// A back end that plays a script and takes the pictures it names.
class camera : public backend {
 public:
  explicit camera(std::string dir) : outdir(std::move(dir)) {}

  int key(const screen& s) override {
    shoot(s);
    if (script.empty()) throw keys_exhausted{};
    int word = script.front().word;
    script.pop_front();
    return word;
  }
  void show(const screen&) override {}
  void bell() override {}
  [[noreturn]] void stop(const screen& s, int code) override {
    shoot(s);
    throw exit_event{code};
  }
  [[noreturn]] void signalled(int sig) override { throw exit_event{128 + sig}; }

  // Appends the characters of a text as keys.
  camera& type(const std::string& text) {
    for (char c : text) script.push_back({static_cast<unsigned char>(c), "", "", {}});
    return *this;
  }
  // Appends PC key words.
  camera& press(std::initializer_list<int> words) {
    for (int w : words) script.push_back({w, "", "", {}});
    return *this;
  }
  // Takes a picture at this point of the script.
  camera& snap(const std::string& name, const std::string& title) {
    script.push_back({0, name, title, {}});
    return *this;
  }
  // Changes the program's state at this point of the script.
  camera& then(std::function<void()> action) {
    script.push_back({0, "", "", std::move(action)});
    return *this;
  }
  // Pictures the script named but the program never reached.
  std::vector<std::string> missed() const {
    std::vector<std::string> names;
    for (const step& st : script)
      if (!st.name.empty()) names.push_back(st.name);
    return names;
  }
  int taken = 0;

 private:
  // Takes every picture and does every action that stands next in the
  // script.
  void shoot(const screen& s) {
    while (!script.empty() && (!script.front().name.empty() || script.front().action)) {
      step st = std::move(script.front());
      script.pop_front();
      if (st.action) {
        st.action();
        continue;
      }
      std::ofstream f(outdir + "/" + st.name + ".svg", std::ios::binary | std::ios::trunc);
      f << svg_screen(s, {true, st.title});
      if (!f) std::cerr << "screens: cannot write " << st.name << ".svg\n";
      ++taken;
    }
  }

  std::string outdir;
  std::deque<step> script;
};

std::string source_dir = LBX_SOURCE_DIR;

// A scratch directory, made current while a scene runs.
class scratch {
 public:
  scratch() {
    char tmpl[] = "/tmp/lbxscreens.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    old = fs::current_path();
    fs::current_path(dir);
  }
  ~scratch() {
    std::error_code ec;
    fs::current_path(old, ec);
    if (std::getenv("LBXSCREENS_KEEP"))
      std::cerr << "screens: kept " << dir << "\n";
    else
      fs::remove_all(dir, ec);
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  std::string file(const std::string& name) const { return dir + "/" + name; }

 private:
  std::string dir;
  fs::path old;
};

void writefile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped bureau list, copied into the current directory.
void shippedlist() { writefile("BUREAU.LST", readfile(source_dir + "/data/BUREAU.LST")); }
// The shipped sheet table, copied into the current directory.
void shippedsheets() { writefile("SHEETS.LST", readfile(source_dir + "/data/SHEETS.LST")); }

// Where the tour's PDF label sheets are kept, for the manual's pictures
// of a page (make.sh renders them).
std::string sheetpdf;
// The same with a cover label before each bureau.
std::string coverpdf;
// The packing list of the packing scene.
std::string packpdf;

// Everything a run of the program leaves behind, set back to a fresh start.
void freshstate(camera& cam) {
  con_init(&cam, 0x07);
  beepflag = 1;
  sclr = colour_set;
  windx[0] = windstr{};
  windx[1] = windstr{};
  journal_close();
  chain_memlimit(0);
  chain_reset();
  datadirs_set({});
  quit_diskavail = diskavail;
  unsetenv("LBXPATH");
  setenv("LBXPRN", "LABRIX.PRN", 1);
}

// Runs the program with the arguments (or run in its place) until the
// script ends or the program does; returns the pictures it missed.
std::vector<std::string> play(camera& cam, std::vector<const char*> args, const std::function<void()>& run) {
  args.insert(args.begin(), "labrix");
  try {
    if (run)
      run();
    else
      lbx_main(static_cast<int>(args.size()), args.data());
  } catch (const keys_exhausted&) {
  } catch (const exit_event&) {
  }
  journal_close();
  return cam.missed();
}

// Keys that type one QSO row of the entry form, each value ended by ENTER.
std::string qsorow(const std::vector<std::string>& values) {
  std::string keys;
  for (const std::string& v : values) keys += v + "\r";
  return keys;
}

// Banner, data file dialogue, the menus, the entry form, the outputs, the
// imports and the quit question, in one run.
void tour(camera& cam) {
  shippedlist();
  shippedsheets();
  writefile("CONTEST.CSV",
            "\"W1AW\",\"12-MAR-24 1234 14 CW 599\"\r\n"
            "\"VK2/G4ABC/P\",\"13-MAR-24 2315 21 SSB 59, worked on a lovely morning\"\r\n");
  writefile("LOG.ADI",
            "Log export\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n"
            "<CALL:6>DL2ABC <QSO_DATE:8>20240106 <TIME_ON:4>0815 <FREQ:5>7.074 <MODE:3>FT8 "
            "<RST_SENT:3>-12 <QSL_SENT:1>Q <EOR>\r\n"
            "<CALL:5>K1ABC <QSO_DATE:8>20240105 <TIME_ON:4>1234 <BAND:3>20m <MODE:2>CW "
            "<RST_SENT:3>599 <QSL_SENT:1>R <EOR>\r\n"
            "<CALL:5>K1ABC <QSO_DATE:8>20240212 <TIME_ON:4>2130 <FREQ:6>21.285 <MODE:3>SSB "
            "<SUBMODE:3>USB <RST_SENT:2>59 <QSL_SENT:1>N <EOR>\r\n"
            "<CALL:4>W1AW <QSO_DATE:8>2024");
  cam.snap("banner", "The LABRIX banner").type(" ");
  cam.snap("datafile", "The data file dialogue").type("BUREAU.LST\r");
  cam.snap("datafile-notdata", "The data file dialogue: not a data file").type("QSL.DAT\r");
  cam.snap("datafile-create", "The data file dialogue: a new data file").type("Y");
  cam.snap("mainmenu", "The main menu").type("E");
  cam.snap("entry-empty", "The QSO entry form, empty");
  cam.type("DL1ABC\r").type(qsorow({"5", "JAN", "24", "1234", "14", "CW", "599"}));
  cam.type(qsorow({"6", "JAN", "24", "0815", "7", "SSB", "59"}));
  cam.press({pckey::down}).type("TNX FB QSO\r");
  cam.snap("entry", "The QSO entry form with a QSO typed").type("\r");
  cam.type("F5XYZ\r").type(qsorow({"12", "FEB", "24", "2130", "21", "RTTY", "579"}));
  cam.press({pckey::down, pckey::down}).type("\r\r");
  cam.type("YA1BC\r").type(qsorow({"3", "MAR", "24", "0900", "28", "SSB", "57"}));
  cam.press({pckey::down, pckey::down}).type("\r\r");
  cam.press({pckey::esc}).snap("mainmenu-held", "The main menu with calls held");
  cam.type("P").snap("printmenu", "The print labels menu");
  cam.type("W").snap("outfile", "The output-file dialogue").type("QSL.LBL\r");
  cam.snap("written", "The count of labels written").type(" ");
  cam.type("W").type("QSL.LBL\r").snap("overwrite", "The overwrite question").type("N");
  cam.press({pckey::esc});
  cam.type("C").type("QSL.CSV\r ");
  cam.type("S").snap("pdf-name", "PDF label sheets: the file name").type("\r");
  cam.snap("pdf-sheet", "PDF label sheets: the sheet menu").type("A");
  cam.snap("pdf-first", "PDF label sheets: the first free label").type("4\r");
  cam.snap("pdf-covers", "PDF label sheets: cover labels?").type("\r ");
  cam.then([] { fs::copy_file("LABELS.PDF", sheetpdf, fs::copy_options::overwrite_existing); });
  cam.type("S").type("COVERS.PDF\rA4\rY ");
  cam.then([] { fs::copy_file("COVERS.PDF", coverpdf, fs::copy_options::overwrite_existing); });
  cam.type("P").snap("printer", "Printing labels: the alignment question").type("Y");
  cam.snap("printer-another", "Printing labels: another alignment label?").type("N");
  cam.type("R");
  cam.type("I").snap("importmenu", "The import data menu");
  cam.type("N").type("NOFILE.TXT\r").snap("import-missing", "Import: the file does not exist");
  cam.type(" ");
  cam.type("G").snap("import-name", "The import file name prompt").type("CONTEST.CSV\r");
  cam.snap("genericmenu", "The generic format selection menu").type("C");
  cam.snap("import-warning", "Import: labels not read as written").type(" ");
  cam.type("A").type("LOG.ADI\r").snap("adif-which", "ADIF import: which QSOs").type("Q");
  cam.snap("adif-comment", "ADIF import: the comment of the labels").type("TNX QSO\r");
  cam.snap("adif-figures", "ADIF import: the figures").type(" ");
  cam.type("R");
  cam.type("L").press({pckey::down, pckey::down, pckey::down}).type("K1");
  cam.snap("list", "The list of calls").press({pckey::enter});
  cam.snap("list-label", "The list of calls: the label window").press({pckey::esc, pckey::del});
  cam.snap("list-remove", "The list of calls: removing a label").type("N").press({pckey::f1 + 0x400});
  cam.snap("sent-which", "Marking as sent: which labels").type("\r");
  cam.snap("sent-file", "Marking as sent: the ADIF file").type("\r");
  cam.snap("sent-figures", "Marking as sent: the figures").type(" ");
  cam.snap("sent-remove", "Marking as sent: removing the marked labels").type("N").press({pckey::esc});
  cam.type("Q").snap("quit", "Quit: the save question").type("N");
  cam.snap("quit-sure", "Quit: are you sure?").type("N");
}

// The main menu in the monochrome colours.
void mono(camera& cam) {
  shippedlist();
  cam.type(" \rY").snap("mainmenu-mono", "The main menu with -m (monochrome)");
}

// A first call typed, the program left without saving: the journal keeps it
// and the next start offers it back.
void journal(camera& cam) {
  shippedlist();
  qsl rec{};
  std::strcpy(rec.call, "DL1ABC");
  std::strcpy(rec.q1, " ");
  std::strcpy(rec.q2, "5  JAN 24 1234Z 14MHz  2xCW  599");
  std::strcpy(rec.q3, " ");
  std::strcpy(rec.q4, "           TNX FB QSO");
  rec.ck = qsl_mark;
  unsigned char img[recsize];
  recimage(&rec, img);
  std::string bytes(reinterpret_cast<const char*>(img), recsize);
  writefile("QSL.DAT.JNL", jnlheader("QSL.DAT") + bytes + bytes);
  cam.type(" \rY").snap("journal", "The journal of typed calls found at start-up").type("Y");
}

// Quit with too little room on the data file's drive.
void diskfull(camera& cam) {
  shippedlist();
  quit_diskavail = [](const char*) -> std::uint64_t { return 100; };
  cam.type(" \rYE").type("DL1ABC").press({pckey::up}).type("\r").press({pckey::esc});
  cam.type("Q").type("Y").snap("diskspace", "Quit: insufficient disk space").type("B");
}

// The entry form when memory runs short.
void memory(camera& cam) {
  shippedlist();
  cam.type(" \rY").then([] { chain_memlimit(chain_memused()); }).type("E");
  cam.snap("memory", "The QSO entry form: insufficient memory").type(" ");
}

// A bureau list with a line the reader refuses.
void bureauerr(camera& cam) {
  writefile("BUREAU.LST",
            "; a list with a mistake in it\r\n"
            "*Germany: DL,DA,DB,DC,DD,DF,DG,DH,DJ,DK,DM,DN,DO,DP,DQ,DR;\r\n"
            "*Fed. Rep. of Germany: DL, DA, DB;\r\n");
  cam.type(" ").snap("bureauerr", "The bureau list error screen");
}

// A sheet table with a line that does not fit its page.
void sheeterr(camera& cam) {
  shippedlist();
  writefile("SHEETS.LST",
            "; my sheets\r\n"
            "Avery L7160: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1\r\n"
            "Avery L7161: mm 210 297 3 7 63.5 46.6 7.25 8.7 66.0 46.6\r\n");
  cam.type(" \rYE").type("DL1ABC\r").type(qsorow({"5", "JAN", "24", "1234", "14", "CW", "599"}));
  cam.press({pckey::down, pckey::down}).type("\r\r").press({pckey::esc});
  cam.type("PS").snap("pdf-tablerr", "PDF label sheets: a wrong line in SHEETS.LST").type(" ");
}

// No bureau list anywhere, the installed place as the package has it:
// the fatal exit.
void fatal(camera& cam) {
  datadirs_set({"/usr/share/labrix"});
  cam.type(" ").snap("fatal", "The fatal exit screen");
}

// LBXPATH naming a directory without the list: a message of two rows.
void fatallbxpath(camera& cam) {
  setenv("LBXPATH", "qsl", 1);
  cam.type(" ").snap("fatal-lbxpath", "The fatal exit screen: LBXPATH without the bureau list");
}

// Hands labels on to the reader frame and stops for a picture once the
// progress line shows.
class pausing : public impsink {
 public:
  explicit pausing(impsink& frame) : real(frame) {}
  bool put(const implabel& lab) override {
    bool ok = real.put(lab);
    if (++n == 12) con_key();
    return ok;
  }

 private:
  impsink& real;
  int n = 0;
};

// The "Confirming" reader, stopping for the picture.
int pausedlines(linesrc& in, impsink& out) {
  pausing p(out);
  return rdimport_lines(in, p);
}

// The reading window of a CT label file import, caught in the middle.
void reading(camera& cam) {
  shippedlist();
  std::string lbl;
  for (int i = 0; i < 25; ++i)
    lbl += "Confirming QSO with:  DL" + std::to_string(100 + i) +
           "AA\r\n\r\n20-JAN-24  1315  20M  SSB  59\r\n\r\n\r\n\r\n";
  writefile("CQWW.LBL", lbl);
  cam.snap("reading", "Import: the reading window").type(" ");
}

// Runs the CT reader's frame on its own, as the import data menu starts it.
void readingrun() {
  setmain_w(sclr.tx, sclr.bk);
  numpx = maketbl();
  initchn();
  mksep();
  readframe("CQWW.LBL", "Reading import label file.", "POINTER ERROR in routine RDIMPORT!\n", pausedlines);
}

// The packing list of a morning's cards: the name, then the list.
void packing(camera& cam) {
  shippedlist();
  cam.snap("packing-name", "The packing list: the file name").type("\r");
  cam.then([] { fs::copy_file("PACKING.PDF", packpdf, fs::copy_options::overwrite_existing); });
  cam.snap("packing", "The packing list").press({pckey::esc});
}

// Stores the calls of the packing scene, each with QSOs on up to three
// lines, and runs the packing list.
void packingrun() {
  setmain_w(sclr.tx, sclr.bk);
  numpx = maketbl();
  bundle_names(ctyname);
  initchn();
  mksep();
  const char* calls[] = {"DL1ABC", "DL2XYZ", "DK3QT",  "DJ5MN", "DF1AA",  "DO7PQ",  "G4ABC",  "M0XYZ",
                         "G3KLM",  "F5XYZ",  "F6ABC",  "I2ABC", "JA1XYZ", "JA3ABC", "JH1QRP", "K1ABC",
                         "W1AW",   "N2XYZ",  "OE1ABC", "YA1BC", "ZS6AA",  "DL9ZZ",  "W6ABC"};
  int n = 0;
  for (const char* call : calls) {
    qsl* r = newrec(4);
    std::strcpy(r->call, call);
    std::strcpy(r->q1, "20-JAN-24  1315  20M  SSB  59");
    std::strcpy(r->q2, n % 3 ? "21-JAN-24  0810  40M  CW   599" : " ");
    std::strcpy(r->q3, n % 4 == 1 ? "22-JAN-24  1930  15M  FT8  -07" : " ");
    std::strcpy(r->q4, "        Tnx QSO 73");
    putcty(r->cty, sizeof r->cty, call);
    store(r);
    ++n;
  }
  packlist();
}

// One scene: a fresh state in a scratch directory, then the script, played
// on the whole program (or on the part that run names).
struct scene {
  const char* name;
  std::function<void(camera&)> script;
  std::vector<const char*> args;
  std::function<void()> run;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: screens OUTDIR [SOURCEDIR]\n";
    return 2;
  }
  std::string outdir = fs::absolute(argv[1]).string();
  if (argc > 2) source_dir = fs::absolute(argv[2]).string();
  fs::create_directories(outdir);
  sheetpdf = (fs::path(outdir) / "sheet.pdf").string();
  coverpdf = (fs::path(outdir) / "covers.pdf").string();
  packpdf = (fs::path(outdir) / "packing.pdf").string();
  std::vector<scene> scenes = {
      {"tour", tour, {}, {}},         {"mono", mono, {"-m"}, {}},           {"journal", journal, {}, {}},
      {"diskfull", diskfull, {}, {}}, {"memory", memory, {}, {}},           {"bureauerr", bureauerr, {}, {}},
      {"fatal", fatal, {}, {}},       {"reading", reading, {}, readingrun}, {"sheeterr", sheeterr, {}, {}},
      {"fatallbxpath", fatallbxpath, {}, {}},
      {"packing", packing, {}, packingrun},
  };
  int missed = 0, taken = 0;
  for (const scene& sc : scenes) {
    scratch dir;
    camera cam(outdir);
    freshstate(cam);
    sc.script(cam);
    for (const std::string& name : play(cam, sc.args, sc.run)) {
      std::cerr << "screens: scene " << sc.name << " never reached " << name << "\n";
      ++missed;
    }
    taken += cam.taken;
  }
  std::cout << "screens: " << taken << " pictures in " << outdir << "\n";
  return missed ? 1 : 0;
}
