#!/usr/bin/env python3
"""scripts/setup run by a user on a machine without sudo says what to do instead of failing on sudo."""
import os
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "setup")
# What the script runs up to its package check; sudo is left out on purpose.
TOOLS = ["bash", "dirname", "sed", "head", "grep", "dpkg"]


class SetupWithoutSudo(unittest.TestCase):
    def test_missing_packages_without_sudo_say_what_to_do(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            for tool in TOOLS:
                os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
            # An ordinary user with a new enough Node.js and npm, and no package installed.
            for name, body in {"id": "echo 1000", "node": "echo v99.0.0", "npm": "exit 0",
                               "dpkg-query": "exit 1", "apt-get": "echo apt-get ran >&2; exit 1"}.items():
                with open(os.path.join(bin_dir, name), "w") as f:
                    f.write(f"#!/bin/sh\n{body}\n")
                os.chmod(os.path.join(bin_dir, name), 0o755)
            result = subprocess.run([os.path.join(bin_dir, "bash"), SCRIPT], env={"PATH": bin_dir},
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertRegex(result.stderr,
                             r"^setup: installing build-essential .* needs root and this machine has no sudo: "
                             r"run scripts/setup as root, or install those packages and run it again\.\n$")


unittest.main()
