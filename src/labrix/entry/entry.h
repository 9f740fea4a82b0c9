// The QSO entry form: one call, up to three QSOs and a comment per label,
// confirmed in the OK field and stored into the chain.
#pragma once

// A prompt of the form: screen column, row and text.
struct formprompt {
  int x, y;
  const char* pstr;
};

// A field of the form: position, the most characters it takes, the
// template that blanks it, and the fields reached by the editor's results
// mv_right (ENTER, TAB, Right), mv_down, mv_left (Shift-TAB, Left) and mv_up.
struct formdata {
  int x, y, len;
  const char* dflt;
  int next[4];
};

inline constexpr int nprompts = 9;
inline constexpr int nflds = 24;
inline constexpr int fld_call = 0;
inline constexpr int fld_comment = 22;
inline constexpr int fld_ok = 23;

// The entry buffers, one per field.
extern char eqso[nflds][33];
extern const formprompt entform[nprompts];
extern const formdata qentdat[nflds];

// Runs the form until ESC or until memory runs short; returns 0.
int enterq();
// Blanks every field, empties the call and QSO buffers, sets OK to "Y" and
// shows the comment again.
void initflds();
// Builds in qsoptr (36 bytes) the label line of QSO row fld (1 to 3).
void xferqso(char* qsoptr, int fld);
