#!/usr/bin/env python3
"""`make explore`: random but reproducible use of CvP or CvCAD under the sanitizers.

    explore.py <build> cvp|cvcad [--minutes M] [--seed S] [--steps N] [--replay SEED] [--out DIR]

Each run starts the program on an X server of its own (Xvfb) in a folder of its own, CvP against a
fresh Ostrand stand-in with the demo project (logged in and the project loaded; in a share of the
runs, --large, the furnished facility with its large project of about a hundred rooms, so that tree
walks reach far), CvCAD on a copy of the demo drawing, then takes --steps random steps (clicks, double and right clicks, drags, keys,
typed text, walks of the project tree) drawn from the run's seed, and closes the window. A run
whose program ends by a signal, with a sanitizer report, with a non-zero exit code, or does not end
after the close is a finding: its seed, its report and the steps taken are kept under
<out>/<program>/<seed>/ and printed. Runs follow each other until --minutes are used up; the seeds
of the runs come from --seed, so a whole exploration repeats too. --replay SEED takes one run with
that seed. The exit code is 1 when there was a finding.

The program's file system is read-only except its run folder (a mount namespace), so that random
clicks in file dialogs can delete or write nothing outside it.
"""
import argparse
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1600, 1000
# CvP's project tree: the first row's middle and the rows' height (as tests/e2e uses them)
TREE_X, TREE_TOP, TREE_ROW = 150, 123, 20
KEYS = ["Return", "Escape", "Tab", "shift+Tab", "Up", "Down", "Left", "Right", "space", "Delete",
        "BackSpace", "Home", "End", "Prior", "Next", "F2", "F5", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+z",
        "ctrl+s", "alt+f", "alt+Down", "shift+Down", "ctrl+Return", "plus", "minus", "1", "0"]
# what a tree walk presses after its click; the large project's walks also page through the tree
WALK_KEYS = ["Down", "Up", "Right", "Left", "Return"]
PAGE_KEYS = ["Next", "Prior", "End"]
# the plain demo's project, and the large project of the furnished facility
PROJECT = "Проект ВЭ ИР-50"
LARGE_PROJECT = "Проект ВЭ КП-3"
TEXTS = ["1", "0", "-5", "12.5", "abc", "Тест", "001", "  ", "9999999999", "a/b\\c", "%s%d", "\"'<>&"]
ENDED = "ended"


def log(*parts):
    print(*parts, flush=True)


def xdo(*args, timeout=20):
    try:
        return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                              timeout=timeout).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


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


class Run:
    """One start of the program, its steps from one seed, and its end."""

    def __init__(self, args, seed, out):
        self.args, self.seed = args, seed
        self.rng = random.Random(seed)
        self.bin = os.path.abspath(os.path.join(args.build, "bin"))
        self.dir = tempfile.mkdtemp(prefix=f"explore-{args.program}-{seed}-")
        self.out = out
        self.steps = []
        self.proc = self.xvfb = self.server = None
        self.env = None
        # drawn apart from the steps' generator, so that the steps of a seed stay what they were
        facility = os.path.join(self.bin, "ostrand-facility-large")
        self.large = (args.program == "cvp" and os.path.isfile(os.path.join(facility, "models.json")) and
                      random.Random(seed * 7919 + 1).random() < args.large)
        self.demo = facility if self.large else os.path.join(self.bin, "ostrand-demo")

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
        for _ in range(3000 if self.large else 600):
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
            drawing = os.path.join(self.dir, "demo.qvdr")
            shutil.copy(os.path.join(self.bin, "demo", "CvCAD-demo.qvdr"), drawing)
            argv = [os.path.join(self.bin, "CvCAD"), drawing]
        self.stderr = os.path.join(self.dir, "stderr.txt")
        self.proc = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c", SANDBOX, "sh", *argv],
                                     env=self.env, cwd=self.dir, stdout=subprocess.DEVNULL,
                                     stderr=open(self.stderr, "w"))

    def wait_window(self, pattern, seconds):
        until = time.time() + seconds
        while time.time() < until:
            if self.proc.poll() is not None:
                return ""
            ids = xdo("search", "--onlyvisible", "--name", pattern)
            if ids:
                return ids.split()[0]
            time.sleep(0.3)
        return ""

    def log_in(self):
        """CvP: the stand-in's demo user logs in and the run's project is loaded."""
        login = self.wait_window("Вход в модуль", 300)
        if not login:
            raise RuntimeError("no login dialog")
        xdo("windowfocus", "--sync", login)
        xdo("type", "--delay", "20", f"http://127.0.0.1:{self.port}")
        xdo("key", "Tab")
        xdo("type", "--delay", "20", "demo")
        xdo("key", "Tab")
        xdo("type", "--delay", "20", self.password)
        xdo("key", "Return")
        page = self.wait_window("Выбор проекта", 300)
        if not page:
            raise RuntimeError("no project page after the login")
        project = LARGE_PROJECT if self.large else PROJECT
        if self.large:
            self.choose_project(page, project)
        else:
            xdo("key", "Return")
        if not self.wait_window(project, 1200 if self.large else 600):
            raise RuntimeError(f"the project {project!r} did not load")

    def choose_project(self, page, name):
        """Opens the project of that name from the project page: its list dropped down by a click (its
        middle, 223 pixels down the page), the name typed to its items, then "Далее" clicked (the
        keyboard's focus is on "Добавить +" by then)."""
        geometry = xdo("getwindowgeometry", "--shell", page)
        values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        x, y, w = int(values["X"]), int(values["Y"]), int(values["WIDTH"])
        xdo("mousemove", "--sync", x + w // 2, y + 223)
        xdo("click", 1)
        time.sleep(1)
        xdo("type", "--delay", "20", name)
        xdo("key", "Return")
        time.sleep(1)
        xdo("mousemove", "--sync", x + int(w * 0.423), y + int(int(values["HEIGHT"]) * 0.908))
        xdo("click", 1)

    # --- steps -------------------------------------------------------------------------------
    def windows(self):
        """The program's visible windows with their geometry, the main window first."""
        found = []
        for wid in xdo("search", "--onlyvisible", "--pid", str(self.program_pid())).split():
            geometry = xdo("getwindowgeometry", "--shell", wid)
            values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
            try:
                x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
            if w > 20 and h > 20:
                found.append((wid, x, y, w, h))
        found.sort(key=lambda g: -g[3] * g[4])
        return found

    def program_pid(self):
        # the sandbox's shell execs the program: the child's pid is the program's
        return self.proc.pid

    FILE_DIALOG = ("Сохранить", "Открыть", "Save", "Open", "Выбрать каталог", "Выгрузка в файл")

    def file_dialogs(self):
        """The visible windows that may be file dialogs (by their captions)."""
        return [w[0] for w in self.windows()[1:]
                if any(k in xdo("getwindowname", w[0]) for k in self.FILE_DIALOG)]

    def file_dialog_open(self):
        return bool(self.file_dialogs())

    def close_dialogs(self):
        for wid in self.file_dialogs():
            subprocess.run([os.path.join(self.bin, "cvp_close_window"), wid], env=self.env,
                           capture_output=True, timeout=30)

    def step(self, number):
        r = [self.rng.random() for _ in range(6)]
        text_choice = self.rng.choice(TEXTS)
        key_choice = self.rng.choice(KEYS)
        wins = self.windows()
        if not wins:
            return "no window"
        if len(wins) > 1 and self.file_dialog_open():
            self.close_dialogs()
            return "file dialog closed"
        # dialogs (smaller windows) get most of the steps while they are open
        win = wins[-1] if len(wins) > 1 and r[0] < 0.75 else wins[int(r[0] * len(wins)) % len(wins)]
        wid, wx, wy, ww, wh = win
        px, py = wx + int(r[2] * ww), wy + int(r[3] * wh)
        kind = r[1]
        if self.args.program == "cvp" and win is wins[0] and kind < 0.25:
            row = int(r[2] * 30)
            y = TREE_TOP + row * TREE_ROW
            twice = r[3] < 0.4
            xdo("mousemove", "--sync", TREE_X, y)
            xdo("click", "--repeat", 2 if twice else 1, "--delay", 80, 1)
            keys = WALK_KEYS + PAGE_KEYS if self.large else WALK_KEYS
            walk = [keys[int(v * len(keys)) % len(keys)] for v in r[4:]]
            for k in walk:
                xdo("key", k)
            return f"tree row {row} {'double' if twice else 'single'} then {' '.join(walk)}"
        if kind < 0.55:
            xdo("mousemove", "--sync", px, py)
            xdo("click", 1)
            return f"click {px} {py}"
        if kind < 0.62:
            xdo("mousemove", "--sync", px, py)
            xdo("click", "--repeat", 2, "--delay", 80, 1)
            return f"double click {px} {py}"
        if kind < 0.68:
            xdo("mousemove", "--sync", px, py)
            xdo("click", 3)
            return f"right click {px} {py}"
        if kind < 0.74:
            tx, ty = wx + int(r[4] * ww), wy + int(r[5] * wh)
            button = 1 if r[4] < 0.5 else 2
            xdo("mousemove", "--sync", px, py)
            xdo("mousedown", button)
            xdo("mousemove", "--sync", (px + tx) // 2, (py + ty) // 2)
            xdo("mousemove", "--sync", tx, ty)
            xdo("mouseup", button)
            return f"drag {button} {px} {py} to {tx} {ty}"
        if kind < 0.77:
            xdo("mousemove", "--sync", px, py)
            xdo("click", 4 if r[4] < 0.5 else 5)
            return f"wheel {px} {py}"
        if kind < 0.92:
            if key_choice in ("Delete", "BackSpace") and self.file_dialog_open():
                return "no key"
            xdo("key", key_choice)
            return f"key {key_choice}"
        xdo("type", "--delay", 20, text_choice)
        return f"type {text_choice!r}"

    # --- the end -----------------------------------------------------------------------------
    def reports(self):
        found = []
        for name in sorted(os.listdir(self.dir)):
            if name.startswith(("asan.", "ubsan.", "server-asan.")):
                found.append(os.path.join(self.dir, name))
        return found

    def close(self):
        main = self.windows()
        if main:
            subprocess.run([os.path.join(self.bin, "cvp_close_window"), main[0][0]], env=self.env,
                           capture_output=True, timeout=30)
        # a question before closing (unsaved changes) is answered as it comes
        until = time.time() + 180
        while time.time() < until and self.proc.poll() is None:
            time.sleep(1)
            if len(self.windows()) > 0 and time.time() > until - 150:
                for w in self.windows():
                    subprocess.run([os.path.join(self.bin, "cvp_close_window"), w[0]], env=self.env,
                                   capture_output=True, timeout=30)
        return self.proc.poll()

    def on(self):
        return " (large project)" if self.large else ""

    def grab(self):
        """The screen as it is now, into the run's folder."""
        subprocess.run([os.path.join(self.bin, "cvp_screen_grab"), "--timeout", "0", os.path.join(self.dir, "screen.png")],
                       env=self.env, capture_output=True, timeout=60)

    def stacks(self):
        """The threads' stacks of a program that did not end."""
        try:
            return subprocess.run(["gdb", "-p", str(self.program_pid()), "-batch", "-ex", "thread apply all bt 30"],
                                  capture_output=True, text=True, timeout=120).stdout
        except (OSError, subprocess.TimeoutExpired):
            return "(no gdb)"

    def finding(self, what, detail=""):
        keep = os.path.join(self.out, self.args.program, str(self.seed))
        os.makedirs(keep, exist_ok=True)
        for path in self.reports() + [self.stderr]:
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
        report = ""
        for path in self.reports():
            report += open(path, errors="replace").read()
        if not report:
            report = open(self.stderr, errors="replace").read()[-6000:]
        lines = [l for l in report.splitlines() if l.strip()]
        head = "\n".join(lines[:40])
        log(f"FINDING seed={self.seed} program={self.args.program}{self.on()}: {what} after {len(self.steps)} steps")
        log(f"  kept in {keep}; replay: make explore PROGRAM={self.args.program} REPLAY={self.seed}")
        if head:
            log("  " + head.replace("\n", "\n  "))
        return what

    def run(self):
        """None when the run ended cleanly, else the finding's text."""
        try:
            self.xvfb, self.display = start_xvfb()
            os.environ["DISPLAY"] = self.display  # for xdotool
            self.env = self.environment()
            if self.args.program == "cvp":
                self.start_server()
            self.start_program()
            if self.args.program == "cvp":
                self.log_in()
            elif not self.wait_window("CvCAD", 300):
                raise RuntimeError("no CvCAD window")
            time.sleep(2)
            for n in range(self.args.steps):
                if self.proc.poll() is not None:
                    break
                if self.server and self.server.poll() is not None:
                    return self.finding(f"the stand-in ended with {self.server.returncode}")
                self.steps.append(f"{n}: {self.step(n)}")
                time.sleep(self.args.pause)
            code = self.proc.poll()
            closed = code is not None
            if not closed:
                code = self.close()
            if code is None:
                shown = [xdo("getwindowname", w[0]) for w in self.windows()]
                self.grab()
                detail = self.stacks()
                if shown:
                    # a window that refuses the close (the login page does) waits for its own way out
                    log(f"run seed={self.seed}{self.on()}: {len(self.steps)} steps; the close was refused by "
                        f"{', '.join(repr(n) for n in shown)}; stopped")
                    self.proc.kill()
                    return None
                self.proc.kill()
                return self.finding("the program did not end after its window was closed, and shows no window",
                                    detail)
            if code < 0 or code >= 128 or self.reports():
                sig = -code if code < 0 else code - 128
                return self.finding(f"ended with {'signal ' + signal.Signals(sig).name if 0 < sig < 64 else code}"
                                    + (" and a sanitizer report" if self.reports() else ""))
            if code != 0:
                return self.finding(f"ended with exit code {code}")
            runs = os.path.join(self.out, self.args.program, "runs")
            os.makedirs(runs, exist_ok=True)
            with open(os.path.join(runs, f"{self.seed}.txt"), "w") as f:
                f.write("\n".join(self.steps) + "\n")
            log(f"run seed={self.seed}{self.on()}: {len(self.steps)} steps, "
                f"{'ended by a step' if closed else 'closed'}, exit code 0")
            return None
        except RuntimeError as e:
            if self.proc is not None and self.proc.poll() is not None:
                return self.finding(f"ended before its steps ({e})")
            if self.reports():
                return self.finding(f"sanitizer report before the steps ({e})")
            log(f"run seed={self.seed}{self.on()}: not started: {e}")
            return None
        finally:
            for p in (self.proc, self.server, self.xvfb):
                if p is not None and p.poll() is None:
                    p.terminate()
                    try:
                        p.wait(10)
                    except subprocess.TimeoutExpired:
                        p.kill()
                        p.wait()
            if not self.args.keep:
                shutil.rmtree(self.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("program", choices=["cvp", "cvcad"])
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--steps", type=int, default=300, help="steps of one run")
    parser.add_argument("--pause", type=float, default=0.4, help="seconds after each step")
    parser.add_argument("--large", type=float, default=1 / 3,
                        help="the share of CvP's runs on the furnished facility's large project")
    parser.add_argument("--replay", type=int, default=None, help="one run with this seed")
    parser.add_argument("--out", default=None, help="where findings are kept (<build>/explore)")
    parser.add_argument("--keep", action="store_true", help="keep the runs' folders")
    args = parser.parse_args()
    out = os.path.abspath(args.out or os.path.join(args.build, "explore"))
    if args.replay is not None:
        log(f"replaying seed {args.replay} of {args.program}, {args.steps} steps")
        return 1 if Run(args, args.replay, out).run() else 0
    seed = args.seed if args.seed is not None else int(time.time()) % 1000000
    log(f"exploring {args.program} for {args.minutes:g} minutes, seed {seed} "
        f"(make explore PROGRAM={args.program} SEED={seed} repeats it)")
    master = random.Random(seed)
    until = time.time() + args.minutes * 60
    findings, runs = [], 0
    while time.time() < until:
        run_seed = master.randrange(1, 2 ** 31)
        runs += 1
        what = Run(args, run_seed, out).run()
        if what:
            findings.append((run_seed, what))
    log(f"{runs} runs of {args.program} in {args.minutes:g} minutes, {len(findings)} findings")
    for run_seed, what in findings:
        log(f"  seed {run_seed}: {what}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
