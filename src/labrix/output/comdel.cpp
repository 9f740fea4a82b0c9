#include "labrix/output/comdel.h"

#include <initializer_list>

#include "labrix/output/labelwalk.h"

std::string comline(const qsl* rec) {
  std::string s;
  comline(s, rec);
  return s;
}

void comline(std::string& out, const qsl* rec) {
  out += "\"";
  out += labfield(rec->call);
  for (const auto* q : {&rec->q1, &rec->q2, &rec->q3, &rec->q4}) {
    out += "\",\"";
    out += labfield(*q);
  }
  out += "\"\r\n";
}

int wtcomdel(std::FILE* fp) {
  const char* msg = "POINTER ERROR IN WTCOMDEL";
  int n = 0;
  std::string line;
  for (qsl* rec = labfirst(msg); labgives(rec);) {
    line.clear();
    comline(line, rec);
    if (int err = labput(fp, line)) return err;
    rec = labnext(rec, msg);
    labprogress(++n);
  }
  return 0;
}
