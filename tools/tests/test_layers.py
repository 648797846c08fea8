"""The layer order check on small trees: a tree that keeps the order passes,
and each way of breaking it is caught."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers.py")
FOLDERS = "low,low/inner,mid,double,upper,top"

# A tree that keeps the order: each folder includes itself and below; the
# tests of `low` use the test double, which stands on `mid`.
GOOD_TREE = {
    "low/Base.h": "",
    "low/Base.cpp": '#include "low/Base.h"\n#include <vector>\n',
    "low/inner/Deep.h": '#include "low/Base.h"\n',
    "mid/Mid.h": '#include "low/inner/Deep.h"\n#include "Local.h"\n',
    "mid/Local.h": "",
    "mid/tests/Rig.h": '#include "mid/Mid.h"\n',
    "double/Fake.h": '#include "mid/Mid.h"\n',
    "low/tests/BaseTests.cpp": '#include "double/Fake.h"\n#include "mid/tests/Rig.h"\n',
    "top/Main.cpp": '#include "double/Fake.h"\n',
    "outside/Any.cpp": '#include "top/Main.cpp"\n',
}


def run(tree, *extra):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run(
            [sys.executable, CHECKER, "--root", root, "--folders", FOLDERS,
             "--test-folder", "double", *extra],
            capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


class LayerCheck(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        self.assertEqual(run(GOOD_TREE), (0, ""))

    def test_upward_includes_fail_and_name_the_line(self):
        cases = [
            # (file changed, its text, the line expected in the report)
            ("low/Base.cpp", '#include "low/Base.h"\n#include "mid/Mid.h"\n',
             "low/Base.cpp:2: includes mid/Mid.h: mid lies above low"),
            # the deepest folder owns a file: low/inner is above low
            ("low/Base.h", '#include "low/inner/Deep.h"\n',
             "low/Base.h:1: includes low/inner/Deep.h: low/inner lies above low"),
            # the test double's own code is no test
            ("double/Fake.h", '#include "top/Main.cpp"\n',
             "double/Fake.h:1: includes top/Main.cpp: top lies above double"),
            # tests reach the double and below it, never further up
            ("low/tests/BaseTests.cpp", '#include "top/Main.cpp"\n',
             "low/tests/BaseTests.cpp:1: includes top/Main.cpp: top lies above low"),
        ]
        for path, text, line in cases:
            with self.subTest(path=path):
                code, report = run({**GOOD_TREE, path: text})
                self.assertEqual(code, 1)
                self.assertIn(line, report)
                self.assertEqual(len(report.splitlines()), 1, report)

    def test_a_reserved_folder_serves_only_tests_and_its_users(self):
        uses_double = {**GOOD_TREE, "upper/Feature.cpp": '#include "double/Fake.h"\n'}
        self.assertEqual(run(uses_double), (0, ""))
        code, report = run(uses_double, "--reserved", "double=top")
        self.assertEqual(code, 1)
        self.assertEqual(report, "upper/Feature.cpp:1: includes double/Fake.h: double is kept "
                                 "for tests and top\n")
        # top, the tests of low and double itself still use it
        self.assertEqual(run(GOOD_TREE, "--reserved", "double=top"), (0, ""))

    def test_an_allowance_covers_one_file_and_must_stay_in_use(self):
        broken = {**GOOD_TREE, "mid/Mid.h": '#include "top/Main.cpp"\n'}
        self.assertEqual(run(broken, "--allow", "mid/Mid.h=top"), (0, ""))
        self.assertEqual(run(broken, "--allow", "mid/Local.h=top")[0], 1)
        code, report = run(GOOD_TREE, "--allow", "mid/Mid.h=top")
        self.assertEqual(code, 1)
        self.assertIn("mid/Mid.h: allowed to include top but no longer does", report)

    def test_bad_arguments_are_refused(self):
        self.assertEqual(run(GOOD_TREE, "--allow", "mid/Mid.h=nowhere")[0], 2)
        self.assertEqual(run(GOOD_TREE, "--test-folder", "nowhere")[0], 2)
        self.assertEqual(run(GOOD_TREE, "--reserved", "double=nowhere")[0], 2)


if __name__ == "__main__":
    unittest.main()
