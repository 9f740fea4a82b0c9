/*
 * Writes the label walk's records as comma-separated lines, every field in quotes.
 */
#include "labrix/comdel.h"

#include <initializer_list>

#include "labrix/labelwalk.h"

std::string comline(const qsl* rec) {
  std::string s = "\"";
  s += labfield(rec->call);
  for (const auto* q : {&rec->q1, &rec->q2, &rec->q3, &rec->q4}) {
    // Closes one field and opens the next: A then B gives "A","B".
    s += "\",\"";
    s += labfield(*q);
  }
  s += "\"\r\n";
  return s;
}

int wtcomdel(std::FILE* fp) {
  const char* msg = "POINTER ERROR IN WTCOMDEL";
  int n = 0;
  for (qsl* rec = labfirst(msg); labgives(rec);) {
    // A nonzero result ends the walk and goes to the caller.
    if (int err = labput(fp, comline(rec))) return err;
    rec = labnext(rec, msg);
    labprogress(++n);
  }
  return 0;
}
