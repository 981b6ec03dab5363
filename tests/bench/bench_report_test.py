#!/usr/bin/env python3
"""bench-report.py against a stand-in benchmark program whose repetitions spread as each case says."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPORT = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "cmake/bench-report.py"

# The stand-in: per case, the seconds of each repetition, first run and later runs; the baseline takes 1 s.
PROGRAM = r'''#!/usr/bin/env python3
import json, re, sys
from pathlib import Path
TIMES = {
    "steady":    ([1.0, 1.05, 0.95, 1.0, 1.02], None),
    "slow":      ([1.5, 1.52, 1.48, 1.5, 1.51], None),
    "settles":   ([1.0, 2.0, 0.5, 1.0, 1.1],   [1.1, 1.12, 1.08, 1.1, 1.1]),
    "noisy":     ([1.0, 2.0, 0.5, 1.0, 1.1],   [0.6, 1.9, 1.0, 1.0, 1.0]),
    "base":      ([1.0] * 5, None),
}
args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if "=" in a)
names = re.findall(r"[a-z]+", args["benchmark_filter"])
seen = Path(args["benchmark_out"]).parent / "seen"
runs = seen.read_text().split() if seen.exists() else []
out = []
for n in names:
    first, later = TIMES[n]
    times = later if (later and n in runs) else first
    runs.append(n)
    out += [dict(run_name=n, run_type="iteration", cpu_time=t, real_time=t, time_unit="s") for t in times]
seen.write_text(" ".join(runs))
Path(args["benchmark_out"]).write_text(json.dumps({"benchmarks": out}))
'''

PAIRS = """# program\tcase\tbaseline\tclock\tgoal\twhat
bench_fake\tsteady\tbase\tcpu\t<= 1.2\ta steady case within its goal
bench_fake\tslow\tbase\tcpu\t<= 1.2\ta steady case over its goal
bench_fake\tsettles\tbase\tcpu\t<= 1.2\twide at first, steady when measured again
bench_fake\tnoisy\tbase\tcpu\t<= 1.2\twide both times
"""


class ReportRun(unittest.TestCase):
    """Runs the report once over the stand-in, over PREVIOUS as the page it replaces when set."""
    PREVIOUS = None

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = Path(self.tmp.name)
        (root / "bin").mkdir()
        exe = root / "bin" / "bench_fake"
        exe.write_text(PROGRAM)
        exe.chmod(0o755)
        (root / "pairs.tsv").write_text(PAIRS)
        out = root / "report.md"
        if self.PREVIOUS:
            out.write_text(self.PREVIOUS)
        env = dict(os.environ, DISPLAY=os.environ.get("DISPLAY", ":0"))
        proc = subprocess.run([sys.executable, str(REPORT), str(root), str(out), "5", "--pairs", str(root / "pairs.tsv")],
                              capture_output=True, text=True, env=env)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.page = out.read_text()
        self.rows = {line.split("|")[1].strip(" `"): line for line in self.page.splitlines()
                     if line.startswith("| `")}
        self.runs = (root / "bench-report" / "seen").read_text().split()

    def tearDown(self):
        self.tmp.cleanup()


class BenchReportTest(ReportRun):
    def test_marks(self):
        cases = [  # case, what its goal column says, whether it was measured again
            ("steady", "<= 1.2 |", False),
            ("slow", "<= 1.2 **missed** |", False),
            ("settles", "<= 1.2 |", True),
            ("noisy", "<= 1.2 unstable |", True),
        ]
        for case, goal, again in cases:
            with self.subTest(case=case):
                self.assertIn(goal, self.rows[case])
                self.assertEqual(self.runs.count(case), 2 if again else 1)

    def test_second_measurement_gives_the_figure(self):
        self.assertIn("| 1.1 [1.08, 1.12] |", self.rows["settles"])

    def test_without_a_last_page_every_row_is_new(self):
        for case in ("steady", "slow", "settles", "noisy"):
            with self.subTest(case=case):
                self.assertTrue(self.rows[case].endswith("| new row |"), self.rows[case])


# The page a run replaces, measured on another processor: "steady" within its range there, "slow"
# faster there, "settles" against another baseline, "noisy" not on it.
PREVIOUS = """# Benchmark figures

- commit 0000000, 2026-01-01 00:00 UTC, 1.0 minutes of runs
- Other CPU 9000, 8 logical cores, Linux 6.0

## bench_fake

| case | baseline | ratio | repetitions | goal | what |
|---|---|---|---|---|---|
| `steady` | `base` | 1 [0.95, 1.05] | 5 | <= 1.2 | a steady case within its goal |
| `slow` | `base` | 1.1 [1.05, 1.15] | 5 | <= 1.2 | a steady case over its goal |
| `settles` | `other` | 1.1 [1.08, 1.12] | 5 | <= 1.2 | wide at first, steady when measured again |
"""


class AgainstTheLastPageTest(ReportRun):
    PREVIOUS = PREVIOUS

    def test_rows_against_the_last_page(self):
        cases = [  # case, its last column
            ("steady", "| within |"),
            ("slow", "| **outside** [1.05, 1.15] of Other CPU 9000 |"),
            ("settles", "| **baseline changed** |"),
            ("noisy", "| new row |"),
        ]
        for case, note in cases:
            with self.subTest(case=case):
                self.assertTrue(self.rows[case].endswith(note), self.rows[case])

    def test_page_names_both_processors(self):
        self.assertIn("- the last page was measured on Other CPU 9000", self.page)
        self.assertRegex(self.page, r"\n- .+, \d+ logical cores, ")


if __name__ == "__main__":
    unittest.main()
