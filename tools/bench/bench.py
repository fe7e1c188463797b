#!/usr/bin/env python3
"""The game against a bare SDL2 program, under a private Xvfb.

Runs the game and the reference program alternately, the same way, and
prints one table of medians with their ranges: the first frame (from exec
until the X probe sees the whole picture), resident memory and CPU at rest,
the cost of the first (cold) and of a later whole (warm) frame on each kind
of screen at 1280x720 and 1920x1080, the driver's start-up and a script that
plays all twenty games.

    tools/bench/bench.py BUILD_DIR [--runs N]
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

# The kinds of screen, and one screen of each.
SCREENS = [
    ("title", "menu/1"),
    ("about", "menu/2"),
    ("recipe book", "resep/1"),
    ("recipe card", "resep/2"),
    ("game list", "game/1"),
    ("lesson", "bolu/1"),
    ("quiz", "bolu/3"),
    ("cooking start", "masak lumpia/1"),
    ("cooking step", "masak lumpia/3"),
    ("won", "masak lumpia/9"),
]
KIND = {addr: kind for kind, addr in SCREENS}


def start_xvfb(work):
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(wfd,), stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(wfd)
    display = os.read(rfd, 64).decode().strip()
    os.close(rfd)
    if not display:
        sys.exit("bench: Xvfb did not start")
    os.environ["DISPLAY"] = ":" + display
    os.environ["BENCH_XVFB_LOG"] = os.path.join(work, "xvfb.log")
    return xvfb


def on_cpu_ns(pid):
    """CPU time of every thread of pid so far, in ns (scheduler accounting)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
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
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(200):
        try:
            if os.waitpid(pid, os.WNOHANG)[0]:
                return
        except ChildProcessError:
            return
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)


class Bench:
    def __init__(self, build, runs, rest_s):
        self.build = build
        self.runs = runs
        self.rest_s = rest_s
        self.values = {}  # (row, column) -> [values]

    def note(self, row, column, value):
        self.values.setdefault((row, column), []).append(value)

    def probe(self, name, argv, env):
        """Starts argv under the probe: (pid, first frame ms)."""
        out = subprocess.run([os.path.join(self.build, "dapur-bench-probe"), name, "400"] + argv,
                             env=env, capture_output=True, text=True)
        m = re.match(r"pid (\d+) first_ms ([-0-9.]+)", out.stdout)
        if not m:
            log = open(os.environ["BENCH_XVFB_LOG"]).read() if os.environ.get("BENCH_XVFB_LOG") else ""
            sys.exit(f"bench: the probe failed: {out.stdout} {out.stderr}\nXvfb said: {log}")
        return int(m.group(1)), float(m.group(2))

    def rest(self, pid):
        time.sleep(2)  # the sound opens, the first animations settle
        before, t0 = on_cpu_ns(pid), time.monotonic()
        time.sleep(self.rest_s)
        used, span = on_cpu_ns(pid) - before, time.monotonic() - t0
        return 100.0 * used / (span * 1e9)

    def env(self, **extra):
        e = dict(os.environ, SDL_AUDIODRIVER="dummy", DAPUR_RENDERER="software")
        e.update(extra)
        return e

    def game_title(self):
        pid, first = self.probe("Dapur Nusantara", [os.path.join(self.build, "dapur")], self.env())
        self.note("first frame (ms)", "game", first)
        self.note("resident memory on the title (MiB)", "game", rss_kib(pid) / 1024)
        self.note("CPU at rest, title 1280x720 (% of a core)", "game", self.rest(pid))
        end(pid)

    def reference_title(self):
        pid, first = self.probe("Dapur Referensi",
                                [os.path.join(self.build, "dapur-bench-reference"), PICTURE, FONT], self.env())
        self.note("first frame (ms)", "reference", first)
        self.note("resident memory on the title (MiB)", "reference", rss_kib(pid) / 1024)
        self.note("CPU at rest, title 1280x720 (% of a core)", "reference", self.rest(pid))
        end(pid)

    def game_rest(self, label, screen):
        env = self.env(DAPUR_TOUR=f"1920x1080;{screen}")
        pid, _ = self.probe("Dapur Nusantara", [os.path.join(self.build, "dapur")], env)
        self.note(f"CPU at rest, {label} 1920x1080 (% of a core)", "game", self.rest(pid))
        end(pid)

    def frames(self):
        steps = [a for _, a in SCREENS[1:]] + ["menu/1"]
        tour = ";".join(steps + ["1920x1080"] + steps + ["quit"])
        out = subprocess.run([os.path.join(self.build, "dapur")], capture_output=True, text=True,
                             env=self.env(DAPUR_FRAME_TIMES="1", DAPUR_TOUR=tour), timeout=120)
        lines = out.stderr.splitlines()
        first_frame = True
        step, wanted_size, cold_taken = None, None, False
        seen = set()  # (screen, size) drawn already: a return to it is not cold
        for line in lines:
            m = re.match(r"dapur: tour (.*)$", line)
            if m:
                step, cold_taken = m.group(1), False
                wanted_size = step if re.fullmatch(r"\d+x\d+", step) else None
                continue
            m = re.match(r"dapur: frame (.*)\|([0-9.]+)\|(\d+)\|(\d+x\d+)\|(\w+)$", line)
            if not m:
                continue
            screen, ms, size, cause = m.group(1), float(m.group(2)), m.group(4), m.group(5)
            if first_frame:
                self.note(f"cold frame: {KIND.get(screen, screen)} (ms)", size, ms)
                first_frame = False
                seen.add((screen, size))
                continue
            if step is None:
                continue
            if wanted_size:
                if size == wanted_size and not cold_taken:
                    self.note(f"cold frame: after a resize, {KIND.get(screen, screen)} (ms)", size, ms)
                    seen.add((screen, size))
                    cold_taken = True
                continue
            kind = KIND.get(screen, screen)
            if not cold_taken:
                if (screen, size) not in seen:
                    self.note(f"cold frame: {kind} (ms)", size, ms)
                seen.add((screen, size))
                cold_taken = True
            elif cause == "redraw":
                self.note(f"warm frame: {kind} (ms)", size, ms)
            else:
                self.note(f"frame at rest: {kind} (ms)", size, ms)

    def driver(self):
        drive = os.path.join(self.build, "dapur-drive")
        script = twenty_games()
        for _ in range(10):
            t = time.perf_counter()
            subprocess.run([drive], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
            self.note("driver start-up (ms)", "driver", (time.perf_counter() - t) * 1000)
            t = time.perf_counter()
            subprocess.run([drive], input=script, stdout=subprocess.DEVNULL, check=False, text=True)
            self.note("driver: the twenty games (ms)", "driver", (time.perf_counter() - t) * 1000)

    def run(self):
        for i in range(self.runs):
            print(f"bench: run {i + 1} of {self.runs}", file=sys.stderr)
            # Alternating, so that a slow moment of the machine falls on both.
            if i % 2 == 0:
                self.game_title()
                self.reference_title()
            else:
                self.reference_title()
                self.game_title()
            self.game_rest("quiz", "bolu/3")
            self.game_rest("cooking step", "masak lumpia/3")
            self.frames()
            self.driver()

    def table(self):
        def cell(vals):
            if not vals:
                return ""
            med = statistics.median(vals)
            return f"{med:8.2f} [{min(vals):.2f}-{max(vals):.2f}]"

        rows = []
        for (row, _) in self.values:
            if row not in rows:
                rows.append(row)
        order = lambda r: (0 if not r.startswith(("cold", "warm", "frame")) else 1, r.startswith("driver"))
        rows.sort(key=order)
        print(f"{'':44} {'game':>24} {'reference':>24} {'ratio':>6}")
        for row in rows:
            if row.startswith(("cold", "warm", "frame")):
                continue
            game = self.values.get((row, "game")) or self.values.get((row, "driver"), [])
            ref = self.values.get((row, "reference"), [])
            ratio = f"{statistics.median(game) / statistics.median(ref):6.2f}" if game and ref and statistics.median(ref) > 0 else ""
            print(f"{row:44} {cell(game):>24} {cell(ref):>24} {ratio:>6}")
        print()
        print(f"{'frame cost (ms)':44} {'1280x720':>24} {'1920x1080':>24}")
        for row in rows:
            if not row.startswith(("cold", "warm", "frame")):
                continue
            print(f"{row:44} {cell(self.values.get((row, '1280x720'), [])):>24} "
                  f"{cell(self.values.get((row, '1920x1080'), [])):>24}")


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
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--rest", type=float, default=6.0, help="seconds of rest measured")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory() as work:
        xvfb = start_xvfb(work)
        try:
            bench = Bench(build, args.runs, args.rest)
            bench.run()
            bench.table()
        finally:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
