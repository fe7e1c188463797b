#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""dapur-drive against input it must refuse well: a line of 400 MB is refused
without being held (the driver's memory stays small), lines at the bound and
one byte over it, a standard input that is a directory, a `shot` whose file
name is too long (the reason stays in the error line), and signals during
`shot` (no temporary file and no half picture left behind).

    drive_input_test.py DAPUR_DRIVE
"""
import os
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

DRIVE = sys.argv[1]
MAX_LINE = 4096
MAX_ERROR_LINE = len("error: ") + 200 + len("...")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def huge_line_is_refused_without_being_held():
    size = 400 << 20
    game = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def feed():
        block = b"x" * (1 << 20)
        for _ in range(size >> 20):
            game.stdin.write(block)
        game.stdin.write(b"\nscreen\n")
        game.stdin.flush()

    writer = threading.Thread(target=feed)
    writer.start()
    first = game.stdout.readline().decode()
    second = game.stdout.readline().decode()
    writer.join()
    peak = peak_rss_kb(game.pid)  # while it still runs, before stdin closes
    game.stdin.close()
    game.wait(timeout=60)
    check(first.startswith("error: line too long (%d bytes): xxxx" % size), "a 400 MB line: %r" % first[:80])
    check(len(first.rstrip("\n")) <= MAX_ERROR_LINE, "the 400 MB line's error is %d characters" % len(first))
    check(second == "menu/1 1\n", "after the 400 MB line the driver answers %r" % second)
    check(0 < peak < 64 * 1024, "the driver held %d KB while refusing a 400 MB line" % peak)


def lines_at_the_bound():
    cases = [
        # (input, answer): a comment of exactly the bound is a line like any other
        (b"#" + b"c" * (MAX_LINE - 1) + b"\nscreen\n", "menu/1 1\n"),
        (b"#" + b"c" * MAX_LINE + b"\nscreen\n", "error: line too long (%d bytes): #ccc" % (MAX_LINE + 1)),
        (b"screen " + b" " * (MAX_LINE - 7) + b"\n", "menu/1 1\n"),
        (b"screen", "menu/1 1\n"),  # the last line without its newline
        (b"wait 10\r\nscreen\r\n", "menu/1 1\n"),
    ]
    for given, answer in cases:
        run = subprocess.run([DRIVE], input=given, capture_output=True, timeout=60)
        out = run.stdout.decode()
        check(out.startswith(answer), "%r...: answered %r, expected %r" % (given[:20], out[:80], answer))
        check(run.returncode == 0, "%r...: exit %d" % (given[:20], run.returncode))


def unreadable_input_is_said():
    for name, opener in [("a directory", lambda: os.open("/", os.O_RDONLY | os.O_DIRECTORY))]:
        fd = opener()
        try:
            run = subprocess.run([DRIVE], stdin=fd, capture_output=True, timeout=60)
        finally:
            os.close(fd)
        err = run.stderr.decode()
        check(run.returncode == 1, "standard input %s: exit %d" % (name, run.returncode))
        check(err == "dapur-drive: cannot read standard input: Is a directory\n",
              "standard input %s: said %r" % (name, err))
        check(run.stdout == b"", "standard input %s: printed %r" % (name, run.stdout[:80]))


def shot_errors_keep_their_reason():
    with tempfile.TemporaryDirectory() as work:
        cases = [
            (os.path.join(work, "a" * 300 + ".png"), "File name too long"),
            (os.path.join(work, "no-such-folder", "b" * 180, "x.png"), "No such file or directory"),
            (os.path.join(work, "c" * 120 + ".png", ""), "Is a directory"),
        ]
        os.mkdir(cases[2][0])
        for path, reason in cases:
            run = subprocess.run([DRIVE], input=("shot %s\n" % path).encode(), capture_output=True, timeout=120)
            out = run.stdout.decode().rstrip("\n")
            check(out.startswith("error: cannot write ") and out.endswith(": " + reason),
                  "shot of a %d-character name: %r" % (len(path), out))
            check(len(out) <= MAX_ERROR_LINE, "shot's error is %d characters" % len(out))
        # A device that takes no bytes is refused, and stays the device it was.
        if os.path.exists("/dev/full"):
            run = subprocess.run([DRIVE], input=b"shot /dev/full\n", capture_output=True, timeout=120)
            out = run.stdout.decode().rstrip("\n")
            check(out == "error: cannot write /dev/full: No space left on device", "shot /dev/full: %r" % out)
            check(stat.S_ISCHR(os.stat("/dev/full").st_mode), "shot /dev/full left /dev/full no device")


def signals_during_shot_leave_nothing():
    with tempfile.TemporaryDirectory() as work:
        temp = os.path.join(work, "tmp")
        shots = os.path.join(work, "shots")
        os.mkdir(temp)
        os.mkdir(shots)
        env = dict(os.environ, TMPDIR=temp)
        commands = "".join("shot %s/%d.png\nclick resep1\n" % (shots, i) for i in range(40)).encode()
        for n, (sig, delay) in enumerate([(signal.SIGTERM, 0.3), (signal.SIGINT, 0.5), (signal.SIGHUP, 0.7),
                                          (signal.SIGTERM, 0.9), (signal.SIGINT, 1.2), (signal.SIGTERM, 1.6)]):
            game = subprocess.Popen([DRIVE], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env,
                                    start_new_session=True)
            game.stdin.write(commands)
            game.stdin.flush()
            time.sleep(delay)
            game.send_signal(sig)
            game.wait(timeout=60)
            game.stdin.close()
            left = os.listdir(temp)
            check(not left, "%s after %.1f s of shots left %s" % (sig.name, delay, left))
            for picture in os.listdir(shots):
                with open(os.path.join(shots, picture), "rb") as f:
                    data = f.read()
                check(data.startswith(b"\x89PNG") and data.endswith(b"IEND\xaeB`\x82"),
                      "%s after %.1f s left a cut-off picture %s (%d bytes)" % (sig.name, delay, picture, len(data)))
                os.remove(os.path.join(shots, picture))


huge_line_is_refused_without_being_held()
lines_at_the_bound()
unreadable_input_is_said()
shot_errors_keep_their_reason()
signals_during_shot_leave_nothing()
print("drive input: %s" % ("ok" if not failures else "%d failures" % len(failures)))
sys.exit(1 if failures else 0)
