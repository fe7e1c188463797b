# SPDX-License-Identifier: GPL-3.0-or-later
"""The scene files as the generators write and read them.

Writing: a layer is one line, a flow map of its keys in the order given
(`  - {name: p1, symbol: panah_lanjut, at: [1112, 584], screens: 1}`); a name
stands bare, any other text in double quotes; a number is written whole
when it is whole, else to two decimals.

    from scene_yaml import fmt, layer

Reading: the hand-written files (snack.yaml, recipe.yaml, ...) are loaded
with the line of every map, list and text, so that what is wrong in them is
reported as `path:line: message`:

    data = scene_yaml.load(path)        # raises BadData
    scene_yaml.check_keys(path, data, allowed, required, "the recipe")

Measuring: how the renderer sets a label in Andika (the font's own advance
widths, from andika_width.py): its lines wrapped to its box, and whether they
fit the box.
"""

import json
import math
import re
import sys
from pathlib import Path

import yaml

from andika_width import width as advance_width

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

# ---- writing --------------------------------------------------------------------------

NAME = re.compile(r"[a-z_][a-z0-9_]*")
# Words that YAML reads as something other than a text, written in quotes.
KEYWORDS = {"true", "false", "yes", "no", "null"}


class Quoted(str):
    """A text written in quotes even where it could stand bare (a label that
    happens to be one lowercase word)."""


def fmt(v):
    """One value as the scene files write it."""
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        v = round(v, 2)
        return str(int(v)) if float(v).is_integer() else str(v)
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(fmt(x) for x in v) + "]"
    if isinstance(v, dict):
        # A key that is a Python word is passed with a trailing _ (with_).
        return "{" + ", ".join(f"{k.rstrip('_')}: {fmt(x)}" for k, x in v.items()) + "}"
    if not isinstance(v, Quoted) and NAME.fullmatch(v) and v not in KEYWORDS:
        return v
    return json.dumps(str(v), ensure_ascii=False)


def layer(indent="  ", **kv):
    """A layer's line: a scene's layers stand under `layers:` (indent "  "),
    a symbol's one level deeper (SYMBOL_LAYER)."""
    return indent + "- " + fmt(kv)


SYMBOL_LAYER = "      "  # a symbol's layers, under "  <name>:" and "    layers:"


def symbol_head(name, **keys):
    """The lines that open a symbol of a `symbols:` file, up to its
    `layers:`: its name, then its keys (frames, stops ...) in the order given."""
    return [f"  {name}:"] + [f"    {k}: {fmt(v)}" for k, v in keys.items()] + ["    layers:"]


# ---- reading, with the line of every value ------------------------------------------------

class BadData(Exception):
    """What is wrong with a file, as "path:line: message"."""


class Text(str):
    """A text from a YAML file that remembers its line."""
    line = 0


class Map(dict):
    """A map from a YAML file that remembers its line and its keys' lines."""
    line = 0
    key_lines = {}


class List(list):
    """A list from a YAML file that remembers its line."""
    line = 0


class _Loader(yaml.SafeLoader):
    pass


def _map(loader, node):
    loader.flatten_mapping(node)
    m = Map((loader.construct_object(k, deep=True), loader.construct_object(v, deep=True))
            for k, v in node.value)
    m.line = node.start_mark.line + 1
    m.key_lines = {k.value: k.start_mark.line + 1 for k, _ in node.value}
    return m


def _seq(loader, node):
    s = List(loader.construct_object(v, deep=True) for v in node.value)
    s.line = node.start_mark.line + 1
    return s


def _str(loader, node):
    s = Text(loader.construct_scalar(node))
    s.line = node.start_mark.line + 1
    return s


_Loader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, _map)
_Loader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_SEQUENCE_TAG, _seq)
_Loader.add_constructor("tag:yaml.org,2002:str", _str)


def shown_path(path):
    """A file as the messages name it: under assets/ as the game names it
    ("snacks/bolu/snack.yaml"), else from the source tree's top."""
    path = Path(path).resolve()
    for top in (ASSETS, ROOT):
        if path.is_relative_to(top):
            return path.relative_to(top).as_posix()
    return str(path)


def where(path, line):
    return f"{shown_path(path)}:{line}"


def fail(path, line, what):
    raise BadData(f"{where(path, line)}: {what}")


def warn(tool, path, line, what):
    print(f"{tool}: warning: {where(path, line)}: {what}", file=sys.stderr)


def load(path):
    """A YAML file whose maps, lists and texts know their lines."""
    try:
        return yaml.load(Path(path).read_text(), Loader=_Loader)
    except yaml.MarkedYAMLError as e:
        mark = e.problem_mark or e.context_mark
        what = e.problem or e.context or "not YAML"
        if e.problem and e.context and e.context_mark:
            what += f" ({e.context} on line {e.context_mark.line + 1})"
        fail(path, mark.line + 1 if mark else 1, what)
    except OSError as e:
        raise BadData(f"{shown_path(path)}: {e.strerror}")


def line_of(value, default):
    """The line a value was read from, else `default` (numbers and flags do
    not keep theirs: give the line of the map that holds them)."""
    return getattr(value, "line", 0) or default


def key_line(m, key):
    """The line of a key of a map read by load()."""
    return getattr(m, "key_lines", {}).get(key) or line_of(m, 1)


def check_keys(path, m, allowed, required, what):
    """A map of `what` with only the keys allowed and every key required."""
    if not isinstance(m, dict):
        fail(path, line_of(m, 1), f"{what} should be a map")
    for k in m:
        if k not in allowed:
            fail(path, key_line(m, k), f"unknown key '{k}' in {what} (known: {', '.join(sorted(allowed))})")
    for k in required:
        if k not in m:
            fail(path, line_of(m, 1), f"{what} has no '{k}'")


# ---- measuring ---------------------------------------------------------------------------

# Andika's lines follow each other by 1.61 times the font's size (its
# ascender 2500 and descender 800 of 2048 units); the letters of a line take
# about the size itself.
LINE_SKIP = (2500 + 800) / 2048


def line_width(text, size, bold=False):
    """How wide a line is drawn: the renderer sets each glyph on a whole unit,
    so it is the sum of the glyphs' advances each rounded to a whole unit."""
    return sum(math.floor(advance_width(ch, size, bold) + 0.5) for ch in text)


def wrap(text, widths, size, bold=False):
    """The text on lines, the first as wide as widths[0] allows, the second
    widths[1] and so on (the last width for every line after); a line breaks
    at a space. Returns the lines and the words wider than their line."""
    def limit(n):
        return widths[min(n, len(widths) - 1)]

    lines, too_wide = [], []
    for word in text.split(" "):
        if lines and line_width(lines[-1] + " " + word, size, bold) <= limit(len(lines) - 1):
            lines[-1] += " " + word
            continue
        lines.append(word)
        if line_width(word, size, bold) > limit(len(lines) - 1):
            too_wide.append(word)
    return lines, too_wide


def misfit(text, box, size, bold=False):
    """Why a label will not fit its box as the renderer wraps it (its own
    line breaks kept, and a break at a space wherever a line is too wide), or
    None when it fits: a word wider than the box, or more lines than its
    height holds."""
    w, h = box
    lines = []
    for part in str(text).split("\n"):
        got, too_wide = wrap(part, [w], size, bold)
        if too_wide:
            return f"\"{too_wide[0]}\" is wider than its {fmt(w)}-wide box"
        lines += got
    tall = (len(lines) - 1) * math.ceil(size * LINE_SKIP) + size
    if tall > h:
        return f"its {len(lines)} lines of {fmt(size)} take {fmt(tall)}, its box is {fmt(h)} high"
    return None


# ---- read aloud: a speaker beside each text a child reads -------------------
SPEAKER = 64   # btn_dengar is a 64 x 64 button, its registration point top left
SPEAKER_GAP = 12


def speaker_at(text, at, size, font, bold=False, align="center"):
    """The top-left corner of a speaker beside a label's text as the renderer
    sets it: after its widest line (before it, for text set to the right),
    in the middle of its box's height."""
    lines = []
    for part in text.split("\n"):
        lines += wrap(part, [size[0]], font, bold)[0]
    w = max(line_width(line, font, bold) for line in lines)
    y = round(at[1] + size[1] / 2 - SPEAKER / 2)
    if align == "left":
        return [round(at[0] + w + SPEAKER_GAP), y]
    if align == "right":
        return [round(at[0] + size[0] - w - SPEAKER_GAP - SPEAKER), y]
    return [round(at[0] + size[0] / 2 + w / 2 + SPEAKER_GAP), y]


class ReadAloud:
    """The speakers of one scene and the table of what each one reads. On a
    screen the speakers are dengar, dengar2, dengar3 ... in the order they are
    made; each reads the sound baca_<scene>_<screen>[_<n>], which
    tools/make-read-aloud makes from the text in the table."""

    def __init__(self, scene):
        self.scene = scene
        self.rows = []
        self.count = {}

    def speaker(self, screen, text, at):
        n = self.count.get(screen, 0) + 1
        self.count[screen] = n
        name = "dengar" if n == 1 else f"dengar{n}"
        sound = f"baca_{self.scene.replace(' ', '_')}_{screen}" + ("" if n == 1 else f"_{n}")
        self.rows.append((sound, " ".join(text.split())))
        if not (0 <= at[0] and at[0] + SPEAKER <= 1280 and 0 <= at[1] and at[1] + SPEAKER <= 720):
            raise SystemExit(f"the speaker of \"{text}\" in {self.scene}/{screen} would stand off the stage at {at}")
        return layer(name=name, symbol="btn_dengar", at=at, screens=screen)

    def table(self, tool):
        out = [f"# What each speaker of {self.scene} reads aloud, written by {tool}: edit the texts",
               "# where they come from. tools/make-read-aloud makes each sound from its text.",
               "# sound<TAB>text"]
        out += [f"{sound}\t{text}" for sound, text in self.rows]
        return "\n".join(out) + "\n"
