// The rows of the list of calls: a row per label in the chain's order, a
// heading row in front of every bureau's labels and one, the separator's
// "NO BUREAU!", in front of the labels without a bureau (when there are
// any).  A row is found from its neighbour along the chain's links, or
// through its index; none is found by a walk over the chain.
#pragma once

#include "labrix/chain/chain.h"

// A row: the label of rec, or the heading of the group rec begins (the
// separator's row is always a heading).  No record: no row.
struct lrow {
  qsl* rec = nullptr;
  bool head = false;
  explicit operator bool() const { return rec != nullptr; }
  friend bool operator==(const lrow&, const lrow&) = default;
};

// True when a record stands before the separator: a label for a bureau.
bool tobureau(const qsl* r);
// The label row of a record.
lrow labelrow(qsl* r);
// The first and last rows; none when no call is held.
lrow firstrow();
lrow lastrow();
// The row after and the row before a row; none past the ends.
lrow nextrow(lrow r);
lrow prevrow(lrow r);
// The next heading after a row, and the heading before it (the heading
// of its own group for a label); none past the ends.
lrow nextheading(lrow r);
lrow prevheading(lrow r);
// The row of a record found by key: its label, the first label after
// the separator for the separator, and for tail the last row.
lrow foundrow(qsl* r);
