#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A class on two computers and one PostgreSQL server of the test's own
# (initdb and pg_ctl in a scratch folder, on a socket there, never on the
# network). The administrator migrates the schema with `dapur
# --migrate-database`, makes the game's role with the README's SQL; two
# driver processes, each with a player and a local folder of its own, play
# a kitchen each through the game's least-privilege role, whose password
# comes from a PGPASSFILE. The server is stopped in the middle of the
# kitchens and started again. Then every game is on the server once, both
# computers' exports give both players' games, and both corners agree.
#
#   class_database_test.py DAPUR_DRIVE DAPUR SOURCE_DIR
#
# Exits 77 (skipped) with the reason where PostgreSQL is not installed or
# no unprivileged user can run it.
import csv
import glob
import os
import pwd
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def fail(why):
    print(f"FAILED: {why}")
    sys.exit(1)


drive, game, source = sys.argv[1:4]


def postgres_bin():
    for tool in ("pg_config",):
        if shutil.which(tool):
            out = subprocess.run([tool, "--bindir"], capture_output=True, text=True).stdout.strip()
            if os.path.exists(os.path.join(out, "initdb")):
                return out
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    if found:
        return os.path.dirname(found[-1])
    if shutil.which("initdb"):
        return os.path.dirname(os.path.realpath(shutil.which("initdb")))
    return None


bindir = postgres_bin()
if not bindir:
    skip("PostgreSQL is not installed (tools/install-deps test installs it)")

# PostgreSQL will not run as root: as root, the server runs as Debian's
# `postgres` user.
as_server = []
if os.geteuid() == 0:
    try:
        pwd.getpwnam("postgres")
    except KeyError:
        skip("running as root and there is no 'postgres' user to run the test server as")
    if not shutil.which("runuser"):
        skip("running as root and runuser is missing")
    as_server = ["runuser", "-u", "postgres", "--"]

work = tempfile.mkdtemp(prefix="dapur-class-")
os.chmod(work, 0o755)
data, sock = os.path.join(work, "data"), os.path.join(work, "sock")
os.makedirs(sock)
if as_server:
    pw = pwd.getpwnam("postgres")
    os.chown(sock, pw.pw_uid, pw.pw_gid)
    os.chown(work, pw.pw_uid, pw.pw_gid)
admin = pwd.getpwnam("postgres").pw_name if as_server else pwd.getpwuid(os.geteuid()).pw_name


def server(*args, check=True):
    r = subprocess.run(as_server + [os.path.join(bindir, "pg_ctl"), "-D", data, *args],
                       capture_output=True, text=True)
    if check and r.returncode != 0:
        fail(f"pg_ctl {' '.join(args)}: {r.stdout}{r.stderr}")


def start_server():
    server("-w", "-t", "30", "-l", os.path.join(work, "server.log"), "-o",
           f"-k {sock} -c listen_addresses= -c fsync=off", "start")


def stop_server():
    server("-w", "-m", "fast", "stop")


def psql(sql, user=None, db="kelas"):
    r = subprocess.run(["psql", "-h", sock, "-U", user or admin, "-d", db, "-v", "ON_ERROR_STOP=1",
                        "-At", "-c", sql], capture_output=True, text=True, env=env_with())
    if r.returncode != 0:
        raise RuntimeError(r.stderr.strip())
    return r.stdout


def env_with(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("PG") and k != "DAPUR_DATABASE"}
    env.update(extra)
    return env


class Computer:
    """One driver process: one computer of the class."""

    def __init__(self, name, conninfo, pgpass):
        self.name = name
        self.folder = os.path.join(work, name)
        os.makedirs(self.folder, exist_ok=True)
        self.env = env_with(DAPUR_DATABASE=conninfo, DAPUR_DATA_DIR=self.folder, PGPASSFILE=pgpass,
                            HOME=self.folder)
        self.proc = subprocess.Popen([drive], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=self.env, bufsize=1)
        self.slowest = 0.0

    def ask(self, command, lines=1):
        """Sends a command and `screen`, and answers what came back before it."""
        began = time.monotonic()
        self.proc.stdin.write(command + "\nscreen\n")
        self.proc.stdin.flush()
        out = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                fail(f"{self.name}: the driver ended: {self.proc.stderr.read()}")
            if re.match(r"^[a-z_ ]+/\d+ \d+$", line.strip()):
                break
            out.append(line.rstrip("\n"))
        self.slowest = max(self.slowest, time.monotonic() - began)
        return out

    def quit(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        code = self.proc.wait(timeout=60)
        if code != 0:
            fail(f"{self.name}: the driver ended with {code}: {self.proc.stderr.read()}")

    def local_games(self):
        db = sqlite3.connect(os.path.join(self.folder, "progress.sqlite"))
        try:
            return [row[0] for row in db.execute("SELECT uid FROM attempts")]
        finally:
            db.close()

    def export(self):
        out = os.path.join(work, f"{self.name}.csv")
        r = subprocess.run([game, "--export-results", out], capture_output=True, text=True, env=self.env)
        if r.returncode != 0:
            fail(f"{self.name}: --export-results: {r.stderr}")
        with open(out, newline="", encoding="utf-8-sig") as f:
            return [row for row in csv.reader(f)], r.stderr


def kitchen_commands(snack):
    """The commands of a driver script that cooks `snack` to the end."""
    with open(os.path.join(source, "tests", "drive", f"cook_{snack}.drive"), encoding="utf-8") as f:
        lines = [l.strip() for l in f]
    return [l for l in lines if l and not l.startswith(("#", ">", "exit:")) and not l.startswith(("shot", "quit"))]


def readme_role_sql():
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## A class on one server", 1)
    if len(section) != 2:
        fail("README.md has no section 'A class on one server'")
    blocks = re.findall(r"```sql\n(.*?)```", section[1], re.S)
    if not blocks:
        fail("README.md's class section has no SQL block")
    return blocks[0]


try:
    r = subprocess.run(as_server + [os.path.join(bindir, "initdb"), "-D", data, "-A", "trust", "-U", admin,
                                    "-E", "UTF8", "--no-locale"], capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"initdb: {r.stdout}{r.stderr}")
    # The game's role signs in with a password; the administrator on the socket as itself.
    with open(os.path.join(data, "pg_hba.conf"), "w") as f:
        f.write(f"local all {admin} trust\nlocal all all scram-sha-256\n")
    start_server()
    psql("CREATE DATABASE kelas", db="postgres")

    # The administrator: the schema, then the game's role as the README makes it.
    admin_env = env_with(DAPUR_DATABASE=f"host={sock} dbname=kelas user={admin}", HOME=work)
    r = subprocess.run([game, "--migrate-database"], capture_output=True, text=True, env=admin_env)
    if r.returncode != 0 or "schema version" not in r.stdout:
        fail(f"--migrate-database: {r.stdout}{r.stderr}")
    r = subprocess.run([game, "--migrate-database"], capture_output=True, text=True, env=admin_env)
    if r.returncode != 0:
        fail(f"--migrate-database a second time: {r.stdout}{r.stderr}")
    secret = "kue-lapis-7-rahasia"
    psql(readme_role_sql().replace("GANTI-KATA-SANDI", secret))
    pgpass = os.path.join(work, "pgpass")
    with open(pgpass, "w") as f:
        f.write(f"*:*:kelas:dapur_game:{secret}\n")
    os.chmod(pgpass, 0o600)
    # The role may not do more than the game needs.
    for forbidden in ("DELETE FROM attempts", "DROP TABLE attempts", "UPDATE players SET name = 'x'",
                      "CREATE TABLE extra(x int)"):
        try:
            r2 = subprocess.run(["psql", "-h", sock, "-U", "dapur_game", "-d", "kelas", "-v", "ON_ERROR_STOP=1",
                                 "-c", forbidden], capture_output=True, text=True, env=env_with(PGPASSFILE=pgpass))
        except OSError as e:
            fail(str(e))
        if r2.returncode == 0:
            fail(f"the game's role may run: {forbidden}")

    conninfo = f"host={sock} dbname=kelas user=dapur_game connect_timeout=2"
    a, b = Computer("komputer1", conninfo, pgpass), Computer("komputer2", conninfo, pgpass)
    a.ask("player Ani")
    b.ask("player Budi")
    cooking = kitchen_commands("bolu")
    half = len(cooking) // 2
    for command in cooking[:half]:
        a.ask(command)
        b.ask(command)
    # What ended while the server was there (the quizzes) is there already.
    deadline = time.monotonic() + 20
    while psql("SELECT count(*) FROM attempts WHERE game = 'quiz'").strip() != "2":
        if time.monotonic() > deadline:
            fail("the quizzes did not reach the server while it was there")
        time.sleep(0.1)
    if psql("SELECT count(*) FROM attempts WHERE game = 'kitchen'").strip() != "0":
        fail("the first half of the script already ended a kitchen: the server would not stop during one")
    # The server goes away in the middle of both kitchens.
    stop_server()
    a.slowest = b.slowest = 0.0
    for command in cooking[half:]:
        a.ask(command)
        b.ask(command)
    # And a quiz each, with the server still away.
    for computer in (a, b):
        computer.ask("goto menu/1")
    away_slowest = max(a.slowest, b.slowest)
    # A frame stalled on the network would take the connect timeout (2 s).
    if away_slowest > 0.5:
        fail(f"a command took {away_slowest:.3f} s while the server was away")
    start_server()
    # Both send what they kept within a few retries.
    expected = set(a.local_games()) | set(b.local_games())
    if len(expected) != 4:
        fail(f"the computers recorded {len(expected)} games, expected a quiz and a kitchen each")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        on_server = psql("SELECT uid FROM attempts").split()
        if set(on_server) >= expected:
            break
        time.sleep(0.2)
    a.quit()
    b.quit()
    on_server = psql("SELECT uid FROM attempts").split()
    if sorted(on_server) != sorted(expected):
        fail(f"the server has {sorted(on_server)}, the computers played {sorted(expected)}")
    won = psql("SELECT p.name, a.game, a.outcome FROM attempts a JOIN players p ON p.id = a.player_id "
               "ORDER BY p.name, a.game").split()
    # cook_bolu plays the snack's quiz first, then its kitchen, and wins both.
    if won != ["Ani|kitchen|won", "Ani|quiz|won", "Budi|kitchen|won", "Budi|quiz|won"]:
        fail(f"the server's games: {won}")

    # Either computer's export: both players' games, each once, the same.
    rows_a, said_a = a.export()
    rows_b, said_b = b.export()
    if rows_a != rows_b:
        fail(f"the two computers' exports differ:\n{rows_a}\n{rows_b}")
    body = rows_a[1:]
    names = sorted(row[rows_a[0].index("player")] for row in body)
    if names != ["Ani", "Ani", "Budi", "Budi"]:
        fail(f"the export holds {names}, expected Ani's and Budi's two games once each")
    if "seluruh kelas" not in said_a:
        fail(f"the export did not say it shows the class: {said_a}")
    if secret in said_a + said_b:
        fail("the password was shown")

    # Both corners, opened afresh, show the whole class and agree.
    corners = []
    for computer in (Computer("komputer1", conninfo, pgpass), Computer("komputer2", conninfo, pgpass)):
        computer.ask("goto dewasa/2")
        listing = computer.ask("list")
        scope = [l for l in listing if l.startswith("cakupan ")]
        if not scope or 'text="Seluruh kelas"' not in scope[0]:
            fail(f"{computer.name}'s corner: {scope}")
        corners.append([l for l in listing if " text=" in l and 'text=""' not in l])
        computer.quit()
    if corners[0] != corners[1]:
        fail("the two corners differ:\n" + "\n".join(corners[0]) + "\n---\n" + "\n".join(corners[1]))
    if not any("Ani" in l for l in corners[0]) or not any("Budi" in l for l in corners[0]):
        fail("the corner does not show both players")
    if psql("SELECT count(*), count(DISTINCT uid) FROM attempts").strip() != "4|4":
        fail("a game was doubled")
    print(f"2 passed, 0 failed (slowest command while the server was away: {away_slowest * 1000:.1f} ms)")
finally:
    server("-w", "-m", "immediate", "stop", check=False)
    shutil.rmtree(work, ignore_errors=True)
