#!/usr/bin/env python3
"""`make explore`: random but reproducible use of CvP or CvCAD under the sanitizers.

    explore.py <build> cvp|cvcad [--minutes M] [--seed S] [--steps N] [--replay SEED] [--out DIR]

Each run starts the program on an X server of its own (Xvfb) in a folder of its own, CvP against a
fresh Ostrand stand-in, CvCAD on a copy of the demo drawing. The program's probe (ExploreProbe.h,
switched on by CVP_EXPLORE_PROBE) tells the run its windows, menus, buttons, views, key-in line
and file dialogs, and what each shown window said; CvCAD also lists its registered commands and
notes each command's start. CvP's runs start in one of four places, given by the seed (STARTS)
and taken in turn by an exploration's runs: a TK variant's chapter-3 frame of the demo (whose
pointer steps then stay in the work frame), the demo project after a logout and a new login, the
demo project, or the furnished facility's larger building.

The steps, drawn from the run's seed, go where users go: menu titles with one of their items,
the main window's buttons, registered command names typed into CvCAD's key-in line with points
given in the views, tree walks in CvP, clicks, drags, keys and typed text; open dialogs take the
steps while they are modal, tool windows get no precedence. File dialogs are answered with a path
in the run folder (a save gets a new file, an open the files saved before or the drawing's own
copy). A step that ends the program restarts it (CvCAD on what it saved last). At the end the
main window is closed, the questions of the close answered, until the program ends by its own
exit path.

The hang check: from the program's start to its close a ping (_NET_WM_PING, answered from Qt's
event loop) is kept in flight to its main window (else its modal window, else a window it shows),
a new one half a second after each answer, while the script steps, while it waits for the
program (a window, a log line, the probe's next snapshot) and during each program of its own it
runs (xdotool, the close's helper); between steps the script waits for the answer. No call waits
for what cannot come: a pointer move waits until the X server has the pointer there, a move onto
the place it already is for nothing. A window that does not answer within --hang-seconds (60) is
a hang, and so is a program that shows no window for --start-seconds (300): from its start to its
first window, or later between two windows.

Findings: a hang (the main thread's stack, its top frames and below them this tree's own however
deep, and the other threads' tops printed, gdb's whole output kept; when gdb can take none, say
because another tracer holds the program, why and the threads' states as /proc shows them), a
program that ends by a signal, with a sanitizer report or a non-zero exit code, or does not end
after its close; the stand-in that ends during the steps; a saved table or report that is no
Office package; Qt warnings on stderr about a null pointer, a destroyed object or a failed
connection; lines of level ERROR or FATAL in CvP's own log. The regular expressions of
cmake/explore-allow.txt name the intended ones. A finding's seed, reports, screenshot, steps
(each with the windows open and the messages shown) are kept under <out>/<program>/<seed>/ and
printed; the exploration ends with its reach (commands started, windows, menus, frames, file
dialogs, and each save that wrote no file with why) and exits 1 when there was a finding.
--replay SEED takes one run with that seed. The checks that a hang is found stop the program
with SIGSTOP: --stop-at N after step N, --stop-at start once it runs its binary, --stop-in-wait N
as the first wait for its state in step N or later begins, --stop-in-move N as the first pointer
move in step N or later onto the place the pointer already is begins; --stop-for S continues it
after S seconds.

The program's file system is read-only except its run folder (a mount namespace), so that random
clicks in file dialogs can delete or write nothing outside it.
"""
import argparse
import collections
import functools
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

SCREEN_W, SCREEN_H = 1600, 1000
# CvP's project tree: the first row's middle and the rows' height (as tests/e2e uses them)
TREE_X, TREE_TOP, TREE_ROW = 150, 123, 20
KEYS = ["Return", "Escape", "Tab", "shift+Tab", "Up", "Down", "Left", "Right", "space", "Delete",
        "BackSpace", "Home", "End", "Prior", "Next", "F2", "F5", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+z",
        "ctrl+s", "alt+f", "alt+Down", "shift+Down", "ctrl+Return", "plus", "minus", "1", "0"]
WALK_KEYS = ["Down", "Up", "Right", "Left", "Return"]
PAGE_KEYS = ["Next", "Prior", "End"]
PROJECT = "Проект ВЭ ИР-50"
LARGE_PROJECT = "Проект ВЭ КП-3"
TEXTS = ["1", "0", "-5", "12.5", "abc", "Тест", "001", "  ", "9999999999", "a/b\\c", "%s%d", "\"'<>&"]
# the demo's way to a TK variant's chapter 3: the rows double-clicked and what each focuses
DEMO_FLOOR = "Проект ВЭ ИР-50 (демонстрационный)\\Здание 101 (реакторное)\\Отметка 0.000"
DEMO_ROOM = DEMO_FLOOR + "\\001 Насосная первого контура"
DEMO_SECTIONS = DEMO_ROOM + "\\Разделы технологического паспорта"
DEMO_SECTION = DEMO_SECTIONS + "\\Обращение с отходами (потоки РАО)"
FOCUSED = "TCvPMainform.TreeChangeFocusedNode "
CHAPTER3 = "TCvPGUIWorkFrameChapter3.OpenQuorvelFile"
# CvP's start places: a run's seed gives its place (the seed modulo their number), and an
# exploration's runs take them in turn, so that any four runs in a row start in each
STARTS = ["chapter3", "relogin", "demo", "large"]
# Qt's warnings that are findings, and the program log's lines of level error
QT_WARNING = re.compile(r"null|destroyed|QObject::(dis)?connect|No such (signal|slot)|Cannot (connect|queue)|"
                        r"invalid nullptr|Unable to connect", re.I)
LOG_ERROR = re.compile(r"^\d\d\.\d\d\.\d{4} [\d:.]+ (ERROR|FATAL) ")
# the answers of a close's questions, the first found taken
CLOSE_ANSWERS = ["Да", "Сохранить", "Yes", "Save", "OK", "Нет", "Не сохранять", "No", "Выход"]
HERE = os.path.dirname(os.path.abspath(__file__))


def log(*parts):
    print(*parts, flush=True)


def inside(rect, rng):
    x, y, w, h = rect
    return x + int(rng.random() * w), y + int(rng.random() * h)


def middle(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def shell_values(said):
    """The NAME=value lines of xdotool's --shell output."""
    return dict(line.split("=", 1) for line in said.splitlines() if "=" in line)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(r, 1)
        if not c:
            break
        number += c
    os.close(r)
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def read_allowed():
    """The allow-list's regular expressions (a line each, # comments)."""
    path = os.path.join(HERE, "explore-allow.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [re.compile(l.strip()) for l in f if l.strip() and not l.lstrip().startswith("#")]


# Remounts every mount read-only in a private mount namespace, except the run folder and the
# shared memory and terminals, then starts the program.
SANDBOX = r"""
set -e
mount --bind "$RUN_DIR" "$RUN_DIR"
awk '{print $2}' /proc/self/mounts | sort -u | while read -r m; do
  m=$(printf '%b' "$m")
  case "$m" in /dev/shm|/dev/pts|/dev/mqueue|"$RUN_DIR") continue;; esac
  mount -o remount,bind,ro "$m" 2>/dev/null || true
done
cd "$RUN_DIR"
exec "$@"
"""


def gdb_threads(text):
    """The threads of gdb's "thread apply all bt": (lwp, name, frames) each, in gdb's order."""
    threads = []
    for part in re.split(r"^(?=Thread \d+ \()", text, flags=re.M):
        head = re.match(r"Thread \d+ \((?:.*?LWP |process )(\d+)\)?(?: \"([^\"]*)\")?", part)
        if head:
            frames = [re.sub(r" 0x[0-9a-f]+ in ", " ", l.strip(), count=1) for l in part.splitlines()[1:]
                      if l.startswith("#")]
            threads.append((int(head.group(1)), head.group(2) or "", frames))
    return threads


def compact(frame):
    """A frame of gdb's without its arguments: "#3 cvp::TView::Paint at ../engine/View.cpp:40"."""
    end = max(frame.rfind(" at "), frame.rfind(" from "))
    end = len(frame) if end < 0 else end
    head = frame[:end]
    if head.endswith(")"):
        depth = 0
        for i in range(len(head) - 1, -1, -1):
            depth += {")": 1, "(": -1}.get(head[i], 0)
            if depth == 0:
                if i > 0 and head[i - 1] == " ":
                    head = head[:i - 1]
                break
    return re.sub(r"^(#\d+)\s+", r"\1 ", head) + frame[end:].replace(" from target:", " from ")


def own_frame(frame):
    """A frame of this tree's code: gdb names its source in one of the tree's folders (relative
    to the build, or whole), or without a source, a function of the tree's namespace."""
    if " at " in frame:
        return bool(tree_source().search(frame))
    return re.match(r"#\d+\s+(0x[0-9a-f]+ in )?cvp::", frame) is not None


@functools.lru_cache(maxsize=None)
def tree_source():
    root = os.path.dirname(HERE)
    folders = "|".join(re.escape(d) for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and d[0] != ".")
    return re.compile(r" at (\.\./|/\S*/)?(" + folders + ")/")


# the main thread's frames a summary gives whole; below them only this tree's own
TOP_FRAMES = 30


def main_frames(frames):
    """The main thread's stack as a summary gives it: the top frames whole, and below them this
    tree's own frames however deep, each run of other frames between told by its count."""
    lines, other = [], 0

    def skipped():
        if other:
            lines.append(f"… {other} {'frame' if other == 1 else 'frames'} of other code")

    for n, frame in enumerate(frames):
        if n >= TOP_FRAMES and not own_frame(frame):
            other += 1
            continue
        skipped()
        other = 0
        lines.append(compact(frame))
    skipped()
    return lines


def proc_threads(pid):
    """The threads as /proc shows them without a tracer: name, state and kernel wait, a line each."""
    lines = []
    try:
        tasks = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
    except OSError:
        return lines
    for tid in tasks:
        def read(name):
            try:
                with open(f"/proc/{pid}/task/{tid}/{name}") as f:
                    return f.read().strip()
            except OSError:
                return "?"
        stat = read("stat")
        state = stat.rsplit(")", 1)[-1].split()[0] if ")" in stat else "?"
        lines.append(f"LWP {tid} \"{read('comm')}\": state {state}, waits in {read('wchan') or '-'}")
    return lines


def tracer_of(pid):
    """The process that traces pid ("4711 strace"), "" for none."""
    try:
        with open(f"/proc/{pid}/status") as f:
            tracer = next((l.split()[1] for l in f if l.startswith("TracerPid:")), "0")
        if tracer == "0":
            return ""
        with open(f"/proc/{tracer}/comm") as f:
            return f"{tracer} {f.read().strip()}"
    except (OSError, StopIteration):
        return ""


def thread_stacks(pid):
    """The threads' stacks of the process as it is now, whole: (summary, detail). The summary gives
    the main thread's stack (its top frames, below them this tree's own frames however deep) and
    each other thread's top (and its first frame of this tree's code); the detail is gdb's whole
    output. Without gdb's stacks (another tracer holds the process, gdb
    failed) it says why and gives the threads as /proc shows them."""
    try:
        p = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                           capture_output=True, text=True, timeout=180)
        said = p.stdout + p.stderr
    except (OSError, subprocess.TimeoutExpired) as e:
        said = f"gdb did not answer: {e}"
    return stacks_of(said, pid)


def stacks_of(said, pid):
    """The summary and the detail of what gdb's "thread apply all bt" of process pid said."""
    threads = gdb_threads(said)
    if not any(frames for _, _, frames in threads):
        why = next((l.strip() for l in said.splitlines() if re.search(r"ptrace|denied|not permitted|No such process|"
                                                                        r"did not answer|Could not attach", l)),
                   said.strip().splitlines()[-1] if said.strip() else "gdb said nothing")
        tracer = tracer_of(pid)
        summary = [f"no stacks: gdb took none ({why})" + (f"; the process is traced by {tracer}" if tracer else "")]
        summary += ["the threads as /proc shows them:"] + ["  " + l for l in proc_threads(pid)]
        return summary, "\n".join(summary) + "\n\ngdb said:\n" + said
    main = next((t for t in threads if t[0] == pid), threads[-1])
    summary = [f"main thread (LWP {main[0]} \"{main[1]}\"):"] + ["  " + f for f in main_frames(main[2])]
    others = [t for t in threads if t is not main]
    if others:
        summary.append(f"the other {len(others)} threads' tops (and their first frame of this tree's code):")
    # threads of one name standing in one place, a line together
    tops = collections.OrderedDict()
    for lwp, name, frames in others:
        top = compact(frames[0]) if frames else "(no frames)"
        own = next((compact(f) for f in frames[1:] if own_frame(f)), "")
        tops.setdefault((name, re.sub(r"^#\d+ ", "", top), own), []).append(lwp)
    for (name, top, own), lwps in tops.items():
        which = f"LWP {lwps[0]}" if len(lwps) == 1 else f"{len(lwps)} threads (LWP {', '.join(map(str, lwps))})"
        summary.append(f"  {which} \"{name}\": {top}" + (f" … {own}" if own else ""))
    return summary, said


class Snapshot:
    """The probe's picture of the program's visible windows (ExploreProbe.h)."""

    def __init__(self, text):
        self.seq = -1
        self.modal_id = None
        self.windows, self.rows = [], collections.defaultdict(list)
        for line in text.splitlines():
            f = line.split("\t")
            if f[0] == "seq" and len(f) > 1:
                self.seq = int(f[1])
            elif f[0] == "modal" and len(f) > 1:
                self.modal_id = f[1]
            elif f[0] == "window" and len(f) >= 6:
                self.windows.append(dict(id=f[1], cls=f[2], rect=tuple(map(int, f[3].split())), title=f[4],
                                         kind=f[5]))
            elif f[0] in ("title", "item", "button", "keyin", "view", "dock", "edit") and len(f) >= 3:
                row = dict(win=f[1], rect=tuple(map(int, f[2].split())), text=f[3] if len(f) > 3 else "",
                           enabled=True, sub=False, inner="")
                if f[0] in ("title", "item", "button") and len(f) > 4:
                    row["enabled"] = f[4] == "1"
                if f[0] == "item" and len(f) > 5:
                    row["sub"] = f[5] == "1"
                if f[0] == "dock" and len(f) > 4:
                    row["inner"] = f[4]
                x, y = middle(row["rect"])
                if 0 <= x < SCREEN_W and 0 <= y < SCREEN_H:  # a widget moved out of sight is no target
                    self.rows[f[0]].append(row)
            elif f[0] in ("filter", "text") and len(f) >= 3:
                self.rows[f[0]].append(dict(win=f[1], text=f[2]))

    def main(self):
        return next((w for w in self.windows if w["kind"] == "main"), None)

    def asking(self, kinds=("dialog", "message")):
        """The windows of those kinds, the one that takes the input now (the innermost modal) last."""
        found = [w for w in self.windows if w["kind"] in kinds]
        return sorted(found, key=lambda w: w["id"] == self.modal_id)

    def of(self, kind, win=None):
        """The enabled rows of that kind (of that window)."""
        return [r for r in self.rows[kind] if (win is None or r["win"] == win["id"]) and r.get("enabled", True)]

    def texts(self, win):
        return [r["text"] for r in self.rows["text"] if r["win"] == win["id"]]

    def dock(self, name):
        return next((r for r in self.rows["dock"] if r["text"] == name), None)

    def summary(self):
        """The windows, the main window first."""
        shown = sorted(self.windows, key=lambda w: w["kind"] != "main")
        return "; ".join(f"{w['title'] or w['cls']} [{w['kind']}]" for w in shown)


class Reach:
    """What the runs reached, summed over the exploration."""

    def __init__(self):
        self.commands, self.windows, self.menus, self.frames = set(), set(), set(), set()
        self.counts = collections.Counter()
        self.unwritten = []  # the saves that wrote no file, each with why

    def add(self, other):
        for name in ("commands", "windows", "menus", "frames"):
            getattr(self, name).update(getattr(other, name))
        self.counts.update(other.counts)
        self.unwritten += other.unwritten

    def report(self, registered):
        lines = ["reach:"]
        c = self.counts
        lines.append(f"  steps {c['steps']}, runs {c['runs']}, restarts after a step ended the program {c['restarts']}")
        lines.append(f"  commands started: {len(self.commands)}" + (f" of {registered} registered" if registered else "")
                     + (": " + ", ".join(sorted(self.commands)) if self.commands else ""))
        lines.append(f"  commands typed into the key-in line: {c['keyins']}, menu items taken: {c['items']}")
        lines.append(f"  menus seen: {len(self.menus)}: " + ", ".join(sorted(self.menus)))
        lines.append(f"  windows seen: {len(self.windows)}: " + ", ".join(sorted(self.windows)))
        lines.append(f"  frames reached: {len(self.frames)}: " + ", ".join(sorted(self.frames)))
        lines.append(f"  file dialogs answered: saves {c['saves']} (files written {c['written']}), "
                     f"opens {c['opens']} (of a file saved in the run {c['reopens']})")
        if self.unwritten:
            lines.append(f"  saves that wrote no file: {len(self.unwritten)}")
            lines += ["    " + u for u in self.unwritten]
        lines.append(f"  message boxes {c['messages']}, CvP start places: " +
                     ", ".join(f"{k[6:]} {v}" for k, v in sorted(c.items()) if k.startswith("start ")))
        return "\n".join(lines)


class Hang(Exception):
    pass


class Run:
    """One start of the program, its steps from one seed, and its end."""

    def __init__(self, args, seed, out, allowed):
        self.args, self.seed, self.allowed = args, seed, allowed
        self.rng = random.Random(seed)
        self.bin = os.path.abspath(os.path.join(args.build, "bin"))
        self.dir = tempfile.mkdtemp(prefix=f"explore-{args.program}-{seed}-")
        self.files = os.path.join(self.dir, "files")
        os.makedirs(self.files)
        self.probe, self.stderr = os.path.join(self.dir, "probe.txt"), os.path.join(self.dir, "stderr.txt")
        self.out = out
        self.steps, self.soft = [], []
        self.proc = self.xvfb = self.server = None
        self.env = None
        self.reach = Reach()
        # the saves answered: the path typed, the dialog, where, and what followed that tells why
        # no file came (the dialog answered again, a message, the dialog still open, the end)
        self.saves, self.reopened = [], set()
        self.answered = collections.Counter()
        self.journal_at = self.stderr_at = self.log_at = 0
        self.stderr_seen = ""
        # the hang check: the ping in flight (process, window, what the script did), the last
        # answer, since when the program shows no window, where the script is, the test's stop
        self.pinging, self.answered_at, self.windowless_since = None, 0.0, None
        self.phase, self.stopped, self.resume, self.taking = "the start", False, None, None
        self.seen_window = False
        # drawn apart from the steps' generator, so that the steps of a seed stay what they are
        facility = os.path.join(self.bin, "ostrand-facility-large")
        self.start = "cvcad"
        if args.program == "cvp":
            self.start = STARTS[seed % len(STARTS)]
            if args.start:
                self.start = args.start
            if self.start == "large" and not os.path.isfile(os.path.join(facility, "models.json")):
                self.start = "demo"
        self.large = self.start == "large"
        self.demo = facility if self.large else os.path.join(self.bin, "ostrand-demo")
        self.drawing = os.path.join(self.dir, "demo.qvdr")

    @property
    def saved(self):
        return [s["path"] for s in self.saves]

    # --- start -------------------------------------------------------------------------------
    def environment(self):
        home = os.path.join(self.dir, "home")
        for sub in ("data", "config", "run", "tmp"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        os.chmod(os.path.join(home, "run"), 0o700)
        env = dict(os.environ)
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
                   TMPDIR=os.path.join(home, "tmp"), DISPLAY=self.display, RUN_DIR=self.dir,
                   CVP_EXPLORE_PROBE=self.probe,
                   ASAN_OPTIONS="detect_leaks=0:log_path=" + os.path.join(self.dir, "asan"),
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=" + os.path.join(self.dir, "ubsan"))
        return env

    def start_server(self):
        state = os.path.join(self.dir, "server")
        os.makedirs(state)
        self.password = "Pw" + "".join(self.rng.choice("abcdefgh0123456789") for _ in range(10))
        secret = "123abc"

        def hashed(text):
            return subprocess.run([os.path.join(self.bin, "ostrand-standin"), "--hash-secret"], input=text + "\n",
                                  capture_output=True, text=True, check=True).stdout.strip()

        with open(os.path.join(state, "config.json"), "w") as f:
            f.write('{"Clients": [{"Id": "quorvelcv", "SecretHash": "%s"}],'
                    ' "Users": [{"Id": 1, "Name": "demo", "PasswordHash": "%s"}]}' % (hashed(secret), hashed(self.password)))
        settings = os.path.join(self.env["XDG_DATA_HOME"], "CV_Common", "Settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "Ostrand.ini"), "w") as f:
            f.write("[Connection]\nClientSecret=%s\n" % secret)
        self.port = free_port()
        self.server_out = os.path.join(state, "server.out")
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0:log_path=" + os.path.join(self.dir, "server-asan"))
        self.server = subprocess.Popen(
            [os.path.join(self.bin, "ostrand-standin"), "--db", os.path.join(state, "ostrand.db"), "--config",
             os.path.join(state, "config.json"), "--demo", self.demo, "--port",
             str(self.port)], stdout=open(self.server_out, "w"), stderr=subprocess.STDOUT, env=env)
        # the large facility takes a while to go into the new database under the sanitizers
        until = time.time() + (300 if self.large else 60)
        while time.time() < until:
            if "listening on" in open(self.server_out).read():
                return
            if self.server.poll() is not None:
                break
            time.sleep(0.1)
        raise RuntimeError("the Ostrand stand-in did not start: " + open(self.server_out).read()[-2000:])

    def start_program(self):
        if self.args.program == "cvp":
            argv = [os.path.join(self.bin, "CvP"), "-internallog"]
        else:
            if not os.path.exists(self.drawing):
                shutil.copy(os.path.join(self.bin, "demo", "CvCAD-demo.qvdr"), self.drawing)
            # a restart opens what the run saved last (a save dialog answered may have written nothing)
            drawings = [p for p in self.saved if p.endswith(".qvdr") and os.path.isfile(p) and os.path.getsize(p) > 0]
            argv = [os.path.join(self.bin, "CvCAD"), drawings[-1] if drawings else self.drawing]
        with open(self.stderr, "a") as stderr:
            self.proc = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c", SANDBOX, "sh", *argv],
                                         env=self.env, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=stderr)
        self.pinging, self.windowless_since, self.seen_window = None, time.time(), False
        if self.args.stop_at == "start":
            # once the sandbox has become the program, before its first window
            until = time.time() + 60
            while time.time() < until and self.proc.poll() is None:
                try:
                    if os.readlink(f"/proc/{self.proc.pid}/exe") == os.path.realpath(argv[0]):
                        break
                except OSError:
                    pass
                time.sleep(0.01)
            self.stop("at its start")

    def stop(self, where):
        """The test's freeze: the program stopped with SIGSTOP (continued after --stop-for seconds)."""
        if self.stopped or self.proc.poll() is not None:
            return
        self.stopped = True
        os.kill(self.proc.pid, signal.SIGSTOP)
        self.steps.append(f"the program stopped with SIGSTOP {where}")
        if self.args.stop_for:
            self.resume = threading.Timer(self.args.stop_for, os.kill, (self.proc.pid, signal.SIGCONT))
            self.resume.start()

    def stop_in_step(self, at, where):
        """The test's freeze as something begins in step at or later (None: never)."""
        if at is not None and self.phase.startswith("step ") and int(self.phase[5:]) >= at:
            self.stop(where)

    def waiting(self, what):
        """One look of a wait for the program's state: the test's stop inside a step's wait, the
        ping kept in flight meanwhile."""
        self.stop_in_step(self.args.stop_in_wait, f"while {self.phase} waited for {what}")
        self.watch(f"while {self.phase} waited for {what}")

    def pause(self, seconds, what):
        """Sleeps, the program pinged meanwhile."""
        until = time.time() + seconds
        while True:
            self.watch(what)
            left = until - time.time()
            if left <= 0:
                return
            time.sleep(min(left, 0.1))

    def wait_window(self, pattern, seconds):
        until = time.time() + seconds
        while time.time() < until:
            if self.proc.poll() is not None:
                return ""
            ids = self.xdo("search", "--onlyvisible", "--name", pattern,
                           purpose=f"waited for the window {pattern!r}")
            if ids:
                return ids.split()[0]
            self.waiting(f"the window {pattern!r}")
            time.sleep(0.3)
        # a program that showed no window all that time does not answer
        self.alive(f"while {self.phase} waited for the window {pattern!r}")
        return ""

    def log_in(self, large=False):
        """CvP: the stand-in's demo user logs in and the project is loaded."""
        login = self.wait_window("Вход в модуль", self.args.start_seconds)
        if not login:
            raise RuntimeError("no login dialog")
        self.xdo("windowfocus", "--sync", login)
        for n, field in enumerate((f"http://127.0.0.1:{self.port}", "demo", self.password)):
            if n:
                self.xdo("key", "Tab")
            self.xdo("key", "ctrl+a")
            self.xdo("type", "--delay", "20", field)
        self.xdo("key", "Return")
        page = self.wait_window("Выбор проекта", 300)
        if not page:
            raise RuntimeError("no project page after the login")
        project = LARGE_PROJECT if large else PROJECT
        if large:
            self.choose_project(page, project)
        else:
            self.xdo("key", "Return")
        if not self.wait_window(project, 1200 if large else 600):
            raise RuntimeError(f"the project {project!r} did not load")

    def choose_project(self, page, name):
        """Opens the project of that name from the project page: its list dropped down by a click (its
        middle, 223 pixels down the page), the project's row clicked, then "Далее"."""
        values = shell_values(self.xdo("getwindowgeometry", "--shell", page))
        x, y, w = int(values["X"]), int(values["Y"]), int(values["WIDTH"])
        for _ in range(10):
            snap = self.snapshot()
            self.click_at(x + w // 2, y + 223)
            opened = self.fresh_snapshot(10, since=snap.seq)
            row = next((i for i in opened.of("item") if i["text"].startswith(name)), None)
            if row:
                self.click_at(*middle(row["rect"]))
                break
            self.xdo("key", "Escape")
        else:
            raise RuntimeError(f"the project {name!r} is not in the project list")
        snap = self.fresh_snapshot(5, since=opened.seq)
        ok = next((b for b in snap.of("button") if b["text"] == "Далее"), None)
        if not ok:
            raise RuntimeError("no \"Далее\" on the project page")
        self.click_at(*middle(ok["rect"]))

    # --- what the program says ------------------------------------------------------------------
    def snapshot(self):
        try:
            with open(self.probe, encoding="utf-8", errors="replace") as f:
                return Snapshot(f.read())
        except OSError:
            return Snapshot("")

    def fresh_snapshot(self, seconds=10, since=None):
        """The probe's snapshot once it is newer than since (or the current one after seconds)."""
        until = time.time() + seconds
        while True:
            s = self.snapshot()
            if since is None or s.seq > since or time.time() > until or self.proc.poll() is not None:
                return s
            self.waiting("the probe's next snapshot")
            time.sleep(0.1)

    def program_log(self):
        logs = os.path.join(self.env["HOME"], "CvP", "Logs")
        try:
            names = sorted(os.listdir(logs))
        except OSError:
            return ""
        if not names:
            return ""
        with open(os.path.join(logs, names[-1]), encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, text, since, seconds):
        """True once the program's log after offset since holds the text."""
        until = time.time() + seconds
        while time.time() < until and self.proc.poll() is None:
            if text in self.program_log()[since:]:
                return True
            self.waiting(f"{text.strip()!r} in the log")
            time.sleep(0.3)
        return False

    def allowed_line(self, line):
        return any(a.search(line) for a in self.allowed)

    def news(self):
        """What the program said since the last look: the windows shown with their texts and the
        commands started (the probe's journal), and the warnings and error lines, each a finding
        unless allowed."""
        said = []
        try:
            with open(self.probe + ".log", encoding="utf-8", errors="replace") as f:
                f.seek(self.journal_at)
                new = f.read()
                self.journal_at = f.tell()
        except OSError:
            new = ""
        for line in new.splitlines():
            f = line.split("\t")
            if f[0] == "started" and len(f) > 1:
                self.reach.commands.add(f[1])
                said.append("started " + f[1])
            elif f[0] == "shown" and len(f) >= 4:
                self.reach.windows.add(f"{f[3] or f[1]} [{f[2]}]")
                # CvP's messages are dialogs of their own that say a text
                self.reach.counts["messages"] += f[2] == "message" or (f[2] == "dialog" and len(f) > 4 and bool(f[4]))
                said.append(f"shown {f[2]} {f[3]!r}" + (f": {f[4]}" if len(f) > 4 and f[4] else ""))
        try:
            with open(self.stderr, encoding="utf-8", errors="replace") as f:
                f.seek(self.stderr_at)
                err = f.read()
                self.stderr_at = f.tell()
        except OSError:
            err = ""
        for line in err.splitlines():
            if QT_WARNING.search(line) and not line.startswith(("==", "    #")) and not self.allowed_line(line):
                self.soft.append(f"Qt warning after step {len(self.steps)}: {line.strip()}")
        if self.args.program == "cvp":
            text = self.program_log()
            if len(text) < self.log_at:
                self.log_at = 0
            for line in text[self.log_at:].splitlines():
                if LOG_ERROR.match(line) and not self.allowed_line(line):
                    self.soft.append(f"log error after step {len(self.steps)}: {line.strip()}")
            self.log_at = len(text)
        self.follow_saves(said)
        return said

    def follow_saves(self, said):
        """Notes for the saves of this step and the one before the windows the program showed since
        (a message, its work's window) and whether their dialog is still open."""
        recent = [s for s in self.saves if self.reach.counts["steps"] <= s["step"] + 1 and not os.path.exists(s["path"])]
        if not recent:
            return
        shown = {w["id"] for w in self.snapshot().windows}
        for s in recent:
            s["said"] += [l[len("shown "):] for l in said if l.startswith("shown ") and not l.startswith("shown popup")]
            s["closed"] = s["closed"] or s["win"] not in shown

    def why_unwritten(self, save):
        """Why a save's path holds no file, from what followed its answer."""
        stem = os.path.basename(save["path"]).rsplit(".", 1)[0] + "."
        other = sorted(n for n in os.listdir(self.files) if n.startswith(stem))
        if other:
            return "written as " + ", ".join(other)
        if save["again"]:
            return f"its dialog stayed open and was answered again in {save['again']}"
        if save["said"]:
            return "the program then showed " + "; ".join(save["said"])
        if not save["closed"]:
            return "its dialog stayed open"
        if save["ended"]:
            return save["ended"]
        if save["at"] == "the close":
            return "answered in the close, the program ended without it"
        return "its dialog closed and the program said nothing"

    def frames(self, snap):
        for d in snap.rows["dock"]:
            for cls in filter(None, d["inner"].split(",")):
                self.reach.frames.add(f"{d['text']}: {cls}")

    # --- the hang check ------------------------------------------------------------------------
    # A ping is kept in flight while the script steps and waits, so that a freeze that begins
    # anywhere is found within the bound; a program that shows no window is asked nothing, but
    # it must show one within the start bound.
    @staticmethod
    def target(snap):
        """The window a ping goes to: the main window, else the modal one, else one shown."""
        shown = [w for w in snap.windows if w["kind"] != "popup"] or snap.windows
        return (snap.main() or next((w for w in shown if w["id"] == snap.modal_id), None)
                or (shown[0] if shown else None))

    def send_ping(self, win, what):
        ping = [os.path.join(self.bin, "cvp_ping_window"), win["id"], str(int(self.args.hang_seconds * 1000))]
        self.pinging = (subprocess.Popen(ping, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
                        win, what)

    def verdict(self, block):
        """Takes the answer of the ping in flight (None while it is not yet in); a Hang when the
        window did not answer and the program still runs."""
        proc, win, what = self.pinging
        try:
            code = proc.wait(self.args.hang_seconds + 30) if block else proc.poll()
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            code = 3
        if code is None:
            return None
        self.pinging = None
        if code == 3 and self.proc.poll() is None:
            name = "the main window" if win["kind"] == "main" else f"the {win['kind']} {win['title'] or win['cls']!r}"
            raise Hang(f"{name} did not answer a ping within {self.args.hang_seconds:g} s {what}")
        self.answered_at = time.time()
        return True

    def no_window(self, what):
        """A Hang once the program has shown no window for the start bound (from its start or from
        its last window)."""
        now = time.time()
        if self.windowless_since is None:
            self.windowless_since = now
        if now - self.windowless_since >= self.args.start_seconds and self.proc.poll() is None:
            raise Hang(f"the program showed no window within {self.args.start_seconds:g} s"
                       + ("" if self.seen_window else " of its start") + f" {what}")

    def watch(self, what):
        """Keeps a ping of the program in flight (a new one half a second after the last answer),
        without waiting for it."""
        if self.proc is None or self.proc.poll() is not None:
            return
        if self.pinging and self.verdict(block=False) is None:
            return
        if time.time() - self.answered_at < 0.5:
            return
        win = self.target(self.snapshot())
        if not win:
            self.no_window(what)
            return
        self.windowless_since, self.seen_window = None, True
        self.send_ping(win, what)

    def alive(self, what, windowless=True):
        """Pings the program now and waits for its answer (and for the one in flight)."""
        if self.proc.poll() is not None:
            return
        if self.pinging:
            self.verdict(block=True)
        win = self.target(self.snapshot())
        if not win:
            if windowless:
                self.no_window(what)
            return
        self.windowless_since, self.seen_window = None, True
        self.send_ping(win, what)
        self.verdict(block=True)

    # --- the script's own calls ----------------------------------------------------------------
    # Every program the script runs while the program runs (xdotool, the close's helper) is one
    # call, the program pinged while it lasts: a freeze that begins inside a call is found there.
    def call(self, argv, timeout=20, purpose=None):
        """Runs argv to its end (killed after timeout seconds), the ping kept in flight; its output.
        purpose names the wait the call serves, so that a freeze found in it is told as that wait's."""
        said = " ".join([os.path.basename(argv[0])] + [str(a) for a in argv[1:]])
        said = said if len(said) <= 80 else said[:77] + '...'
        what = f"while {self.phase} {purpose} ({said})" if purpose else f"while {self.phase} ran {said}"
        proc = subprocess.Popen([str(a) for a in argv], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        until = time.time() + timeout
        try:
            while True:
                self.watch(what)
                try:
                    return proc.communicate(timeout=0.05)[0].strip()
                except subprocess.TimeoutExpired:
                    if time.time() > until:
                        return ""
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.communicate()

    def xdo(self, *args, timeout=20, purpose=None):
        return self.call(["xdotool", *args], timeout, purpose)

    def pointer(self, said=None):
        """Where the pointer is, as the X server has it (from xdotool's --shell lines, or asked)."""
        if said is None:
            said = self.xdo("getmouselocation", "--shell")
        values = shell_values(said)
        try:
            return int(values["X"]), int(values["Y"])
        except (KeyError, ValueError):
            return None

    def point(self, x, y):
        """Moves the pointer to x y (kept on the screen) and waits until the server has it there. A
        move onto the place the pointer already is waits for nothing: xdotool's --sync would wait
        for a motion that never comes."""
        to = (min(max(int(x), 0), SCREEN_W - 1), min(max(int(y), 0), SCREEN_H - 1))
        if self.pointer() == to:
            self.stop_in_step(self.args.stop_in_move,
                              f"while {self.phase} moved the pointer onto where it was ({to[0]} {to[1]})")
            return
        here = self.pointer(self.xdo("mousemove", *to, "getmouselocation", "--shell"))
        until = time.time() + 10
        while here != to and time.time() < until:
            time.sleep(0.02)
            here = self.pointer()

    def click_at(self, x, y, button=1, repeat=1):
        self.point(x, y)
        if repeat > 1:
            self.xdo("click", "--repeat", repeat, "--delay", 80, button)
        else:
            self.xdo("click", button)

    # --- steps -------------------------------------------------------------------------------
    def answer_file_dialog(self, win, snap):
        """Types a path of the run folder into the file dialog and accepts it; a dialog that stays
        after three answers is closed with Escape."""
        self.answered[win["id"]] += 1
        for earlier in self.saves:
            if earlier["win"] == win["id"] and not earlier["again"] and not earlier["closed"]:
                earlier["again"] = self.phase
        if self.answered[win["id"]] > 3:
            self.xdo("windowfocus", "--sync", win["id"])
            self.xdo("key", "Escape")
            return f"file dialog {win['title']!r} stayed after three answers: Escape"
        patterns = []
        for r in snap.rows["filter"]:
            if r["win"] == win["id"]:
                patterns += re.findall(r"\*\.(\w+)", r["text"])
        if win["kind"] == "save":
            ext = patterns[0] if patterns else "txt"
            path = os.path.join(self.files, f"saved-{len(self.saves) + 1}.{ext}")
            self.saves.append(dict(path=path, title=win["title"], win=win["id"], at=self.phase,
                                   step=self.reach.counts["steps"], again=None, said=[], closed=False, ended=None))
            self.reach.counts["saves"] += 1
            what = f"file dialog {win['title']!r}: save {path}"
        else:
            fits = [p for p in reversed(self.saved) if os.path.exists(p) and (not patterns or p.rsplit(".", 1)[-1] in patterns)]
            if self.args.program == "cvcad" and (not patterns or "qvdr" in patterns):
                fits.append(self.drawing)
            if not patterns and not fits:
                fits = [self.files]  # a folder is asked for
            if not fits:
                self.xdo("key", "Escape")
                return f"file dialog {win['title']!r}: nothing to open for {patterns}, Escape"
            path = fits[0]
            self.reach.counts["opens"] += 1
            if path in self.saved:
                self.reach.counts["reopens"] += 1
                self.reopened.add(path)
            what = f"file dialog {win['title']!r}: open {path}"
        # the keyboard goes to the file name (a click in a window the dialog blocks takes it away)
        edit = snap.of("edit", win)
        if edit:
            self.click_at(*middle(edit[0]["rect"]))
        else:
            self.xdo("windowfocus", "--sync", win["id"])
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", 10, path)
        self.xdo("key", "Return")
        return what

    def take_menu_item(self, snap, before=()):
        """Takes an enabled item of the open menu, going into its submenus; what it took."""
        taken = []
        for _ in range(4):
            # the menu opened last: the one that was not open before
            menus = [w["id"] for w in snap.windows if w["kind"] == "popup" and w["id"] not in before]
            items = [i for i in snap.of("item") if i["win"] in menus] or snap.of("item")
            if not items:
                break
            before = {w["id"] for w in snap.windows}
            item = self.rng.choice(items)
            taken.append(item["text"])
            self.reach.menus.add(" → ".join(taken))
            self.click_at(*middle(item["rect"]))
            if not item["sub"]:
                self.reach.counts["items"] += 1
                break
            snap = self.fresh_snapshot(5, since=snap.seq)
        return " → ".join(taken)

    def menu_step(self, snap, main):
        titles = snap.of("title", main)
        if not titles:
            menus = [b for b in snap.of("button", main) if b["text"]]
            if not menus:
                return None
            title = self.rng.choice(menus)
        else:
            title = self.rng.choice(titles)
        self.reach.menus.add(title["text"])
        self.click_at(*middle(title["rect"]))
        opened = self.fresh_snapshot(5, since=snap.seq)
        if any(w["kind"] == "popup" for w in opened.windows):
            return f"menu {title['text']!r} → {self.take_menu_item(opened, {w['id'] for w in snap.windows})!r}"
        return f"button {title['text']!r}"

    def keyin_step(self, snap, main):
        keyin = snap.of("keyin", main)
        if not keyin or not self.commands:
            return None
        name = self.rng.choice(self.commands)
        self.click_at(*middle(keyin[0]["rect"]))
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", 10, name)
        self.xdo("key", "Return")
        self.reach.counts["keyins"] += 1
        points = []
        views = snap.of("view", main)
        if views:
            for _ in range(self.rng.randint(1, 3)):
                self.alive("after the key-in " + repr(name))
                p = inside(self.rng.choice(views)["rect"], self.rng)
                self.click_at(*p)
                points.append(f"{p[0]} {p[1]}")
            if self.rng.random() < 0.3:
                self.click_at(*inside(self.rng.choice(views)["rect"], self.rng), button=3)
                points.append("reset")
        return f"key-in {name!r}" + (f", points {', '.join(points)}" if points else "")

    def pointer_step(self, rect, kind):
        x, y = inside(rect, self.rng)
        if kind < 0.55:
            self.click_at(x, y)
            return f"click {x} {y}"
        if kind < 0.65:
            self.click_at(x, y, repeat=2)
            return f"double click {x} {y}"
        if kind < 0.75:
            self.click_at(x, y, button=3)
            return f"right click {x} {y}"
        if kind < 0.9:
            tx, ty = inside(rect, self.rng)
            button = 1 if self.rng.random() < 0.6 else 2
            self.point(x, y)
            self.xdo("mousedown", button)
            self.point((x + tx) // 2, (y + ty) // 2)
            self.point(tx, ty)
            self.xdo("mouseup", button)
            return f"drag {button} {x} {y} to {tx} {ty}"
        self.click_at(x, y, button=4 if self.rng.random() < 0.5 else 5)
        return f"wheel {x} {y}"

    def key_step(self):
        if self.rng.random() < 0.7:
            key = self.rng.choice(KEYS)
            self.xdo("key", key)
            return f"key {key}"
        text = self.rng.choice(TEXTS)
        self.xdo("type", "--delay", 20, text)
        return f"type {text!r}"

    def tree_step(self):
        row = self.rng.randrange(30)
        twice = self.rng.random() < 0.4
        self.click_at(TREE_X, TREE_TOP + row * TREE_ROW, repeat=2 if twice else 1)
        keys = WALK_KEYS + PAGE_KEYS if self.large else WALK_KEYS
        walk = [self.rng.choice(keys) for _ in range(2)]
        for k in walk:
            self.xdo("key", k)
        return f"tree row {row} {'double' if twice else 'single'} then {' '.join(walk)}"

    def step(self):
        snap = self.snapshot()
        self.frames(snap)
        main = snap.main()
        if not snap.windows:
            return "no window"
        # a file dialog is answered; an open menu gives an item
        for w in reversed(snap.windows):
            if w["kind"] in ("save", "open"):
                return self.answer_file_dialog(w, snap)
        if any(w["kind"] == "popup" for w in snap.windows) and snap.of("item"):
            r = self.rng.random()
            if r < 0.8:
                return "menu item " + repr(self.take_menu_item(snap))
        # a modal dialog or message takes the steps while it is open
        modal = snap.asking()
        r = self.rng.random()
        if modal:
            win = modal[-1]
            buttons = snap.of("button", win)
            if buttons and r < 0.5:
                b = self.rng.choice(buttons)
                self.click_at(*middle(b["rect"]))
                return f"button {b['text']!r} of {win['title']!r}"
            if r < 0.75:
                return self.key_step()
            return self.pointer_step(win["rect"], self.rng.random()) + f" in {win['title']!r}"
        tools = [w for w in snap.windows if w["kind"] in ("tool", "popup")]
        if tools and (not main or r < 0.15):
            win = self.rng.choice(tools)
            buttons = snap.of("button", win)
            if buttons and self.rng.random() < 0.5:
                b = self.rng.choice(buttons)
                self.click_at(*middle(b["rect"]))
                return f"button {b['text']!r} of {win['title'] or win['cls']!r}"
            return self.pointer_step(win["rect"], self.rng.random()) + f" in {win['title'] or win['cls']!r}"
        if not main:
            return self.key_step()
        # the main window: where a deep CvP run points is its work frame
        area = main["rect"]
        work = snap.dock("DockPanelWorkArea") if self.start == "chapter3" else None
        if work:
            area = work["rect"]
        r = self.rng.random()
        if self.args.program == "cvcad" and r < 0.3:
            done = self.keyin_step(snap, main)
            if done:
                return done
        if r < 0.45 and not work:
            done = self.menu_step(snap, main)
            if done:
                return done
        if r < 0.6:
            buttons = [b for b in snap.of("button", main) if not work or self.within(b["rect"], area)]
            if buttons:
                b = self.rng.choice(buttons)
                self.click_at(*middle(b["rect"]))
                return f"button {b['text']!r}"
        if self.args.program == "cvp" and not work and r < 0.75:
            return self.tree_step()
        if self.args.program == "cvcad" and r < 0.75:
            views = snap.of("view", main)
            if views:
                return self.pointer_step(self.rng.choice(views)["rect"], self.rng.random()) + " in a view"
        if r < 0.9:
            return self.pointer_step(area, self.rng.random())
        return self.key_step()

    @staticmethod
    def within(rect, area):
        x, y = middle(rect)
        return area[0] <= x < area[0] + area[2] and area[1] <= y < area[1] + area[3]

    # --- CvP's start places --------------------------------------------------------------------
    def open_row(self, row, focused, fill="TCvPMainform.FillFinish "):
        """Double-clicks a row of the tree until the log says its node was focused (and its fill
        ended); a click is lost while the window is disabled for a moment."""
        for _ in range(4):
            since = len(self.program_log())
            self.alive("in the way to chapter 3")
            self.click_at(TREE_X, TREE_TOP + row * TREE_ROW, repeat=2)
            if self.wait_log(FOCUSED + focused + "\n", since, 30) and self.wait_log(fill + focused, since, 60):
                return
        raise RuntimeError(f"the tree row {row} ({focused}) did not open")

    def go_to_chapter3(self):
        for row, focused in ((13, DEMO_FLOOR), (14, DEMO_ROOM), (15, DEMO_SECTIONS), (16, DEMO_SECTION)):
            self.open_row(row, focused)
        since = len(self.program_log())
        self.click_at(TREE_X, TREE_TOP + 17 * TREE_ROW)
        if not self.wait_log(CHAPTER3, since, 180):
            raise RuntimeError("the base variant's chapter 3 did not open")

    def log_out(self):
        """"☰" → "Отключиться от ЦИМ": the login page comes again."""
        for _ in range(5):
            until = time.time() + 30
            while True:
                snap = self.snapshot()
                menu = next((b for b in snap.of("button") if b["text"] == "☰"), None)
                if menu or time.time() > until:
                    break
                self.waiting("the system menu button")
                time.sleep(0.3)
            if not menu:
                raise RuntimeError("no system menu button")
            self.click_at(*middle(menu["rect"]))
            opened = self.fresh_snapshot(5, since=snap.seq)
            item = next((i for i in opened.of("item") if i["text"] == "Отключиться от ЦИМ"), None)
            if item:
                self.click_at(*middle(item["rect"]))
                return
        raise RuntimeError("the system menu did not open")

    def begin(self, first=True):
        """Starts the program and brings it to the run's start place."""
        self.start_program()
        if self.args.program == "cvcad":
            if not self.wait_window("CvCAD", self.args.start_seconds):
                raise RuntimeError("no CvCAD window")
            try:
                with open(self.probe + ".commands", encoding="utf-8", errors="replace") as f:
                    self.commands = [l.split("\t")[1] for l in f.read().splitlines() if l.startswith("command\t")]
            except OSError:
                self.commands = []
            if not self.commands:
                raise RuntimeError("CvCAD listed no registered commands")
            return
        self.commands = []
        if not first:
            self.log_in(self.large)  # the run's own project again
            return
        self.reach.counts["start " + self.start] += 1
        self.log_in(self.large)
        if self.start == "chapter3":
            self.go_to_chapter3()
        elif self.start == "relogin":
            self.log_out()
            self.log_in()

    # --- the end -----------------------------------------------------------------------------
    def reports(self):
        return [os.path.join(self.dir, n) for n in sorted(os.listdir(self.dir))
                if n.startswith(("asan.", "ubsan.", "server-asan."))]

    def close(self):
        """Closes the main window and answers what the close asks, until the program ends (its exit
        code) or the close is refused by an answering program (None)."""
        until, sent = time.time() + 180, 0.0
        self.closes_sent = collections.Counter()
        while time.time() < until:
            snap = self.snapshot()
            main = snap.main()
            if any(w["kind"] == "popup" for w in snap.windows):
                self.xdo("key", "Escape")
            asking = [w for w in snap.windows if w["kind"] in ("dialog", "message", "save", "open")]
            if main and time.time() - sent > 30 and not asking:
                # nothing asks: the main window (made anew, perhaps) is asked to close
                self.call([os.path.join(self.bin, "cvp_close_window"), main["id"]], timeout=30)
                sent = time.time()
            try:
                return self.proc.wait(2)
            except subprocess.TimeoutExpired:
                pass
            self.alive("while it closes", windowless=False)
            self.news()
            snap = self.snapshot()
            for w in reversed(snap.asking(("dialog", "message", "save", "open", "main", "tool", "popup"))):
                if w["kind"] in ("save", "open"):
                    self.steps.append("close: " + self.answer_file_dialog(w, snap))
                    break
                if w["kind"] in ("dialog", "message") or "Вход в модуль" in w["title"]:
                    buttons = {b["text"]: b for b in snap.of("button", w)}
                    answer = next((a for a in CLOSE_ANSWERS if a in buttons), None)
                    if answer:
                        self.click_at(*middle(buttons[answer]["rect"]))
                        self.steps.append(f"close: {answer!r} of {w['title']!r} ({'; '.join(snap.texts(w))})")
                    elif self.closes_sent[w["id"]] < 2:
                        self.closes_sent[w["id"]] += 1
                        self.call([os.path.join(self.bin, "cvp_close_window"), w["id"]], timeout=30)
                        self.steps.append(f"close: {w['title']!r} closed")
                    else:
                        # a dialog that refuses the window's close (a page of the login while it
                        # works) is left as a user leaves it: Escape
                        self.xdo("windowfocus", "--sync", w["id"])
                        self.xdo("key", "Escape")
                        self.steps.append(f"close: {w['title']!r} refused its close: Escape")
                    break
        return self.proc.poll()

    def grab(self):
        subprocess.run([os.path.join(self.bin, "cvp_screen_grab"), "--timeout", "0", os.path.join(self.dir, "screen.png")],
                       env=self.env, capture_output=True, timeout=60)

    def finding(self, what, detail="", summary=None):
        """Keeps what the run leaves under <out>/<program>/<seed>/ and prints the finding with the
        first lines of its reports (or the summary given: a hang's stacks)."""
        keep = os.path.join(self.out, self.args.program, str(self.seed))
        os.makedirs(keep, exist_ok=True)
        for path in self.reports() + [self.stderr, self.probe, self.probe + ".log"]:
            if os.path.exists(path):
                shutil.copy(path, keep)
        logs = os.path.join(self.env["HOME"], "CvP", "Logs")
        if os.path.isdir(logs):
            shutil.copytree(logs, os.path.join(keep, "logs"), dirs_exist_ok=True)
        screen = os.path.join(self.dir, "screen.png")
        if not os.path.exists(screen):
            self.grab()
        if os.path.exists(screen):
            shutil.copy(screen, keep)
        with open(os.path.join(keep, "steps.txt"), "w") as f:
            f.write("\n".join(self.steps) + "\n")
        if detail:
            with open(os.path.join(keep, "detail.txt"), "w") as f:
                f.write(detail)
        report = "".join(open(p, errors="replace").read() for p in self.reports())
        if not report and detail:
            report = detail
        lines = [l for l in report.splitlines() if l.strip()]
        shown = 40
        if summary and not self.reports():
            lines, shown = summary, len(summary)
        log(f"FINDING seed={self.seed} program={self.args.program} ({self.start}): {what} after {self.reach.counts['steps']} steps")
        log(f"  kept in {keep}; replay: make explore PROGRAM={self.args.program} REPLAY={self.seed}")
        if lines:
            log("  " + "\n  ".join(lines[:shown]))
        return what

    def check_saved(self):
        """A saved table or report is an Office package; written files are counted, and the saves
        that wrote none say why."""
        for save in self.saves:
            path = save["path"]
            if not os.path.exists(path):
                self.reach.unwritten.append(f"seed {self.seed}, {save['at']}: {os.path.basename(path)} "
                                            f"({save['title']!r}): {self.why_unwritten(save)}")
                continue
            self.reach.counts["written"] += 1
            if path.endswith((".xlsx", ".docx")) and not zipfile.is_zipfile(path):
                self.soft.append(f"{os.path.basename(path)} is no Office package")

    def ended(self, code):
        """The finding of a program's end by that code, None for a clean exit."""
        if code < 0 or code >= 128 or self.reports():
            sig = -code if code < 0 else code - 128
            return (f"ended with {'signal ' + signal.Signals(sig).name if 0 < sig < 64 else code}"
                    + (" and a sanitizer report" if self.reports() else ""))
        if code != 0:
            return f"ended with exit code {code}"
        return None

    def run(self):
        """None when the run ended cleanly, else the finding's text."""
        self.reach.counts["runs"] += 1
        try:
            self.xvfb, self.display = start_xvfb()
            self.env = self.environment()
            if self.args.program == "cvp":
                self.start_server()
            self.begin()
            restarts = 0
            for n in range(self.args.steps):
                self.phase = f"step {n}"
                if self.server and self.server.poll() is not None:
                    return self.finding(f"the stand-in ended with {self.server.returncode}")
                code = self.proc.poll()
                if code is not None:
                    for s in self.saves:
                        if s["ended"] is None and s["step"] + 1 >= n:
                            s["ended"] = f"the program ended after it (exit code {code})"
                    bad = self.ended(code)
                    if bad:
                        return self.finding(bad)
                    if restarts >= 5:
                        break
                    restarts += 1
                    self.reach.counts["restarts"] += 1
                    self.steps.append(f"{n}: the program ended (exit code 0): started again")
                    self.phase = "the restart"
                    self.begin(first=False)
                    self.phase = f"step {n}"
                self.alive(f"before step {n}")
                self.news()
                before = self.snapshot().summary()
                self.taking = f"{n}: (the step not yet ended)"
                what = self.step()
                self.taking = f"{n}: {what} (not yet ended)"
                self.reach.counts["steps"] += 1
                self.pause(self.args.pause, f"in the pause after step {n}")
                # the answer to a ping comes after the step's input has been handled
                if self.proc.poll() is None:
                    self.alive(f"after step {n} ({what})")
                said = self.news()
                self.steps.append(f"{n}: {what} | windows: {before}" + "".join(f"\n    {s}" for s in said))
                self.taking = None
                if self.args.stop_at == str(n):
                    self.stop(f"after step {n}")
            self.phase = "the close"
            code = self.proc.poll()
            closed = code is not None
            if not closed:
                code = self.close()
            said = self.news()
            if said:
                self.steps.append("close | " + "\n    ".join(said))
            self.check_saved()
            if code is None:
                self.grab()
                shown = [w["title"] for w in self.snapshot().windows]
                summary, stacks = thread_stacks(self.proc.pid)
                return self.finding("the program did not end after its close (it answers the ping); shown: "
                                    + ", ".join(repr(t) for t in shown), stacks, summary)
            bad = self.ended(code)
            if bad:
                return self.finding(bad)
            if self.soft:
                return self.finding(f"{len(self.soft)} warnings or errors: " + self.soft[0], "\n".join(self.soft))
            runs = os.path.join(self.out, self.args.program, "runs")
            os.makedirs(runs, exist_ok=True)
            with open(os.path.join(runs, f"{self.seed}.txt"), "w") as f:
                f.write("\n".join(self.steps) + "\n")
            log(f"run seed={self.seed} ({self.start}): {len(self.steps)} steps, "
                f"{'ended by a step' if closed else 'closed'}, exit code 0")
            return None
        except Hang as e:
            if self.taking:
                self.steps.append(self.taking)
            if self.resume:
                self.resume.cancel()  # the test's freeze stays while the stacks are taken
            self.grab()
            summary, stacks = thread_stacks(self.proc.pid)
            return self.finding(str(e), stacks, summary)
        except RuntimeError as e:
            if self.proc is not None and self.proc.poll() is not None:
                return self.finding(f"ended before its steps ({e}): "
                                    + (self.ended(self.proc.returncode) or "exit code 0"))
            if self.reports():
                return self.finding(f"sanitizer report before the steps ({e})")
            shown = ", ".join(f"{w['title'] or w['cls']!r} [{w['kind']}]" for w in self.snapshot().windows)
            log(f"run seed={self.seed} ({self.start}): not started: {e}; shown: {shown or 'no window'}")
            return None
        finally:
            self.end()

    def end(self):
        """Ends what the run started (the program, the stand-in, the X server, the ping) and
        removes its folder unless kept."""
        if self.resume:
            self.resume.cancel()
        if self.pinging:
            self.pinging[0].kill()
            self.pinging[0].wait()
            self.pinging = None
        for p in (self.proc, self.server, self.xvfb):
            if p is not None and p.poll() is None:
                if p is self.proc:
                    p.kill()  # a stopped program takes no SIGTERM
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if not self.args.keep:
            shutil.rmtree(self.dir, ignore_errors=True)


def arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("program", choices=["cvp", "cvcad"])
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--steps", type=int, default=300, help="steps of one run")
    parser.add_argument("--pause", type=float, default=0.2, help="seconds after each step")
    parser.add_argument("--hang-seconds", type=float, default=60,
                        help="how long the main window may take to answer a ping")
    parser.add_argument("--start", choices=STARTS, default=None, help="CvP's start place of every run")
    parser.add_argument("--replay", type=int, default=None, help="one run with this seed")
    parser.add_argument("--start-seconds", type=float, default=300,
                        help="how long the program may take to show its first window (or its next one)")
    parser.add_argument("--stop-at", default=None, metavar="N|start",
                        help="stop the program with SIGSTOP after step N, or at its start before its first window")
    parser.add_argument("--stop-in-wait", type=int, default=None, metavar="N",
                        help="stop the program with SIGSTOP as the first wait for its state in step N or later begins")
    parser.add_argument("--stop-in-move", type=int, default=None, metavar="N",
                        help="stop the program with SIGSTOP as the first pointer move in step N or later onto the "
                             "place the pointer already is begins")
    parser.add_argument("--stop-for", type=float, default=None, metavar="S",
                        help="continue the stopped program after S seconds (else it stays stopped)")
    parser.add_argument("--out", default=None, help="where findings are kept (<build>/explore)")
    parser.add_argument("--keep", action="store_true", help="keep the runs' folders")
    return parser.parse_args(argv)


def main():
    args = arguments()
    out = os.path.abspath(args.out or os.path.join(args.build, "explore"))
    allowed = read_allowed()
    reach = Reach()
    registered = 0
    findings, runs = [], 0

    def one(run_seed):
        nonlocal registered
        r = Run(args, run_seed, out, allowed)
        what = r.run()
        reach.add(r.reach)
        registered = max(registered, len(getattr(r, "commands", [])))
        if what:
            findings.append((run_seed, what))

    if args.replay is not None:
        log(f"replaying seed {args.replay} of {args.program}, {args.steps} steps")
        one(args.replay)
    else:
        seed = args.seed if args.seed is not None else int(time.time()) % 1000000
        log(f"exploring {args.program} for {args.minutes:g} minutes, seed {seed} "
            f"(make explore PROGRAM={args.program} SEED={seed} repeats it)")
        master = random.Random(seed)
        until = time.time() + args.minutes * 60
        while time.time() < until:
            # the run's seed chosen so that its start place is the next one in turn
            one(master.randrange(1, 2 ** 31 // len(STARTS)) * len(STARTS) + runs % len(STARTS))
            runs += 1
        log(f"{runs} runs of {args.program} in {args.minutes:g} minutes, {len(findings)} findings")
    log(reach.report(registered))
    log(f"findings: {len(findings)}")
    for run_seed, what in findings:
        log(f"  seed {run_seed}: {what}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
