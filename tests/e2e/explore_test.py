#!/usr/bin/env python3
"""cmake/explore.py against the programs of the build: a program stopped with SIGSTOP in the
middle of a run, at its start before its first window, inside one of the script's own waits or
inside a pointer move onto the place the pointer already is, is a hang, found with its threads'
stacks, and the exploration exits 1; the script's own calls are pinged and wait for nothing that
cannot come; a stack shows this tree's frames however deep; a process another tracer holds gets
the reason and its threads as /proc shows them; the saves that wrote no file say why.

    explore_test.py <explore.py> <build> [unittest arguments, e.g. -k start]
"""
import importlib.util
import os
import signal
import subprocess
import re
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


def script():
    """cmake/explore.py as a module (no byte code written into the source tree)."""
    sys.dont_write_bytecode = True
    spec = importlib.util.spec_from_file_location("explore", EXPLORE)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class ExploreTest(unittest.TestCase):
    def found_hang(self, program, seed, *args):
        """Explores one run of the seed, its program stopped as args say, with a hang bound of 5 s:
        it exits 1 with one finding. What it printed, and the finding's steps and gdb's output (none
        when the finding kept none)."""
        with tempfile.TemporaryDirectory() as out:
            code, said = explore(program, "--replay", seed, *args, "--hang-seconds", 5, "--out", out)
            self.assertEqual(code, 1, said)
            self.assertIn("findings: 1", said)
            kept = os.path.join(out, program, str(seed))
            detail = os.path.join(kept, "detail.txt")
            return said, read(kept, "steps.txt"), read(detail) if os.path.exists(detail) else ""

    def test_a_stopped_program_is_a_hang_with_its_stacks(self):
        said, steps, stacks = self.found_hang("cvcad", 11, "--steps", 6, "--stop-at", 2)
        self.assertIn("did not answer a ping within 5 s before step 3", said)
        # the finding prints the main thread's stack and the other threads' tops, not gdb's chatter
        self.assertRegex(said, r"main thread \(LWP \d+ \"CvCAD\"\):\n    #0 \S")
        self.assertRegex(said, r"the other \d+ threads' tops")
        self.assertNotIn("[New LWP", said)
        self.assertIn("Thread 1", stacks)
        self.assertIn("#0", stacks)
        self.assertIn("the program stopped with SIGSTOP after step 2", steps)
        # every step says the windows it met, the main window first
        self.assertIn("| windows: demo.qvdr - CvCAD [main]", steps)
        # the run read the registered commands before its steps
        self.assertRegex(said, r"commands started: \d+ of [1-9]\d* registered")

    def test_a_program_stopped_at_its_start_is_a_hang(self):
        # CvP stopped before its first window: no window in the start bound is no answer
        said, steps, _ = self.found_hang("cvp", 2, "--start", "demo", "--steps", 3, "--stop-at", "start",
                                         "--start-seconds", 5)
        self.assertIn("the program showed no window within 5 s of its start while the start waited for the window "
                      "'Вход в модуль'", said)
        self.assertRegex(said, r"main thread \(LWP \d+ \"CvP\"\):\n    #0 \S")
        self.assertIn("the program stopped with SIGSTOP at its start", steps)

    def test_a_freeze_inside_a_steps_wait_is_found(self):
        # Stopped as a step's wait for the program begins (a wait of 5 s: nothing changes while it
        # is stopped) and continued after 9 s: a ping only after the wait (at 5.2 s, answered at
        # 9 s) would not see it; the ping kept in flight during the wait does.
        said, steps, _ = self.found_hang("cvcad", 11, "--steps", 30, "--stop-in-wait", 0, "--stop-for", 9)
        self.assertRegex(said, r"did not answer a ping within 5 s while step \d+ waited for")
        self.assertRegex(steps, r"the program stopped with SIGSTOP while step \d+ waited for")

    def test_a_freeze_inside_a_pointer_move_onto_its_place_is_found(self):
        # Stopped as a click's move begins onto the place the pointer already is (the same button
        # of a message box clicked again) and continued after 10 s: a move that waits for a motion
        # that never comes, unpinged, outlasts the stop and the ping after it is answered.
        said, steps, _ = self.found_hang("cvcad", 24, "--steps", 150, "--stop-in-move", 0, "--stop-for", 10)
        stop = re.search(r"the program stopped with SIGSTOP while step (\d+) moved the pointer onto where it was "
                         r"\(\d+ \d+\)", steps)
        self.assertTrue(stop, steps)
        self.assertRegex(said, rf"did not answer a ping within 5 s (while|in the pause after|after) step "
                               rf"{stop.group(1)}\b")

    def test_the_scripts_own_calls_are_pinged_and_wait_for_nothing_that_cannot_come(self):
        module = script()
        with tempfile.TemporaryDirectory() as out:
            run = module.Run(module.arguments([BUILD, "cvcad", "--hang-seconds", "10"]), 1, out, [])
            try:
                run.xvfb, run.display = module.start_xvfb()
                run.env = run.environment()
                run.begin()
                # the probe tells the main window, which the pings go to, a moment after it shows
                until = time.time() + 120
                while not run.snapshot().main() and time.time() < until:
                    run.pause(0.1, "while the test waits for the main window")
                self.assertTrue(run.snapshot().main(), run.snapshot().summary())
                run.phase = "step 0"
                run.alive("before step 0")
                run.stop("in the test")
                # the X server moves the pointer whether the program answers or not: a move to a
                # place, onto it again and off the screen's edge each end before the ping's bound
                for x, y, at in ((660, 400, (660, 400)), (660, 400, (660, 400)), (5000, 420, (1599, 420))):
                    run.point(x, y)
                    self.assertEqual(run.pointer(), at)
                # a call that outlasts the bound: the ping kept in flight meanwhile finds the freeze
                with self.assertRaisesRegex(module.Hang, r"did not answer a ping within 10 s while step 0 ran xdotool"):
                    run.xdo("sleep", 60, timeout=120)
            finally:
                run.end()

    def test_a_stack_shows_this_trees_frames_however_deep(self):
        module = script()
        # gdb's stack of a main thread deep in a dialog's event loop: this tree's frames below
        # the top thirty are shown, the other frames between them counted
        other = "#{n}  0x00007f12345678{n:02d} in QCoreApplication::notifyInternal2(QObject*, QEvent*) () from " \
                "/lib/x86_64-linux-gnu/libQt6Core.so.6"
        frames = [other.format(n=n) for n in range(44)]
        frames[36] = "#36 0x0000555555a0b0c0 in cvp::TFormCT::AttachCTBtnClick (this=0x6120) at " \
                     "../engine/forms/styles/FormColorTable.cpp:182"
        frames[41] = "#41 0x0000555555a0b0c8 in main (argc=2, argv=0x7ffe) at ../engine/main/CvCADMain.cpp:20"
        said = 'Thread 1 (Thread 0x7f0000000040 (LWP 4711) "CvCAD"):\n' + "\n".join(frames) + "\n"
        summary, detail = module.stacks_of(said, 4711)
        self.assertEqual(detail, said)
        self.assertEqual(summary[0], 'main thread (LWP 4711 "CvCAD"):')
        self.assertEqual(summary[30:], ["  #29 QCoreApplication::notifyInternal2(QObject*, QEvent*) from "
                                        "/lib/x86_64-linux-gnu/libQt6Core.so.6",
                                        "  … 6 frames of other code",
                                        "  #36 cvp::TFormCT::AttachCTBtnClick at ../engine/forms/styles/FormColorTable.cpp:182",
                                        "  … 4 frames of other code",
                                        "  #41 main at ../engine/main/CvCADMain.cpp:20",
                                        "  … 2 frames of other code"])
        # gdb takes the whole stack of a process deeper than thirty frames
        deep = subprocess.Popen([sys.executable, "-c", "import sys\n"
                                 "def down(n): return list(map(down, [n - 1]))[0] if n else print('in', flush=True)"
                                 " or sys.stdin.read()\n"
                                 "down(12)"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(deep.stdout.readline(), "in\n")
            summary, detail = module.thread_stacks(deep.pid)
            depth = max(int(n) for n in re.findall(r"^#(\d+) ", detail, re.M))
            self.assertGreater(depth, 60, detail)
            self.assertRegex(summary[-1], r"^  … \d+ frames of other code$")
            self.assertEqual(len(summary), 1 + module.TOP_FRAMES + 1, summary)
        finally:
            deep.stdin.close()
            deep.wait(60)
            deep.stdout.close()

    def test_the_saves_that_wrote_no_file_say_why(self):
        module = script()
        with tempfile.TemporaryDirectory() as out:
            run = module.Run(module.arguments([BUILD, "cvcad"]), 5, out, [])
            try:
                # the run's own X server, on which the answers' keys go nowhere
                run.xvfb, run.display = module.start_xvfb()
                run.env = run.environment()

                def dialog(n):
                    return (f"window\t0x50{n}\tQFileDialog\t10 10 400 300\tСохранить {n}\tsave\n"
                            f"filter\t0x50{n}\tТаблицы (*.tbl)\n")

                def step(n, answered, open_after=(), shown="", written=""):
                    # the step answers the dialog; the program writes, shows, keeps windows open
                    run.phase = f"step {n}"
                    snap = module.Snapshot(dialog(answered))
                    run.answer_file_dialog(snap.windows[0], snap)
                    if written:
                        open(os.path.join(run.files, written), "w").close()
                    with open(run.probe + ".log", "a", encoding="utf-8") as f:
                        f.write(shown)
                    with open(run.probe, "w", encoding="utf-8") as f:
                        f.write("".join(dialog(d) for d in open_after))
                    run.reach.counts["steps"] += 1
                    run.news()

                step(0, 1, open_after=[1])
                step(1, 1, written="saved-2.tbl")
                step(2, 2, shown="shown\t0x509\tmessage\t\tНе удалось записать файл\n")
                step(3, 3, written="saved-4.tbl.bak")
                step(4, 4)
                step(5, 5, open_after=[5])
                step(6, 6, shown="shown\t0x50a\ttool\tВыгрузка отчета\n")
                run.check_saved()
                report = run.reach.report(0)
                self.assertIn("saves 7 (files written 1)", report)
                self.assertIn("  saves that wrote no file: 6\n"
                              "    seed 5, step 0: saved-1.tbl ('Сохранить 1'): its dialog stayed open and was answered "
                              "again in step 1\n"
                              "    seed 5, step 2: saved-3.tbl ('Сохранить 2'): the program then showed message '': "
                              "Не удалось записать файл\n"
                              "    seed 5, step 3: saved-4.tbl ('Сохранить 3'): written as saved-4.tbl.bak\n"
                              "    seed 5, step 4: saved-5.tbl ('Сохранить 4'): its dialog closed and the program said "
                              "nothing\n"
                              "    seed 5, step 5: saved-6.tbl ('Сохранить 5'): its dialog stayed open\n"
                              "    seed 5, step 6: saved-7.tbl ('Сохранить 6'): the program then showed tool "
                              "'Выгрузка отчета'\n", report)
            finally:
                run.end()

    def test_a_process_another_tracer_holds_is_told_by_its_threads(self):
        module = script()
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
