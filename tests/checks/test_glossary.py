#!/usr/bin/env python3
"""Tests of the glossary check on a tiny tree and glossary: the pair as
written passes, and each fault, made in a copy, is named.

    python3 tests/checks/test_glossary.py
"""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import glossary  # noqa: E402

HEADER = """\
// The chain.
#pragma once

#include <cstdint>

// A record.
struct qsl {
  char call[12];
  int zck;
};
// The flaws of a label.
enum : unsigned {
  fl_cut = 1,  // cut
  fl_ctrl = 2,
};
extern qsl* head;
inline constexpr std::size_t recsize = 173;  // bytes
extern std::uint32_t (*probe)(const char* drive);
using keyfn = int (*)(const qsl* a, const qsl* b);
// Links a record in.
void store(qsl* rec);
template <std::size_t n>
std::uint64_t textbits(const void* p, bool& ended) {
  static_assert(n >= 1);
  return 0;
}
namespace dfio {
struct stream {};
}  // namespace dfio
"""

ROWS = [
    ("dfio", "The namespace of the data file's `stream`.", "chain/chain.h"),
    ("fl_cut", "A label's flaws: `fl_cut`, `fl_ctrl`.", "chain/chain.h"),
    ("head", "The head record.", "chain/chain.h"),
    ("keyfn", "A comparison of records.", "chain/chain.h"),
    ("probe", "The free-space probe.", "chain/chain.h"),
    ("qsl", "The record.", "chain/chain.h"),
    ("recsize", "The size of an image.", "chain/chain.h"),
    ("store", "Links a record in (`scan << 8 \\| ascii`).", "chain/chain.h"),
    ("textbits", "Eight bytes as a word.", "chain/chain.h"),
]


def hacking(rows):
    table = "".join("| `%s` | %s | `%s` |\n" % row for row in rows)
    return "# Hacking\n\n## Glossary\n\nWords.\n\n| name | what it is | file |\n|---|---|---|\n" + table


class GlossaryCheck(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="glossary-")
        self.top = os.path.join(self.work, "src")
        os.makedirs(os.path.join(self.top, "chain"))
        with open(os.path.join(self.top, "chain", "chain.h"), "w", encoding="utf-8") as f:
            f.write(HEADER)
        self.doc = os.path.join(self.work, "HACKING.md")

    def tearDown(self):
        shutil.rmtree(self.work)

    def faults(self, text):
        with open(self.doc, "w", encoding="utf-8") as f:
            f.write(text)
        return glossary.check(self.doc, self.top)

    def test_a_glossary_that_names_every_name_passes(self):
        self.assertEqual(self.faults(hacking(ROWS)), [])

    def test_each_fault_is_named(self):
        cases = [
            ("a name of the header without a row", ROWS[1:], "dfio, declared in chain/chain.h, has no row"),
            ("a row for a name the file does not hold",
             ROWS + [("zap", "Gone.", "chain/chain.h")], "zap is not declared in chain/chain.h"),
            ("a row whose file is not there",
             ROWS[:2] + [("head", "The head record.", "chain/head.h")] + ROWS[3:], "there is no chain/head.h"),
            ("a row for a word of the language",
             ROWS + [("unsigned", "The flags.", "chain/chain.h")], "unsigned is a word of the language"),
            ("a row broken by a bar",
             ROWS[:3] + [("keyfn", "a | b", "chain/chain.h")] + ROWS[4:], "a row of 4 cells instead of 3"),
            ("a row for a member of a type",
             ROWS + [("zck", "The marker.", "chain/chain.h")], "zck is not declared in chain/chain.h"),
            ("two rows of one name", ROWS + [ROWS[0]], "dfio has a row already"),
            ("rows out of order", ROWS[1:2] + ROWS[:1] + ROWS[2:], "dfio stands out of order (after fl_cut)"),
        ]
        for what, rows, said in cases:
            with self.subTest(what):
                found = self.faults(hacking(rows))
                self.assertTrue(any(said in line for line in found), found)

    def test_names_given_in_backticks_in_a_row_need_no_row_of_their_own(self):
        rows = [r if r[0] != "fl_cut" else ("fl_cut", "A label's flaws.", r[2]) for r in ROWS]
        found = self.faults(hacking(rows))
        self.assertEqual(found, ["%s: fl_ctrl, declared in chain/chain.h, has no row in the glossary" % self.doc])

    def test_the_members_of_a_type_need_no_row(self):
        self.assertNotIn("call", glossary.exported(HEADER))
        self.assertNotIn("zck", glossary.exported(HEADER))


if __name__ == "__main__":
    unittest.main()
