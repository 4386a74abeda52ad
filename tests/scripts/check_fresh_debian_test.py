#!/usr/bin/env python3
"""scripts/check-fresh-debian refuses a root folder that is there already, as any user, and leaves it as it was."""
import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-fresh-debian")


class FreshDebianCheck(unittest.TestCase):
    def test_an_existing_folder_is_refused_and_kept(self):
        with tempfile.TemporaryDirectory() as temp:
            # An ordinary user: the refusal comes before anything that needs root.
            bin_dir = os.path.join(temp, "bin")
            os.mkdir(bin_dir)
            with open(os.path.join(bin_dir, "id"), "w") as f:
                f.write("#!/bin/sh\necho 1000\n")
            os.chmod(os.path.join(bin_dir, "id"), 0o755)
            root = os.path.join(temp, "root")
            os.makedirs(os.path.join(root, "work"))
            with open(os.path.join(root, "work", "notes.txt"), "w") as f:
                f.write("kept\n")
            env = {**os.environ, "FRESH_ROOT": root, "PATH": bin_dir + os.pathsep + os.environ["PATH"]}
            result = subprocess.run([SCRIPT, "bookworm"], env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(result.stdout, "")
            self.assertEqual(result.stderr, f"check-fresh-debian: {root} already exists; remove it first.\n")
            with open(os.path.join(root, "work", "notes.txt")) as f:
                self.assertEqual(f.read(), "kept\n")


unittest.main()
