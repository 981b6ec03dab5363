#!/usr/bin/env python3
"""cmake/explore.py against the programs of the build: a program stopped with SIGSTOP in the
middle of a run, at its start before its first window, or inside one of the script's own waits
is a hang, found with its threads' stacks, and the exploration exits 1; a process another tracer
holds gets the reason and its threads as /proc shows them.

    explore_test.py <explore.py> <build> [unittest arguments, e.g. -k start]
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import time
import unittest

EXPLORE, BUILD = sys.argv.pop(1), sys.argv.pop(1)


def explore(*args):
    """Runs the exploration with those arguments: (exit code, what it printed)."""
    p = subprocess.run([sys.executable, EXPLORE, BUILD, *map(str, args)], capture_output=True, text=True, timeout=540)
    return p.returncode, p.stdout + p.stderr


def read(*path):
    with open(os.path.join(*path), encoding="utf-8") as f:
        return f.read()


class ExploreTest(unittest.TestCase):
    def test_a_stopped_program_is_a_hang_with_its_stacks(self):
        with tempfile.TemporaryDirectory() as out:
            seed = 11
            code, said = explore("cvcad", "--replay", seed, "--steps", 6, "--stop-at", 2, "--hang-seconds", 5,
                                 "--out", out)
            self.assertEqual(code, 1, said)
            self.assertIn("did not answer a ping within 5 s before step 3", said)
            self.assertIn("findings: 1", said)
            # the finding prints the main thread's stack and the other threads' tops, not gdb's chatter
            self.assertRegex(said, r"main thread \(LWP \d+ \"CvCAD\"\):\n    #0 \S")
            self.assertRegex(said, r"the other \d+ threads' tops")
            self.assertNotIn("[New LWP", said)
            kept = os.path.join(out, "cvcad", str(seed))
            stacks = read(kept, "detail.txt")
            self.assertIn("Thread 1", stacks)
            self.assertIn("#0", stacks)
            steps = read(kept, "steps.txt")
            self.assertIn("the program stopped with SIGSTOP after step 2", steps)
            # every step says the windows it met, the main window first
            self.assertIn("| windows: demo.qvdr - CvCAD [main]", steps)
            # the run read the registered commands before its steps
            self.assertRegex(said, r"commands started: \d+ of [1-9]\d* registered")

    def test_a_program_stopped_at_its_start_is_a_hang(self):
        # CvP stopped before its first window: no window in the start bound is no answer
        with tempfile.TemporaryDirectory() as out:
            code, said = explore("cvp", "--replay", 2, "--start", "demo", "--steps", 3, "--stop-at", "start",
                                 "--start-seconds", 5, "--hang-seconds", 5, "--out", out)
            self.assertEqual(code, 1, said)
            self.assertIn("the program showed no window within 5 s of its start while the start waited for the window "
                          "'Вход в модуль'", said)
            self.assertIn("findings: 1", said)
            self.assertRegex(said, r"main thread \(LWP \d+ \"CvP\"\):\n    #0 \S")
            self.assertIn("the program stopped with SIGSTOP at its start", read(out, "cvp", "2", "steps.txt"))

    def test_a_freeze_inside_a_steps_wait_is_found(self):
        # Stopped as a step's wait for the program begins (a wait of 5 s: nothing changes while it
        # is stopped) and continued after 9 s: a ping only after the wait (at 5.2 s, answered at
        # 9 s) would not see it; the ping kept in flight during the wait does.
        with tempfile.TemporaryDirectory() as out:
            seed = 11
            code, said = explore("cvcad", "--replay", seed, "--steps", 30, "--stop-in-wait", 0, "--stop-for", 9,
                                 "--hang-seconds", 5, "--out", out)
            self.assertEqual(code, 1, said)
            self.assertRegex(said, r"did not answer a ping within 5 s while step \d+ waited for")
            self.assertIn("findings: 1", said)
            self.assertRegex(read(out, "cvcad", str(seed), "steps.txt"),
                             r"the program stopped with SIGSTOP while step \d+ waited for")

    def test_a_process_another_tracer_holds_is_told_by_its_threads(self):
        spec = importlib.util.spec_from_file_location("explore", EXPLORE)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        held = subprocess.Popen([sys.executable, "-c", "import sys; sys.stdin.read()"], stdin=subprocess.PIPE)
        tracer = subprocess.Popen(["gdb", "-q", "-nx", "-p", str(held.pid)], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            until = time.time() + 120
            while not module.tracer_of(held.pid) and time.time() < until and tracer.poll() is None:
                time.sleep(0.05)
            self.assertEqual(module.tracer_of(held.pid), f"{tracer.pid} gdb")
            summary, detail = module.thread_stacks(held.pid)
            self.assertRegex(summary[0], rf"^no stacks: gdb took none \(.+\); the process is traced by {tracer.pid} gdb$")
            self.assertRegex("\n".join(summary), rf"LWP {held.pid} \"python3[^\"]*\": state t")
            self.assertIn("gdb said:", detail)
        finally:
            tracer.stdin.close()
            tracer.wait(60)
            held.stdin.close()
            held.wait(60)


if __name__ == "__main__":
    unittest.main()
