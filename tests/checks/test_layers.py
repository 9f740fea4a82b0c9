#!/usr/bin/env python3
"""Tests of the layer check on a tiny source tree
(tests/fixtures/layers/src): the tree as it is passes, and each include
that runs against the floors, added to a copy, is named by file and line.

    python3 tests/checks/test_layers.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layers  # noqa: E402

TREE = os.path.join(HERE, "..", "fixtures", "layers", "src")

# One fault each: the file that gets the include, the include, and what the
# check must say about it.
FAULTS = [
    ("up from the ground floor, a use never made", "platform/files.cpp", "toolkit/keys.h",
     "platform/files.cpp:2: #include \"toolkit/keys.h\": platform may never use toolkit"),
    ("up to a higher floor", "console/console.h", "labrix/chain/chain.h",
     "console/console.h:5: #include \"labrix/chain/chain.h\": labrix/chain is on a higher floor than console"),
    ("up from the chain to the program", "labrix/chain/chain.h", "labrix/app/program.h",
     "labrix/chain/chain.h:5: #include \"labrix/app/program.h\": labrix/chain may never use labrix/app"),
    ("sideways on one floor", "labrix/chain/chain.h", "labrix/bureau/lookup.h",
     "labrix/chain/chain.h:5: #include \"labrix/bureau/lookup.h\": labrix/chain and labrix/bureau are rooms of one floor"),
    ("the terminal back end from the core", "toolkit/keys.h", "console/term/terminal.h",
     "toolkit/keys.h:5: #include \"console/term/terminal.h\": console/term/ is used by main.cpp alone"),
    ("a header that is not there", "toolkit/keys.h", "toolkit/nowhere.h",
     "toolkit/keys.h:5: #include \"toolkit/nowhere.h\": no such file in the tree"),
    ("two modules of one folder including each other", "labrix/chain/chain.h", "labrix/chain/index.h",
     "modules that include each other: labrix/chain/chain, labrix/chain/index"),
]


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="layers-")
        self.top = os.path.join(self.work, "src")
        shutil.copytree(TREE, self.top)

    def tearDown(self):
        shutil.rmtree(self.work)

    def add_include(self, rel, header):
        with open(os.path.join(self.top, rel), "a", encoding="utf-8") as f:
            f.write('#include "%s"\n' % header)

    def test_the_fixture_keeps_to_the_floors(self):
        self.assertEqual(layers.check(self.top), [])

    def test_each_fault_is_named_with_its_file_and_line(self):
        for what, rel, header, said in FAULTS:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                self.add_include(rel, header)
                faults = layers.check(self.top)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(said, faults[0])

    def test_a_folder_in_no_floor_is_named_once(self):
        os.makedirs(os.path.join(self.top, "labrix", "roster"))
        with open(os.path.join(self.top, "labrix", "roster", "roster.cpp"), "w", encoding="utf-8") as f:
            f.write('#include "labrix/chain/chain.h"\n#include "toolkit/keys.h"\n')
        (fault,) = layers.check(self.top)
        self.assertIn("labrix/roster: a folder in no floor", fault)

    def test_a_circle_names_every_include_on_it(self):
        self.add_include("labrix/chain/chain.h", "labrix/chain/index.h")
        (fault,) = layers.check(self.top)
        self.assertIn("labrix/chain/chain.h:5: #include \"labrix/chain/index.h\"", fault)
        self.assertIn("labrix/chain/index.h:4: #include \"chain.h\"", fault)

    def test_the_script_fails_and_prints_each_offending_include(self):
        self.add_include("platform/files.cpp", "toolkit/keys.h")
        self.add_include("labrix/chain/chain.h", "labrix/app/program.h")
        run = subprocess.run([sys.executable, os.path.join(HERE, "layers.py"), self.top],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("platform/files.cpp:2:", run.stdout)
        self.assertIn("labrix/chain/chain.h:5:", run.stdout)
        self.assertIn("2 faults", run.stdout)

    def test_the_script_passes_a_tree_that_keeps_to_the_floors(self):
        run = subprocess.run([sys.executable, os.path.join(HERE, "layers.py"), self.top],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
