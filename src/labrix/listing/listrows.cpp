#include "labrix/listing/listrows.h"

#include <cstring>

#include "toolkit/errexit.h"

namespace {

// Ends the program on a record without its marker.
qsl* checked(qsl* r) {
  if (!r || r->ck != qsl_mark) errexit("POINTER ERROR IN ROUTINE LISTCALLS");
  return r;
}

// True when the labels without a bureau are not empty: the separator's
// heading is shown.
bool sepshown() { return checked(sep->next) != tail; }

// The heading row of the group a record of the bureau part begins.
lrow headrow(qsl* r) { return lrow{r, true}; }

// True when a record of the bureau part begins its group.
bool begins(const qsl* r) {
  const qsl* p = checked(r->last);
  return p == head || std::strcmp(p->cty, r->cty) != 0;
}

// The heading of the bureau group of a record before the separator.
lrow groupof(const qsl* r) { return headrow(checked(chain_from(r->cty, ""))); }

}  // namespace

bool tobureau(const qsl* r) { return std::strcmp(r->cty, sep->cty) < 0; }

lrow labelrow(qsl* r) { return lrow{r, false}; }

lrow firstrow() {
  qsl* n = checked(head->next);
  if (n != sep) return headrow(n);
  return sepshown() ? headrow(sep) : lrow{};
}

lrow lastrow() {
  qsl* p = checked(tail->last);
  if (p != sep) return labelrow(p);
  p = checked(sep->last);
  return p == head ? lrow{} : labelrow(p);
}

lrow nextrow(lrow r) {
  if (r.head) return labelrow(r.rec == sep ? checked(sep->next) : r.rec);
  qsl* n = checked(r.rec->next);
  if (n == tail) return {};
  if (n == sep) return sepshown() ? headrow(sep) : lrow{};
  return tobureau(n) && begins(n) ? headrow(n) : labelrow(n);
}

lrow prevrow(lrow r) {
  if (r.head) {
    qsl* p = checked(r.rec->last);
    return p == head ? lrow{} : labelrow(p);
  }
  if (tobureau(r.rec)) return begins(r.rec) ? headrow(r.rec) : labelrow(checked(r.rec->last));
  qsl* p = checked(r.rec->last);
  return p == sep ? headrow(sep) : labelrow(p);
}

lrow nextheading(lrow r) {
  if (r.rec == sep || !tobureau(r.rec)) return {};
  qsl* n = checked(chain_past(r.rec->cty));
  if (n == sep) return sepshown() ? headrow(sep) : lrow{};
  return n == tail ? lrow{} : headrow(n);
}

lrow prevheading(lrow r) {
  if (!r.head) return tobureau(r.rec) ? groupof(r.rec) : headrow(sep);
  qsl* p = checked(r.rec->last);
  return p == head ? lrow{} : groupof(p);
}

lrow foundrow(qsl* r) {
  if (r == sep) r = checked(sep->next);
  return r == tail ? lastrow() : labelrow(checked(r));
}
