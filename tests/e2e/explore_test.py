#!/usr/bin/env python3
"""cmake/explore.py against CvCAD of the build: a program stopped with SIGSTOP in the middle of a
run is a hang, found with its threads' stacks, and the exploration exits 1.

    explore_test.py <explore.py> <build>
"""
import os
import subprocess
import sys
import tempfile
import unittest

EXPLORE, BUILD = sys.argv.pop(1), sys.argv.pop(1)


class ExploreTest(unittest.TestCase):
    def test_a_stopped_program_is_a_hang_with_its_stacks(self):
        with tempfile.TemporaryDirectory() as out:
            seed = 11
            p = subprocess.run([sys.executable, EXPLORE, BUILD, "cvcad", "--replay", str(seed), "--steps", "6",
                                "--stop-at", "2", "--hang-seconds", "5", "--out", out],
                               capture_output=True, text=True, timeout=540)
            said = p.stdout + p.stderr
            self.assertEqual(p.returncode, 1, said)
            self.assertIn("did not answer a ping within 5 s before step 3", said)
            self.assertIn("findings: 1", said)
            kept = os.path.join(out, "cvcad", str(seed))
            with open(os.path.join(kept, "detail.txt")) as f:
                stacks = f.read()
            self.assertIn("Thread 1", stacks)
            self.assertIn("#0", stacks)
            with open(os.path.join(kept, "steps.txt")) as f:
                steps = f.read()
            self.assertIn("2: the program stopped with SIGSTOP", steps)
            # every step says the windows it met, the main window first
            self.assertIn("| windows: demo.qvdr - CvCAD [main]", steps)
            # the run read the registered commands before its steps
            self.assertRegex(said, r"commands started: \d+ of [1-9]\d* registered")


if __name__ == "__main__":
    unittest.main()
