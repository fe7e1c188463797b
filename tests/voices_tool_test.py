#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tools/make-voices on the tests' own texts and catalogues
(tests/fixtures/voices): it speaks what a catalogue translates and nothing
else, writes the embedding's list of exactly that, keeps what it spoke in
its cache (a second run speaks nothing, a changed translation speaks one
sound again), removes the voice of a text no longer translated, and for a
language that no voice speaks makes nothing and says so in one line.

    tests/voices_tool_test.py
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TOOL = ROOT / "tools" / "make-voices"
FIXTURE = ROOT / "tests" / "fixtures" / "voices"


def tables():
    """{sound: [texts]} of the fixture's tables, read here on their own."""
    out = {}
    for table in sorted((FIXTURE / "assets").glob("**/*.tsv")):
        for line in table.read_text(encoding="utf-8").splitlines():
            if line and not line.startswith("#"):
                sound, _, text = line.partition("\t")
                out.setdefault(sound, []).append(text)
    return out


def catalogue(po):
    """{msgid: msgstr} of a fixture catalogue's one-line entries."""
    out, msgid = {}, None
    for line in po.read_text(encoding="utf-8").splitlines():
        if line.startswith("msgid "):
            msgid = line[7:-1]
        elif line.startswith("msgstr ") and msgid:
            out[msgid] = line[8:-1]
    return out


def ogg_info(path):
    """(rate, seconds) as soxi reads the file."""
    rate = subprocess.run(["soxi", "-r", str(path)], capture_output=True, text=True, check=True).stdout
    seconds = subprocess.run(["soxi", "-D", str(path)], capture_output=True, text=True, check=True).stdout
    return int(rate), float(seconds)


class MakeVoices(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        self.assets = self.work / "assets"
        shutil.copytree(FIXTURE / "assets", self.assets)
        self.cache = self.work / "cache"

    def compile(self, name, text=None):
        po = self.work / name
        po.write_text(text if text is not None else (FIXTURE / name).read_text(encoding="utf-8"), encoding="utf-8")
        mo = po.with_suffix(".mo")
        subprocess.run(["msgfmt", "-o", str(mo), str(po)], check=True)
        return mo

    def run_tool(self, code, mo, out="out", cache=None):
        result = subprocess.run(
            [sys.executable, str(TOOL), code, str(mo), str(self.work / out), "--list", str(self.work / f"{out}.txt"),
             "--cache", str(cache or self.cache), "--assets", str(self.assets), "--jobs", "3"],
            capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip().splitlines()

    def made(self, out="out"):
        return sorted(p.stem for p in (self.work / out).glob("*.ogg"))

    def listed(self, out="out"):
        return (self.work / f"{out}.txt").read_text(encoding="utf-8").splitlines()

    def expected(self, translations):
        """The sounds whose every text the translations cover."""
        return sorted(s for s, texts in tables().items() if all(t in translations for t in texts))

    def test_speaks_what_is_translated_and_lists_exactly_that(self):
        translations = catalogue(FIXTURE / "en.po")
        said = self.run_tool("en", self.compile("en.po"))
        want = self.expected(translations)
        self.assertTrue(want and len(want) < len(tables()), "the fixture leaves a text untranslated")
        self.assertEqual(self.made(), want)
        self.assertEqual(self.listed(), [f"sounds/en/{s}.ogg\t{(self.work / 'out' / (s + '.ogg')).resolve()}"
                                         for s in want])
        self.assertEqual(len(said), 1, said)
        self.assertIn(f"{len(want)} made", said[0])
        for sound in want:
            path = self.work / "out" / f"{sound}.ogg"
            self.assertEqual(path.read_bytes()[:4], b"OggS", sound)
            rate, seconds = ogg_info(path)
            # The narration at the music's rate, the read-aloud sounds small.
            self.assertEqual(rate, 44100 if sound == "audiobahan" else 16000, sound)
            self.assertGreater(seconds, 0.3, sound)
        # The narration keeps its music: bells before the voice and after it.
        narration = ogg_info(self.work / "out" / "audiobahan.ogg")[1]
        self.assertGreater(narration, 4.0)
        # Two sounds that say the same text are one recording.
        same = [s for s, t in tables().items() if t == ["Cara Bermain"]]
        self.assertEqual(len(same), 2)
        self.assertEqual((self.work / "out" / f"{same[0]}.ogg").read_bytes(),
                         (self.work / "out" / f"{same[1]}.ogg").read_bytes())

    def test_the_same_texts_make_the_same_bytes(self):
        mo = self.compile("en.po")
        self.run_tool("en", mo)
        self.run_tool("en", mo, out="again", cache=self.work / "other-cache")
        for sound in self.made():
            self.assertEqual((self.work / "out" / f"{sound}.ogg").read_bytes(),
                             (self.work / "again" / f"{sound}.ogg").read_bytes(), sound)

    def test_the_cache_makes_only_what_changed(self):
        text = (FIXTURE / "en.po").read_text(encoding="utf-8")
        mo = self.compile("en.po")
        self.run_tool("en", mo)
        first = {s: (self.work / "out" / f"{s}.ogg").read_bytes() for s in self.made()}
        stamps = {s: (self.work / "out" / f"{s}.ogg").stat().st_mtime_ns for s in self.made()}
        list_stamp = (self.work / "out.txt").stat().st_mtime_ns

        said = self.run_tool("en", mo)
        self.assertIn("0 made", said[0])
        self.assertEqual({s: (self.work / "out" / f"{s}.ogg").stat().st_mtime_ns for s in self.made()}, stamps,
                         "an unchanged voice is not written again")
        self.assertGreater((self.work / "out.txt").stat().st_mtime_ns, list_stamp - 1,
                           "the list is written on every run")

        changed = text.replace('msgstr "Fried Banana"', 'msgstr "Banana Fritters"')
        self.assertNotEqual(changed, text)
        said = self.run_tool("en", self.compile("en.po", changed))
        self.assertIn("1 made", said[0])
        now = {s: (self.work / "out" / f"{s}.ogg").read_bytes() for s in self.made()}
        self.assertEqual(sorted(now), sorted(first))
        redone = [s for s in now if now[s] != first[s]]
        self.assertEqual(redone, [s for s, t in tables().items() if t == ["Pisang Goreng"]])

        # Back to the first translation: from the cache again, as it was.
        said = self.run_tool("en", self.compile("en.po", text))
        self.assertIn("0 made", said[0])
        self.assertEqual({s: (self.work / "out" / f"{s}.ogg").read_bytes() for s in self.made()}, first)

    def test_a_text_no_longer_translated_loses_its_voice(self):
        self.run_tool("en", self.compile("en.po"))
        narration = [s for s, t in tables().items() if len(t) > 1]
        self.assertEqual(narration, ["audiobahan"])
        self.assertIn("audiobahan", self.made())
        text = (FIXTURE / "en.po").read_text(encoding="utf-8")
        # One phrase of the narration untranslated: no English narration at
        # all (half of it in each language would be worse), and one
        # read-aloud sound fewer.
        fewer = text.replace('msgstr "Come on, let\'s try it together!"', 'msgstr ""')
        fewer = fewer.replace('msgstr "Fried Banana"', 'msgstr ""')
        self.assertEqual(fewer.count('msgstr ""'), text.count('msgstr ""') + 2)
        self.run_tool("en", self.compile("en.po", fewer))
        want = self.expected({k: v for k, v in catalogue(self.work / "en.po").items() if v})
        self.assertNotIn("audiobahan", want)
        self.assertEqual(self.made(), want)
        self.assertEqual([line.split("\t")[0] for line in self.listed()], [f"sounds/en/{s}.ogg" for s in want])

    def test_a_language_without_a_voice_makes_nothing(self):
        mo = self.compile("xx.po")
        self.assertTrue(self.expected(catalogue(FIXTURE / "xx.po")), "the catalogue translates texts")
        out = self.work / "out"
        out.mkdir()
        (out / "baca_pisang_1.ogg").write_bytes(b"OggS from an older build")
        said = self.run_tool("xx", mo)
        self.assertEqual(len(said), 1, said)
        self.assertIn("no voice", said[0])
        self.assertEqual(self.made(), [], "a stale voice is removed too")
        self.assertEqual(self.listed(), [])
        self.assertFalse(self.cache.exists() and any(self.cache.rglob("*.ogg")))


if __name__ == "__main__":
    for tool in ("flite", "sox", "soxi", "msgfmt"):
        if not shutil.which(tool):
            print(f"voices_tool_test: {tool} is missing", file=sys.stderr)
            sys.exit(1)
    os.environ.setdefault("LC_ALL", "C.UTF-8")
    unittest.main()
