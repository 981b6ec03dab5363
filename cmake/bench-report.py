#!/usr/bin/env python3
"""`make bench-report`: runs every pair of bench/pairs.tsv and writes docs/benchmarks.md.

Each benchmark program runs once with only the cases and baselines of its pairs, repeated
REPS times in random interleaving (Google Benchmark's own), so that the two sides of a pair
share the machine's state. A pair's figure is the ratio case / baseline per repetition: the
median and the range are reported, with the goal and whether it is met. Each row is set beside
the same row of the page it replaces: a median outside that row's range is marked, naming the
processor the range was measured on, and a row whose baseline or description changed says so.

Usage: bench-report.py <bench build folder> <output markdown> [repetitions]
           [--min-time seconds] [--started epoch seconds of the build's start] [--pairs pairs.tsv]
"""
import argparse
import json
import os
import platform
import random
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Peers outside the benchmark programs: a command printing {case: [seconds a call, one per repetition]}.
PEERS = {"earcut": ["/usr/bin/python3", str(ROOT / "bench/engine/geometry/earcut_peer.py"), "--json"]}
UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# A pair whose repetitions spread wider than this around their median is measured once more; if it
# stays so, it is marked unstable instead of met or missed.
SPREAD = 0.25
# Programs that must run shorter: the log benchmarks append to their files for the whole process,
# about a gigabyte a repetition at Google Benchmark's default minimum time (0.5 s).
PROGRAM_LIMITS = {"bench_logtransport": {"reps": 3, "min_time": 0.1},
                  # each fill runs for minutes at 20 ms a request: one repetition gives its figure
                  "bench_planner_flowfill": {"reps": 1}}


def read_pairs(path):
    pairs = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) != 6:
            sys.exit(f"{path}:{number}: six tab-separated columns expected, found {len(cols)}")
        program, case, baseline, clock, goal, what = (c.strip() for c in cols)
        if not (clock in ("cpu", "real") or clock.startswith("counter:") or clock[5:] in PEERS):
            sys.exit(f"{path}:{number}: clock must be cpu, real, counter:<name> or peer:<peer>, not {clock!r}")
        if goal != "-" and not (goal.startswith("<=") or goal.startswith(">=")):
            sys.exit(f"{path}:{number}: goal must be '-', '<= x' or '>= x', not {goal!r}")
        pairs.append(dict(program=program, case=case, baseline=baseline, clock=clock, goal=goal, what=what))
    return pairs


def goal_met(goal, value):
    if goal == "-":
        return None
    bound = float(goal[2:])
    return value <= bound if goal.startswith("<=") else value >= bound


def regex_of(names):
    special = set(".[](){}*+?|^$\\")
    escaped = ["".join("\\" + ch if ch in special else ch for ch in n) for n in sorted(names)]
    return "^(" + "|".join(escaped) + ")$"


def run_program(build, program, names, reps, min_time, tag=""):
    exe = build / "bin" / program
    if not exe.exists():
        return None, f"{exe} is not built"
    out = build / "bench-report" / f"{program}{'.' + tag if tag else ''}.json"
    out.parent.mkdir(parents=True, exist_ok=True)
    limits = PROGRAM_LIMITS.get(program, {})
    reps = min(reps, limits.get("reps", reps))
    min_time = min(min_time, limits.get("min_time", min_time))
    cmd = [str(exe), f"--benchmark_filter={regex_of(names)}", f"--benchmark_repetitions={reps}",
           f"--benchmark_min_time={min_time}", "--benchmark_enable_random_interleaving=true",
           "--benchmark_format=json", f"--benchmark_out={out}", "--benchmark_out_format=json"]
    if not os.environ.get("DISPLAY"):
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24"] + cmd
    started = time.time()
    proc = subprocess.run(cmd, cwd=build / "bin", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0 or not out.exists():
        return None, f"{program} ended with {proc.returncode}: {proc.stderr.strip()[-300:]}"
    try:
        benchmarks = json.loads(out.read_text())["benchmarks"]
    except (ValueError, KeyError) as e:
        return None, f"{program} wrote no readable results ({e}): {proc.stderr.strip()[-300:]}"
    runs = {}
    for b in benchmarks:
        if b.get("run_type") != "iteration":
            continue
        runs.setdefault(b["run_name"], []).append(b)
    seconds = time.time() - started
    print(f"  {program}: {len(names)} benchmarks, {seconds:.0f} s", flush=True)
    return dict(runs=runs, seconds=seconds, reps=reps, min_time=min_time), None


def run_peer(peer, reps):
    try:
        proc = subprocess.run(PEERS[peer] + [str(reps)], capture_output=True, text=True, cwd=ROOT)
    except OSError as e:
        return None, f"peer {peer}: {e}"
    if proc.returncode != 0:
        return None, f"peer {peer} ended with {proc.returncode}: {proc.stderr.strip()[-300:]}"
    print(f"  peer {peer}: done", flush=True)
    return json.loads(proc.stdout), None


def figure(run, clock):
    if clock.startswith("peer:"):
        return run["cpu_time"] * UNIT_SECONDS[run.get("time_unit", "ns")]
    if clock == "cpu":
        return run["cpu_time"]
    if clock == "real":
        return run["real_time"]
    return run[clock.split(":", 1)[1]]


def pair_ratios(p, runs, peers, peer_errors):
    """The ratios of one pair, one per repetition, its baseline's label, or why it has none."""
    case_runs = runs.get(p["case"], [])
    if p["clock"].startswith("counter:"):
        counter = p["clock"].split(":", 1)[1]
        ratios = [r[counter] for r in case_runs if counter in r]
        base = p["baseline"]
    elif p["clock"].startswith("peer:"):
        peer = p["clock"][5:]
        base = p["baseline"]
        if peer in peer_errors:
            return [], base, f"not measured: {peer_errors[peer]}"
        peer_runs = (peers.get(peer) or {}).get(p["baseline"].split(" ", 1)[-1], [])
        n = min(len(case_runs), len(peer_runs))
        ratios = [figure(case_runs[i], p["clock"]) / peer_runs[i] for i in range(n) if peer_runs[i] > 0]
    else:
        base_runs = runs.get(p["baseline"], [])
        n = min(len(case_runs), len(base_runs))
        ratios = [figure(case_runs[i], p["clock"]) / figure(base_runs[i], p["clock"]) for i in range(n)
                  if figure(base_runs[i], p["clock"]) > 0]
        base = f"`{p['baseline']}`"
    if not ratios:
        return [], base, "not measured (no runs by that name)"
    return ratios, base, None


def stable(ratios):
    """Whether every repetition lies within SPREAD of the median."""
    med = statistics.median(ratios)
    return med > 0 and all(abs(r - med) <= SPREAD * med for r in ratios)


def remeasure(build, p, reps, min_time, peers, peer_errors):
    """Runs one pair's case and baseline again on their own; the new ratios, or None."""
    names = {p["case"]}
    if p["clock"] in ("cpu", "real"):
        names.add(p["baseline"])
    measured, error = run_program(build, p["program"], names, reps, min_time, tag="again")
    if error:
        return None
    ratios, _, failure = pair_ratios(p, measured["runs"], peers, peer_errors)
    return None if failure else ratios


RATIO = re.compile(r"^(\S+) \[(\S+), (\S+)\]$")


def read_previous(path):
    """The page a run replaces: its processor and, by (program, case cell, ordinal of the same case
    cell in the program), each row's baseline cell, description and range (None when unmeasured)."""
    previous = {"cpu": None, "rows": {}}
    try:
        text = path.read_text(encoding="utf-8")
    except OSError:
        return previous
    program, seen = None, {}
    for line in text.splitlines():
        if line.startswith("- ") and " logical cores, " in line and previous["cpu"] is None:
            previous["cpu"] = line[2:].split(", ")[0]
        elif line.startswith("## "):
            program, seen = line[3:].strip(), {}
        elif program and line.startswith("| `"):
            cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
            if len(cells) < 6:
                continue
            ordinal = seen[cells[0]] = seen.get(cells[0], -1) + 1
            m = RATIO.match(cells[2])
            span = None
            if m:
                try:
                    span = (float(m.group(2)), float(m.group(3)))
                except ValueError:
                    span = None
            previous["rows"][(program, cells[0], ordinal)] = {"baseline": cells[1], "what": cells[5],
                                                              "range": span}
    return previous


def against_previous(previous, key, base, what, median):
    """The row's note against the page it replaces."""
    old = previous["rows"].get(key)
    if old is None:
        return "new row"
    if old["baseline"] != base or old["what"] != what:
        return "**baseline changed**"
    if median is None or old["range"] is None:
        return "-"
    lo, hi = old["range"]
    if lo <= median <= hi:
        return "within"
    return f"**outside** [{lo:.3g}, {hi:.3g}] of {previous['cpu'] or 'an unknown processor'}"


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("output")
    parser.add_argument("reps", nargs="?", type=int, default=5)
    # Each repetition of a case runs its loop at least this long (CPU time, or wall time for a real-time case).
    parser.add_argument("--min-time", type=float, default=0.1)
    parser.add_argument("--started", type=float, help="when `make bench-report` started building")
    parser.add_argument("--pairs", type=Path, default=ROOT / "bench" / "pairs.tsv", help="the pairs to measure")
    args = parser.parse_args()
    if args.reps < 1 or args.min_time <= 0:
        sys.exit("bench-report: repetitions and the minimum time must be positive")
    build = Path(args.build).resolve()
    output = Path(args.output)
    reps = args.reps
    pairs = read_pairs(args.pairs)
    previous = read_previous(output)
    load_before = os.getloadavg()
    commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "unknown"
    dirty = subprocess.run(["git", "-C", str(ROOT), "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    started = time.time()

    programs = {}
    for p in pairs:
        names = programs.setdefault(p["program"], set())
        names.add(p["case"])
        if p["clock"] in ("cpu", "real"):
            names.add(p["baseline"])
    order = list(programs)
    random.shuffle(order)
    results, errors = {}, {}
    for program in order:
        runs, error = run_program(build, program, programs[program], reps, args.min_time)
        if error:
            errors[program] = error
            print(f"  {program}: {error}", file=sys.stderr, flush=True)
        else:
            results[program] = runs
    peers, peer_errors = {}, {}
    for peer in sorted({p["clock"][5:] for p in pairs if p["clock"].startswith("peer:")}):
        peers[peer], error = run_peer(peer, reps)
        if error:
            peer_errors[peer] = error
            print(f"  {error}", file=sys.stderr, flush=True)

    body = []
    missed = unstable = 0
    for program in dict.fromkeys(p["program"] for p in pairs):
        body.append(f"## {program}")
        body.append("")
        if program in errors:
            body.append(f"Not measured: {errors[program]}")
            body.append("")
            missed += sum(1 for p in pairs if p["program"] == program)
            continue
        measured = results[program]
        body.append(f"{measured['reps']} repetitions of at least {measured['min_time']:g} s, "
                     f"{measured['seconds']:.0f} s for the program.")
        body.append("")
        body.append("| case | baseline | ratio | repetitions | goal | what | against the last page |")
        body.append("|---|---|---|---|---|---|---|")
        seen = {}
        for p in (p for p in pairs if p["program"] == program):
            ratios, base, failure = pair_ratios(p, measured["runs"], peers, peer_errors)
            clock = " (wall)" if p["clock"] == "real" else ""
            cell = f"`{p['case']}`{clock}"
            key = (program, cell, seen.setdefault(cell, -1) + 1)
            seen[cell] = key[2]
            if failure:
                note = against_previous(previous, key, base, p["what"], None)
                body.append(f"| {cell} | {base} | {failure} | 0 | {p['goal']} | {p['what']} | {note} |")
                missed += 1
                continue
            if not stable(ratios) and p["goal"] != "-":
                again = remeasure(build, p, reps, args.min_time, peers, peer_errors)
                if again:
                    ratios = again
            med = statistics.median(ratios)
            if not stable(ratios) and p["goal"] != "-":
                goal = f"{p['goal']} unstable"
                unstable += 1
            else:
                met = goal_met(p["goal"], med)
                goal = p["goal"] if met is not False else f"{p['goal']} **missed**"
                missed += met is False
            note = against_previous(previous, key, base, p["what"], med)
            body.append(f"| {cell} | {base} | {med:.3g} [{min(ratios):.3g}, {max(ratios):.3g}] | "
                         f"{len(ratios)} | {goal} | {p['what']} | {note} |")
        body.append("")
    load_after = os.getloadavg()
    lines = []
    lines.append("# Benchmark figures")
    lines.append("")
    lines.append("Written by `make bench-report` (cmake/bench-report.py from bench/pairs.tsv); do not edit by hand.")
    lines.append("Each figure is the ratio of a case to its baseline, measured in the same process in random")
    lines.append(f"interleaving, {reps} repetitions (fewer where a program says so), each at least {args.min_time:g} s of")
    lines.append("its clock: the median and, in brackets, the lowest and highest repetition. Times are CPU time")
    lines.append("unless the clock says wall; a counter figure is a ratio the benchmark itself computes. A goal")
    lines.append("that the median misses is marked **missed**. A pair whose repetitions spread more than")
    lines.append(f"±{SPREAD:.0%} around their median is measured once more on its own; if it stays so, its goal is")
    lines.append("marked unstable instead of met or missed, and the figure is that of the second measurement.")
    lines.append("The last column sets each row beside the page this one replaced: within its range, **outside**")
    lines.append("it (with the range and the processor it was measured on), **baseline changed** where the baseline")
    lines.append("or the description is no longer the same, or a new row.")
    lines.append("")
    cpu = "unknown"
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    finished = time.time()
    took = f"{(finished - started) / 60:.1f} minutes of runs"
    if args.started:
        took = (f"{(finished - args.started) / 60:.1f} minutes in all "
                f"({(started - args.started) / 60:.1f} building, {(finished - started) / 60:.1f} running)")
    lines.append(f"- commit {commit}{' with local changes' if dirty else ''}, "
                 f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(started))}, {took}")
    lines.append(f"- {cpu}, {os.cpu_count()} logical cores, {platform.system()} {platform.release()}")
    if previous["cpu"]:
        lines.append(f"- the last page was measured on {previous['cpu']}")
    lines.append(f"- load average (1, 5, 15 min) {load_before[0]:.1f} {load_before[1]:.1f} {load_before[2]:.1f} "
                 f"before, {load_after[0]:.1f} {load_after[1]:.1f} {load_after[2]:.1f} after")
    lines.append("")

    lines += body
    output.write_text("\n".join(lines), encoding="utf-8")
    print(f"bench-report: wrote {output} ({len(pairs)} pairs, {missed} missed or not measured, "
          f"{unstable} unstable, {took})")


if __name__ == "__main__":
    main()
