#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The generators on bad data: a broken hand-written file (the folders of
tests/fixtures/broken) stops them with its file and line and leaves every
written file as it was; a text too long for its box is a warning that names
where its words were written. And the shared writer of the scene files
(tools/scene_yaml.py) writes what YAML reads back as it was meant.

Run on a copy of the sources, as tests/generators-unchanged does.
"""

import hashlib
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # nothing written into the sources
sys.path.insert(0, str(SOURCE / "tools"))

import yaml  # noqa: E402

import scene_yaml  # noqa: E402

BROKEN = "tests/fixtures/broken"


def snapshot(top):
    """Every file under top with a hash of its bytes."""
    return {p.relative_to(top).as_posix(): hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(top.rglob("*")) if p.is_file()}


class BrokenFixtures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.copy = Path(cls.scratch.name)
        for part in ("tools", "assets", "lessons"):
            shutil.copytree(SOURCE / part, cls.copy / part)
        shutil.copytree(SOURCE / "tests" / "fixtures", cls.copy / "tests" / "fixtures")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def run_generator(self, generator, case):
        return subprocess.run([str(self.copy / "tools" / generator), "--snacks", str(self.copy / BROKEN / case)],
                              capture_output=True, text=True, cwd=self.copy)

    def test_a_broken_file_fails_with_its_file_and_line_and_writes_nothing(self):
        cases = [
            ("lesson-scenes", "lesson-key", "snack.yaml:18: unknown key 'colour' in the lesson"),
            ("lesson-scenes", "quiz-back", "snack.yaml:20: the quiz has no 'back'"),
            ("lesson-scenes", "not-yaml", "snack.yaml:7: expected ',' or ']'"),
            ("recipe-cards", "recipe-key", "recipe.yaml:7: unknown key 'jumlah' in an ingredient"),
            ("recipe-cards", "recipe-safety", "recipe.yaml:2: the recipe has no 'safety'"),
        ]
        for generator, case, message in cases:
            with self.subTest(case=case):
                before = snapshot(self.copy)
                done = self.run_generator(generator, case)
                self.assertNotEqual(done.returncode, 0, done.stderr)
                want = f"tools/{generator}: {BROKEN}/{case}/pisang/{message}"
                self.assertIn(want, done.stderr)
                self.assertEqual(snapshot(self.copy), before, "a failed run changed a file")

    def test_a_text_too_long_for_its_box_is_a_warning_at_its_line(self):
        done = self.run_generator("lesson-scenes", "long-fact")
        try:
            self.assertEqual(done.returncode, 0, done.stderr)
            warnings = [line for line in done.stderr.splitlines() if ": warning: " in line]
            self.assertEqual(len(warnings), 1, done.stderr)
            self.assertTrue(warnings[0].startswith(
                f"tools/lesson-scenes: warning: {BROKEN}/long-fact/pisang/snack.yaml:13: the text \"Rasanya manis"),
                warnings[0])
            self.assertIn("will not fit", warnings[0])
        finally:
            (self.copy / BROKEN / "long-fact" / "pisang" / "lesson.yaml").unlink(missing_ok=True)

    def test_the_games_own_lessons_fit_without_a_warning(self):
        done = subprocess.run([str(self.copy / "tools" / "lesson-scenes")], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("warning", done.stderr)


class SceneYaml(unittest.TestCase):
    def test_what_it_writes_reads_back_as_the_value_given(self):
        values = ["p1", "Skor", "no", "yes", "true", "null", "1", "Hebat! Kamu tahu: semua", "a \"b\"",
                  "½ sdt", 7, 0.4, True, False, [1, 2.5, "x"], {"frame": 2, "at": [0, 10]}]
        for v in values:
            with self.subTest(value=v):
                self.assertEqual(yaml.safe_load(scene_yaml.fmt(v)), v)

    def test_names_stand_bare_and_numbers_keep_two_decimals(self):
        cases = [("panah_lanjut", "panah_lanjut"), (scene_yaml.Quoted("air"), '"air"'), ("no", '"no"'),
                 (12.0, "12"), (0.333, "0.33"), (2.999, "3"), (-75, "-75")]
        for v, written in cases:
            with self.subTest(value=v):
                self.assertEqual(scene_yaml.fmt(v), written)

    def test_a_layer_is_one_line_in_the_order_given(self):
        line = scene_yaml.layer(name="p1", symbol="panah_lanjut", at=[1112, 584], screens=1)
        self.assertEqual(line, "  - {name: p1, symbol: panah_lanjut, at: [1112, 584], screens: 1}")
        self.assertEqual(yaml.safe_load(line), [{"name": "p1", "symbol": "panah_lanjut", "at": [1112, 584],
                                                 "screens": 1}])

    def test_a_text_fits_its_box_or_says_why_not(self):
        self.assertIsNone(scene_yaml.misfit("Rasanya manis dan renyah!", [530, 86], 26))
        self.assertIn("lines", scene_yaml.misfit("Rasanya manis dan renyah! " * 8, [530, 86], 26))
        self.assertIn("wider", scene_yaml.misfit("Tepungberasketanhitam", [132, 66], 22, True))
        # Its own line breaks count: two short lines fit where three do not.
        self.assertIsNone(scene_yaml.misfit("Gula\nPasir", [132, 66], 22, True))
        self.assertIsNotNone(scene_yaml.misfit("Gula\nPasir\nPutih", [132, 66], 22, True))

    def test_what_it_reads_knows_its_lines(self):
        with tempfile.TemporaryDirectory() as d:
            f = Path(d) / "a.yaml"
            f.write_text("# a comment\ntitle: \"Bolu\"\nsteps:\n  - \"Kocok.\"\n  - \"Kukus.\"\n")
            data = scene_yaml.load(f)
            self.assertEqual(data.key_lines, {"title": 2, "steps": 3})
            self.assertEqual([s.line for s in data["steps"]], [4, 5])
            with self.assertRaises(scene_yaml.BadData) as bad:
                scene_yaml.check_keys(f, data, {"title"}, ["title"], "the recipe")
            self.assertTrue(str(bad.exception).endswith(":3: unknown key 'steps' in the recipe (known: title)"),
                            str(bad.exception))


if __name__ == "__main__":
    unittest.main()
