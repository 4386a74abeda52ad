#!/usr/bin/env python3
"""scripts/check-page-imports on a page of two folders: the table it reads must be the page's graph."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-page-imports")
GOOD = ["`b/` | —", "`a/` | `b/`"]


def run(rows, files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "architecture.md"), "w") as f:
            f.write("# Architecture\n\n### The page's folder imports\n\n| folder | imports directly |\n|---|---|\n")
            f.writelines(f"| {row} |\n" for row in rows)
            f.write("\n## Later\n\n| not | the | table |\n")
        for path, text in files.items():
            path = os.path.join(root, "web", "src", path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return result.returncode, result.stdout


# a/ imports b/ in each of the forms the page uses; b/ imports nothing of the page.
PAGE = {
    "lib/a/A.svelte": "<script lang=\"ts\">\n  import B from '$lib/b/B.svelte';\n</script>\n<p>text from '$lib/c/x'</p>\n",
    "lib/a/load.ts": "export const load = () => import('$lib/b/b');\nexport type { T } from '../b/b';\n",
    "lib/a/a.test.ts": "import { b } from '$lib/b';\n",
    "lib/b/b.ts": "import { x } from 'package';\n// import { a } from '$lib/a/load';\nexport const b = 1;\n",
    "lib/b/B.svelte": "<p>b</p>\n",
}


class PageImportCheck(unittest.TestCase):
    def test_the_table_of_the_page_passes(self):
        self.assertEqual(run(GOOD, PAGE), (0, "page imports: 0 faults\n"))

    def test_faults(self):
        cases = [
            ("an import against the table",
             GOOD, {**PAGE, "lib/b/b.ts": "import { load } from '$lib/a/load';\n"},
             "web/src/lib/b/b.ts: b/ may not import a/ ($lib/a/load)"),
            ("a dynamic import against the table",
             GOOD, {**PAGE, "lib/b/b.ts": "const a = () => import('../a/load');\n"},
             "web/src/lib/b/b.ts: b/ may not import a/ (../a/load)"),
            ("a listed import the folder does not make",
             ["`b/` | —", "`a/` | `b/`", "`c/` | `b/`"], {**PAGE, "lib/c/c.ts": ""},
             "c/ is listed as importing b/, but does not"),
            ("a cycle",
             ["`b/` | `a/`", "`a/` | `b/`"], {**PAGE, "lib/b/b.ts": "import { load } from '$lib/a/load';\n"},
             "the page's folder table has a cycle: b -> a -> b"),
            ("a folder without a row",
             ["`b/` | —"], PAGE, "a/: not in the page's folder table"),
            ("a row for a folder that is gone",
             GOOD + ["`gone/` | `a/`"], PAGE, "gone/ is in the page's folder table but not in the tree"),
            ("a module outside any folder",
             GOOD, {**PAGE, "lib/loose.ts": ""}, "web/src/lib/loose.ts: a page module outside any folder"),
        ]
        for name, rows, files, fault in cases:
            with self.subTest(name):
                code, output = run(rows, files)
                self.assertEqual(code, 1)
                self.assertIn(fault, output)


unittest.main()
