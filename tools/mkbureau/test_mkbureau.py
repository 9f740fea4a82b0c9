#!/usr/bin/env python3
"""Tests of mkbureau.py: a built list resolves calls as cty.dat does, and the
check rejects lists that break the reader's line rules.

    python3 tools/mkbureau/test_mkbureau.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import mkbureau  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
SHIPPED = os.path.join(REPO, "data", "BUREAU.LST")
SYSTEM_CTY = "/usr/share/hamradio-files/cty.dat"
NO_BUREAU_COPY = os.path.join(HERE, "no-bureau.txt")

# A small country file in cty.dat's layout. Greenland gets many prefixes that
# no shorter one covers, so that its list has to go over several lines.
_GREENLAND = ",".join("Q%d%s" % (d, c) for d in range(10) for c in "ABCDEFGHIJ")
CTY = """\
Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:
    I,IA,IB(15),IK[28],IT9,=IK0ABC,=IT9XYZ/P;
Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:
    IT9,IW9,IB9<37.5/-14.0>;
Sardinia:                 15:  28:  EU:   40.15:    -9.27:    -1.0:  IS:
    IM0,IS0,IW0U{EU},IW0V~-1.0~;
Scotland:                 14:  27:  EU:   56.82:     4.18:     0.0:  GM:
    GM,MM,=GM0ROC/R;
Rockall Bank:             14:  27:  EU:   57.60:    13.69:     0.0:  GM/r:
    =GM0ROC,=MM0ROC/P;
Greenland:                40:  05:  NA:   74.00:    42.78:     3.0:  OX:
    OX,=VER20240101,
    %s;
Semi;colon Land:          01:  01:  NA:    0.00:     0.00:     0.0:  XX9:
    XX9;
""" % _GREENLAND

NO_BUREAU = """\
# test list
XX9   Semi;colon Land
"""


def build(cty=CTY, no_bureau=NO_BUREAU):
    with tempfile.TemporaryDirectory() as d:
        c = os.path.join(d, "cty.dat")
        n = os.path.join(d, "no-bureau.txt")
        with open(c, "w") as f:
            f.write(cty)
        with open(n, "w") as f:
            f.write(no_bureau)
        entities, version = mkbureau.read_cty(c)
        rows = mkbureau.condense(entities)
        text = mkbureau.render(rows, mkbureau.read_no_bureau(n, entities), version)
    return text, entities


def lookup(text, call):
    countries, entries, _, _, _ = mkbureau.parse_list(text)
    return mkbureau.reader_lookup(entries, countries, call)


class BuildTest(unittest.TestCase):
    def setUp(self):
        self.text, self.entities = build()
        self.lines = [l for l in self.text.splitlines() if not l.startswith(";")]

    def test_list_passes_its_own_check(self):
        errors, stats = mkbureau.check(self.text, self.entities)
        self.assertEqual(errors, [])
        self.assertEqual(stats["countries"], 6)      # Sicily, WAE only, left out
        self.assertEqual(stats["unmarked"], 1)

    def test_calls_resolve_as_in_country_file(self):
        cases = {
            "IK0XYZ": "ITALY",          # IK dropped, I covers it
            "IT9ABC": "ITALY",          # Sicily's prefixes fall to Italy
            "IW9ABC": "ITALY",
            "IS0ABC": "SARDINIA",
            "IW0UAB": "SARDINIA",
            "IW0AAA": "ITALY",
            "GM0ROC": "SCOTLAND",       # exact calls are dropped
            "OX3DAB": "GREENLAND",
            "Q7JAB": "GREENLAND",
            "XX9AA": "SEMI,COLON LAND",
            "ZZ1ZZ": None,
        }
        for call, want in cases.items():
            self.assertEqual(lookup(self.text, call), want, call)

    def test_condensed_and_keys(self):
        italy = [l for l in self.lines if l.startswith("*Italy:")]
        self.assertEqual(len(italy), 1)
        self.assertTrue(italy[0].split(":", 1)[1].strip().startswith("I;"))
        sardinia = [l for l in self.lines if l.startswith("*Sardinia:")][0]
        self.assertIn(" IS0,", sardinia)        # IS belongs to Italy: own prefix
        rockall = [l for l in self.lines if l.startswith("*Rockall Bank:")][0]
        self.assertIn(" GMR/;", rockall)        # a key no call starts with
        self.assertEqual(lookup(self.text, "GM/R1ABC"), "SCOTLAND")
        self.assertIn("cty.dat version 20240101", self.text)

    def test_long_country_is_split_with_its_dpx_first(self):
        green = [l for l in self.lines if l.startswith("*Greenland:")]
        self.assertGreater(len(green), 1)
        for l in green:
            self.assertLessEqual(len(l) + 1, mkbureau.MAX_LINE)
            self.assertEqual(l.split(":", 1)[1].strip().split(",")[0], "OX")

    def test_unmarked_and_sanitised_name(self):
        line = [l for l in self.lines if "XX9" in l][0]
        self.assertTrue(line.startswith("Semi,colon Land:"), line)
        self.assertIn("DXCC name Semi;colon Land", line)


class CheckCatchesFaults(unittest.TestCase):
    """Each edit breaks one rule of the reader; the check must say so."""

    def setUp(self):
        self.text, self.entities = build()

    def errors(self, text, with_cty=True):
        return mkbureau.check(text, self.entities if with_cty else None)[0]

    def test_missing_prefix(self):
        bad = self.text.replace(",IW0U,", ",")
        self.assertNotEqual(bad, self.text)
        self.assertTrue(any("prefix IW0U gives ITALY" in e for e in self.errors(bad)))

    def test_key_that_catches_calls(self):
        # "GM/R" matches no prefix of cty.dat, but it would take a visitor's
        # call such as GM/RA3XYZ from Scotland: the key must not look like that.
        with tempfile.TemporaryDirectory() as d:
            calls = os.path.join(d, "calls")
            with open(calls, "w") as f:
                f.write("GM/RA3XYZ\nGM4ABC\n")
            self.assertEqual(mkbureau.check(self.text, self.entities, [calls])[0], [])
            bad = self.text.replace(" GMR/;", " GM/R;")
            self.assertNotEqual(bad, self.text)
            errs = mkbureau.check(bad, self.entities, [calls])[0]
        self.assertTrue(any("GM/RA3XYZ" in e for e in errs), errs)

    def test_line_rules(self):
        cases = {
            "*Long: L1," + ",".join(["LL"] * 130) + ";\n": "characters with its line end",
            "*Eq: EQ,=EQ1A;\n": "forbidden character",
            "*Blank: BL, BM;\n": "forbidden character",
            "*Semi: SE\n": "needs NAME",
            "Six: ABCDEF;\n": "the most on a line without",
            "*Dup: DU,OX;\n": "OX is already a prefix of OX",
            "*Other: OX,OY;\n": "key OX already names GREENLAND",
            "*Empty: EM,,EN;\n": "empty prefix",
            "*Twelve: TW,TW1234567890;\n": "over 11 characters",
        }
        for line, message in cases.items():
            errs = self.errors(self.text + line, with_cty=False)
            self.assertTrue(any(message in e for e in errs), (line, errs))
        self.assertEqual(self.errors(self.text + "*Fine: QQ,QQ1;  note: x\n; c\n", False), [])

    def test_entry_limit(self):
        many = "".join("*C%04d: Q%04d;\n" % (i, i) for i in range(mkbureau.MAX_ENTRIES))
        self.assertTrue(any("over 2499" in e for e in self.errors(self.text + many, False)))


@unittest.skipUnless(os.path.exists(SYSTEM_CTY) and os.path.exists(NO_BUREAU_COPY),
                     "hamradio-files not installed")
class ShippedList(unittest.TestCase):
    def test_shipped_list_is_a_fresh_build(self):
        out = subprocess.run([sys.executable, os.path.join(HERE, "mkbureau.py"),
                              SYSTEM_CTY, NO_BUREAU_COPY],
                             check=True, capture_output=True, text=True).stdout
        with open(SHIPPED, newline="") as f:
            shipped = f.read()
        version = mkbureau.read_cty(SYSTEM_CTY)[1]
        if "cty.dat version %s." % version not in shipped:
            self.skipTest("installed cty.dat %s is not the one the list was built from" % version)
        self.assertEqual(out, shipped)

    def test_shipped_list_check(self):
        with open(SHIPPED, newline="") as f:
            shipped = f.read()
        errors, stats = mkbureau.check(shipped, mkbureau.read_cty(SYSTEM_CTY)[0])
        self.assertEqual(errors, [])
        self.assertLess(stats["entries"], mkbureau.TARGET_ENTRIES)


if __name__ == "__main__":
    unittest.main()
