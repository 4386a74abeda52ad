#!/usr/bin/env python3
"""scripts/check-layer-includes on a two-folder tree: the table it reads must be the code's graph."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layer-includes")


def run(rows, b_includes_a=False, a_includes_b=True, links="vornalith_a: vornalith_b\nvornalith_b:\n"):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        for folder in ("a", "b"):
            os.makedirs(os.path.join(root, "src", folder))
        os.makedirs(os.path.join(root, "lib"))
        with open(os.path.join(root, "docs", "architecture.md"), "w") as f:
            f.write("# Architecture\n\n### The layer table\n\n| folder | targets | uses directly |\n|---|---|---|\n")
            f.writelines(f"| {row} |\n" for row in rows)
            f.write("\n## Commands\n\n| not | a | layer |\n")
        with open(os.path.join(root, "src", "a", "a.cpp"), "w") as f:
            f.write('#include "b/b.h"\n' if a_includes_b else "")
        with open(os.path.join(root, "src", "b", "b.h"), "w") as f:
            f.write('#include "a/a.h"\n#include <gtk/gtk.h>\n' if b_includes_a else "")
        with open(os.path.join(root, "src", "a", "a.h"), "w") as f:
            f.write("")
        with open(os.path.join(root, "links.txt"), "w") as f:
            f.write(links)
        result = subprocess.run([sys.executable, SCRIPT, root, os.path.join(root, "links.txt")],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


GOOD = ["src/b | vornalith_b | —", "src/a | vornalith_a | src/b"]


class LayerCheck(unittest.TestCase):
    def test_the_table_of_the_code_passes(self):
        self.assertEqual(run(GOOD), (0, "layer includes: 0 faults\n"))

    def test_faults(self):
        cases = [
            ("an include against the table",
             dict(rows=GOOD, b_includes_a=True), "src/b/b.h:1: src/b may not include src/a (a/a.h)"),
            ("a desktop include outside src/platform",
             dict(rows=GOOD, b_includes_a=True), "src/b/b.h:2: only src/platform may include the desktop toolkit"),
            ("a link against the table",
             dict(rows=GOOD, links="vornalith_a: vornalith_b\nvornalith_b: vornalith_a\n"),
             "CMake: vornalith_b links vornalith_a, which src/b may not use"),
            ("a listed use neither included nor linked",
             dict(rows=GOOD, a_includes_b=False, links="vornalith_a:\nvornalith_b:\n"),
             "src/a is listed as using src/b, but neither includes nor links it"),
            ("a cycle",
             dict(rows=["src/b | vornalith_b | src/a", "src/a | vornalith_a | src/b"], b_includes_a=True),
             "the layer table has a cycle: src/b -> src/a -> src/b"),
            ("a folder without a row",
             dict(rows=["src/a | vornalith_a | —"], a_includes_b=False, links="vornalith_a:\n"),
             "src/b: not in the layer table"),
            ("a target without a row",
             dict(rows=GOOD, links="vornalith_a: vornalith_b\nvornalith_b:\nvornalith-tool: vornalith_a\n"),
             "CMake: target vornalith-tool is not in the layer table"),
            ("a row for a folder that is gone",
             dict(rows=GOOD + ["src/gone | vornalith_gone | src/a"]),
             "src/gone is in the layer table but not in the tree"),
        ]
        for name, arguments, fault in cases:
            with self.subTest(name):
                code, output = run(**arguments)
                self.assertEqual(code, 1)
                self.assertIn(fault, output)


unittest.main()
