#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game against a bare SDL2 program, under a private Xvfb.

Runs the game, a build of it from before (--before, if given) and the
reference programs alternately, the same way, and prints one table of
medians with their ranges [min-max], each beside its target: the first
frame (from exec until the X probe, looking every millisecond, sees the
whole picture) on all cores and with the program pinned to one (taskset),
resident memory and CPU at rest, the peak of a fast tour of every screen at
1920x1080, the driver's start-up and a script that plays all twenty games.
The yardstick is a bare SDL2 program that opens the same window and
presents; the same program showing one SVG picture and a line of text is a
second row. Then the frames of a tour that taps its way along a child's
paths at 1280x720 and 1920x1080, once with the screens ahead prepared by the
workers and once without, as at a first start and as at a later one that
finds the pictures kept on disk: the first frame after each tap that leads on,
with the pictures the window had to rasterise for it itself, the frame that
paints a pressed control or a small change, a whole redraw, and the first
frame after a resize.

    tools/bench/bench.py BUILD_DIR [--before OTHER_BUILD_DIR] [--runs N] [--cpu N]
"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"
PICTURE = os.path.join(ROOT, "assets/pictures/bg_dapur.svg")

# Every run of the game starts on a fresh progress folder of its own, all
# of them under one that goes when the bench ends.
PROGRESS_FOLDERS = tempfile.TemporaryDirectory(prefix="dapur-bench-progress.")

# The kinds of screen the tour passes, by address.
KINDS = [
    (r"menu/1", "title"),
    (r"menu/3", "games menu"),
    (r"menu/4", "recipe menu"),
    (r"resep/1", "recipe book"),
    (r"resep/\d+", "recipe card"),
    (r"game/\d+", "game list"),
    (r"[a-z]+/1", "lesson"),
    (r"[a-z]+/2", "lesson page"),
    (r"[a-z]+/3", "quiz"),
    (r"[a-z]+/4", "quiz won"),
    (r"masak [a-z]+/1", "cooking start"),
    (r"masak [a-z]+/\d+", "cooking step"),
]


def kind(screen):
    return next((k for pattern, k in KINDS if re.fullmatch(pattern, screen)), screen)


def tap(name):
    """A child's tap on a control that leads on: pressed, held a moment, lifted."""
    return [f"press {name}", "wait 120", f"release"]


def quick_tap(name):
    """A tap that changes the screen only a little: no pictures ahead to wait for."""
    return ["wait 300", f"tap {name}"]


# Title -> recipes -> a recipe card and back; title -> games -> a category
# -> its game list -> a snack's lesson, a page of it, the quiz, answered
# right to its won screen -> the kitchen's first steps. (Names as the
# driver's `list` shows them; the answers as in tests/drive/lesson_bolu.)
QUIZ_ANSWERS = ["putihtelur", "kuningtelur", "garam", "soda", "vanili", "pewarnacokelat", "gulapasir",
                "terigu", "sodakue"]
CHILD_PATH = (tap("resep1") + tap("tepung1") + tap("bolu") + tap("back") + tap("backr") + tap("back")
              + tap("pilihgame") + tap("tepung2") + tap("bolu2") + tap("insbol") + tap("backb2")
              + ["wait 300", "redraw"] + tap("mainkan")
              + [step for card in QUIZ_ANSWERS for step in quick_tap(card)]
              + tap("masak") + quick_tap("baskom") + quick_tap("penyaring") + tap("p1")
              + [step for tool in ["sodakue", "vanili", "garam", "terigu"] for step in quick_tap(tool)]
              + tap("p2"))
# Both sizes; the resize on the screen the path ends on, then back to the
# title by its address (that frame is not counted) and the same path again.
TOUR = ["wait 1500"] + CHILD_PATH + ["1920x1080", "wait 1500", "menu/1", "wait 1500"] + CHILD_PATH + ["quit"]


def start_xvfb(work):
    """A private X server, ready for clients, as DISPLAY.

    -displayfd lets Xvfb pick a free display number, and it writes the number
    once it listens. -noreset: by default the server resets itself whenever
    its last client leaves, which the bench's programs do between every two
    measurements, and a client that connects just then can be turned away.
    """
    log = os.path.join(work, "xvfb.log")
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(wfd,), stderr=open(log, "w"))
    os.close(wfd)
    display = os.read(rfd, 64).decode().strip()
    os.close(rfd)
    if not display:
        sys.exit(f"bench: Xvfb did not start: {open(log).read()}")
    os.environ["DISPLAY"] = ":" + display
    xvfb.log = log
    return xvfb


def on_cpu_ns(pid):
    """CPU time so far, in ns (scheduler accounting), of every thread of pid
    but the sound's (SDL's audio thread, and the game's own that decodes the
    music it streams): playing music and narration is the one thing a
    screen at rest may cost."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                if f.read().startswith(("SDLAudio", "dapur-sound")):
                    continue
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def end(pid):
    """Ends a program the probe started and waits until it is gone, so that
    it neither holds its window nor spends CPU during the next measurement.
    It is the probe's child, not ours: its end shows in /proc (a zombie, once
    the probe's init adopts it, is reaped at once)."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for sig_at in (200, 400):
        for _ in range(sig_at // 2):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return
            except OSError:
                return
            time.sleep(0.01)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            return


# The targets, by row: (bound, what it bounds). "ratio": the game's median
# over the bare program's; "ms", "MiB", "%": the game's own median;
# "before": no more than the build from before.
TARGETS = {
    "first frame, all cores (ms)": (1.25, "ratio"),
    "first frame, one core (ms)": (2.0, "ratio"),
    "resident memory on the title (MiB)": (2.0, "ratio"),
    "peak memory, every screen at 1920x1080 (MiB)": (100.0, "MiB"),
    "CPU at rest, title 1280x720 (% of a core, sound aside)": (None, "before"),
    "CPU at rest, quiz 1920x1080 (% of a core, sound aside)": (None, "before"),
    "CPU at rest, cooking step 1920x1080 (% of a core, sound aside)": (None, "before"),
    "driver start-up (ms)": (None, "before"),
    "driver: the twenty games (ms)": (None, "before"),
}
FRAME_TARGET_MS = 16.0  # a screen reached at 1920x1080, prepared or not


def pinned(argv, cpu):
    """argv on one core: taskset execs the program, so its pid stays the one started."""
    return ["taskset", "-c", str(cpu)] + argv if cpu is not None else argv


class Bench:
    def __init__(self, builds, runs, rest_s, xvfb, cpu):
        self.builds = builds  # column -> build folder: "game", and "before" if given
        self.reference = os.path.join(builds["game"], "dapur-bench-reference")
        self.xvfb = xvfb
        self.runs = runs
        self.rest_s = rest_s
        self.cpu = cpu
        self.values = {}  # (row, column) -> [values]
        self.made = {}    # (row, column) -> [pictures the frame's own thread rasterised]

    def note(self, row, column, value, pictures_made=None):
        self.values.setdefault((row, column), []).append(value)
        if pictures_made is not None:
            self.made.setdefault((row, column), []).append(pictures_made)

    def probe(self, name, argv, env):
        """Starts argv under the probe: (pid, first frame ms)."""
        out = subprocess.run([os.path.join(self.builds["game"], "dapur-bench-probe"), name, "400"] + argv,
                             env=env, capture_output=True, text=True)
        m = re.match(r"pid (\d+) first_ms ([-0-9.]+)", out.stdout)
        if not m:
            state = "running" if self.xvfb.poll() is None else f"gone (exit {self.xvfb.returncode})"
            sys.exit(f"bench: the probe failed: {out.stdout} {out.stderr}\n"
                     f"Xvfb on {os.environ['DISPLAY']}, {state}, said: {open(self.xvfb.log).read()}")
        return int(m.group(1)), float(m.group(2))

    def rest(self, pid):
        # The sound opens, the first animations settle, and after three quiet
        # seconds the screen gives back the memory it only needs to draw
        # again (once: some 2 ms of CPU, not counted as rest).
        time.sleep(4)
        before, t0 = on_cpu_ns(pid), time.monotonic()
        time.sleep(self.rest_s)
        used, span = on_cpu_ns(pid) - before, time.monotonic() - t0
        return 100.0 * used / (span * 1e9)

    def env(self, **extra):
        # The game's progress and its pictures kept on disk in the run's own
        # folders, as a first start finds them.
        progress = tempfile.mkdtemp(dir=PROGRESS_FOLDERS.name)
        pictures = tempfile.mkdtemp(dir=PROGRESS_FOLDERS.name)
        e = dict(os.environ, SDL_AUDIODRIVER="dummy", DAPUR_RENDERER="software", DAPUR_DATA_DIR=progress,
                 DAPUR_PICTURE_CACHE=pictures)
        e.update(extra)
        return e

    def program(self, column):
        """The window's name and the command of a column."""
        if column == "bare":
            return "Dapur Referensi", [self.reference]
        if column == "svg":
            return "Dapur Referensi", [self.reference, PICTURE, FONT]
        return "Dapur Nusantara", [os.path.join(self.builds[column], "dapur")]

    def title(self, column, cpu):
        name, argv = self.program(column)
        pid, first = self.probe(name, pinned(argv, cpu), self.env())
        if cpu is not None:
            self.note("first frame, one core (ms)", column, first)
        else:
            self.note("first frame, all cores (ms)", column, first)
            self.note("CPU at rest, title 1280x720 (% of a core, sound aside)", column, self.rest(pid))
            # Once the screen has rested as long as a child looking at it would.
            self.note("resident memory on the title (MiB)", column, rss_kib(pid) / 1024)
        end(pid)

    def game_rest(self, column, label, screen):
        env = self.env(DAPUR_TOUR=f"1920x1080;{screen}")
        name, argv = self.program(column)
        pid, _ = self.probe(name, argv, env)
        self.note(f"CPU at rest, {label} 1920x1080 (% of a core, sound aside)", column, self.rest(pid))
        end(pid)

    def peak(self, column):
        """The most resident memory while the window shows every screen in turn at 1920x1080."""
        game = subprocess.Popen([os.path.join(self.builds[column], "dapur")], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL,
                                env=self.env(DAPUR_TOUR="1920x1080;wait 800;every 60;wait 500;quit"))
        peak = 0
        while game.poll() is None:
            try:
                with open(f"/proc/{game.pid}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.05)
        self.note("peak memory, every screen at 1920x1080 (MiB)", column, peak / 1024)

    def frames(self, column, ahead, pictures=None, on_disk=False):
        """The tour's frames; `pictures`: the folder of the pictures kept on
        disk, which an earlier start filled when `on_disk`."""
        extra = {} if ahead else {"DAPUR_AHEAD": "0"}
        if pictures:
            extra["DAPUR_PICTURE_CACHE"] = pictures
        prepared = "" if ahead else " (not prepared, on disk)" if on_disk else " (not prepared)"
        out = subprocess.run([os.path.join(self.builds[column], "dapur")], capture_output=True, text=True,
                             env=self.env(DAPUR_FRAME_TIMES="1", DAPUR_TOUR=";".join(TOUR), **extra), timeout=180)
        if "dapur: tour: no" in out.stderr:
            sys.exit("bench: the tour lost its way:\n" + "\n".join(
                l for l in out.stderr.splitlines() if l.startswith("dapur: tour")))
        step, on_screen = None, None  # the last step, and the screen shown when it was taken
        first_of_step, new_screen_seen = False, False
        for line in out.stderr.splitlines():
            m = re.match(r"dapur: tour (.*)$", line)
            if m:
                step, first_of_step, new_screen_seen = m.group(1), True, False
                continue
            m = re.match(r"dapur: frame (.*)\|([0-9.]+)\|(\d+)\|(\d+x\d+)\|(\w+)$", line)
            if not m:
                continue
            screen, ms, made, size = m.group(1), float(m.group(2)), int(m.group(3)), m.group(4)
            col = f"{column} {size}"
            first, first_of_step = first_of_step, False
            if step is None:  # the window's very first frame
                if on_screen is None and ahead:
                    self.note(f"cold frame: {kind(screen)}, the window's first", col, ms, made)
                on_screen = screen
                continue
            led_on = screen != on_screen
            on_screen = screen
            if re.fullmatch(r"\d+x\d+", step):
                if size == step and not new_screen_seen:  # the window may draw once more at the old size
                    self.note(f"cold frame after a resize: {kind(screen)}{prepared}", col, ms, made)
                    new_screen_seen = True
                continue
            if step.startswith("press "):
                if first:
                    self.note(f"warm frame: {kind(screen)}, a control pressed{prepared}", col, ms, made)
            elif step.startswith(("tap ", "release")):
                if led_on and not new_screen_seen:
                    self.note(f"first frame after a tap: {kind(screen)}{prepared}", col, ms, made)
                    new_screen_seen = True
                elif first and not led_on and step.startswith("tap "):
                    what = "a card tapped" if kind(screen) == "quiz" else "a tool tapped"
                    self.note(f"warm frame: {kind(screen)}, {what}{prepared}", col, ms, made)
            elif step == "redraw" and first:
                self.note(f"whole redraw (expose): {kind(screen)}{prepared}", col, ms, made)

    def driver(self, column):
        drive = os.path.join(self.builds[column], "dapur-drive")
        script = twenty_games()
        for _ in range(10):
            t = time.perf_counter()
            subprocess.run([drive], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
            self.note("driver start-up (ms)", column, (time.perf_counter() - t) * 1000)
            t = time.perf_counter()
            subprocess.run([drive], input=script, stdout=subprocess.DEVNULL, check=False, text=True)
            self.note("driver: the twenty games (ms)", column, (time.perf_counter() - t) * 1000)

    def run(self):
        games = list(self.builds)
        for i in range(self.runs):
            print(f"bench: run {i + 1} of {self.runs}", file=sys.stderr)
            # Alternating, so that a slow moment of the machine falls on each in turn.
            columns = games + ["bare", "svg"]
            shift = i % len(columns)
            columns = columns[shift:] + columns[:shift]
            for cpu in (None, self.cpu):
                for column in columns:
                    self.title(column, cpu)
            order = games if i % 2 == 0 else games[::-1]
            for column in order:
                self.game_rest(column, "quiz", "bolu/3")
                self.game_rest(column, "cooking step", "masak lumpia/3")
            for column in order:
                self.peak(column)
                self.frames(column, ahead=True)
                # A first start, then a later one with the pictures the first kept on disk.
                pictures = tempfile.mkdtemp(dir=PROGRESS_FOLDERS.name)
                self.frames(column, ahead=False, pictures=pictures)
                self.frames(column, ahead=False, pictures=pictures, on_disk=True)
                self.driver(column)

    def table(self):
        def cell(vals, fmt="8.2f", low="{:.2f}"):
            if not vals:
                return ""
            med = statistics.median(vals)
            return f"{med:{fmt}} [{low.format(min(vals))}-{low.format(max(vals))}]"

        def median(row, column):
            vals = self.values.get((row, column))
            return statistics.median(vals) if vals else None

        games = list(self.builds)
        framed = lambda r: r.startswith(("cold", "warm", "first frame after", "whole"))
        rows = []
        for (row, _) in self.values:
            if row not in rows:
                rows.append(row)
        print(f"pinned rows on cpu {self.cpu}; medians of {self.runs} alternating runs, [min-max]")
        print(f"{'':58}" + "".join(f" {c:>24}" for c in games) + f" {'bare':>24} {'svg reference':>24}"
              + "".join(f" {c + '/bare':>12}" for c in games) + f" {'target':>14} {'met':>4}")
        for row in sorted((r for r in rows if not framed(r)), key=lambda r: r.startswith("driver")):
            line = f"{row:58}" + "".join(f" {cell(self.values.get((row, c), [])):>24}" for c in games)
            line += f" {cell(self.values.get((row, 'bare'), [])):>24} {cell(self.values.get((row, 'svg'), [])):>24}"
            bare = median(row, "bare")
            ratios = {c: median(row, c) / bare if bare and median(row, c) is not None else None for c in games}
            line += "".join(f" {ratios[c]:12.2f}" if ratios[c] is not None else f" {'':>12}" for c in games)
            bound, unit = TARGETS.get(row, (None, ""))
            game = median(row, "game")
            if unit == "ratio":
                target, met = f"<= {bound:.2f}x", ratios["game"] is not None and ratios["game"] <= bound
            elif unit == "MiB":
                target, met = f"<= {bound:.0f} MiB", game is not None and game <= bound
            elif unit == "before" and "before" in self.builds:
                b = median(row, "before")
                target, met = f"<= {b:.2f}" if b is not None else "", b is not None and game is not None and game <= b
            else:
                target, met = "", None
            print(line + f" {target:>14} {('yes' if met else 'no') if met is not None else '':>4}")
        print()
        print("frames along the tour: ms, and pictures rasterised on the window's thread (made; 0 when the")
        print(f"workers had them ready); every first frame after a tap at 1920x1080 has a target of {FRAME_TARGET_MS:.0f} ms (met: the slowest)")
        sizes = ("1280x720", "1920x1080")
        columns = [f"{c} {s}" for c in games for s in sizes]
        print(f"{'':58}" + "".join(f" {c + ' ms':>24} {'made':>10}" for c in columns) + f" {'met':>4}")
        for row in (r for r in rows if framed(r)):
            line = f"{row:58}"
            for col in columns:
                line += (f" {cell(self.values.get((row, col), [])):>24}"
                         f" {cell(self.made.get((row, col), []), '3.0f', '{:d}'):>10}")
            met = ""
            if row.startswith("first frame after a tap") and self.values.get((row, "game 1920x1080")):
                met = "yes" if max(self.values[(row, "game 1920x1080")]) <= FRAME_TARGET_MS else "no"
            print(line + f" {met:>4}")


def twenty_games():
    """Every lesson and kitchen script of tests/drive, from the title, without their answers."""
    lines = ["goto menu/1"]
    drive = os.path.join(ROOT, "tests/drive")
    for name in sorted(os.listdir(drive)):
        if name.startswith(("lesson_", "cook_")):
            with open(os.path.join(drive, name)) as f:
                lines += [l.rstrip("\n") for l in f if not l.startswith((">", "exit:"))]
            lines.append("goto menu/1")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--before", help="a build of the game from before, measured alongside")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                    help="the core the one-core rows are pinned to")
    ap.add_argument("--rest", type=float, default=6.0, help="seconds of rest measured")
    args = ap.parse_args()
    builds = {"game": os.path.abspath(args.build)}
    if args.before:
        builds["before"] = os.path.abspath(args.before)
    with tempfile.TemporaryDirectory() as work:
        xvfb = start_xvfb(work)
        try:
            bench = Bench(builds, args.runs, args.rest, xvfb, args.cpu)
            bench.run()
            bench.table()
        finally:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
