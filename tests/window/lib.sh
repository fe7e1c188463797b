# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the window tests (sourced): a private Xvfb, the game started in
# it, and waiting for conditions instead of for fixed times, so that a slow,
# busy machine only makes the tests slower. Every process started here is
# ended by its id when the test ends, however it ends.
#
# A test is run as: TEST DAPUR DAPUR_DRIVE CLOSE_WINDOW
set -euo pipefail

dapur=${1:?the game to test} drive=${2:-} closer=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/dapur-window.XXXXXX")
# Each test's progress in its own folder, gone with it: never the home's.
export DAPUR_DATA_DIR="$work/progress"
pids=()
game=""
win=""

cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "--- the game's stderr:" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

need_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || fail "$t is missing (tools/install-deps installs it)"
  done
}

# start_xvfb [WxH]: an X server of that size (1280x720 unless told), with
# no window manager, on a display number it picks itself (free, with no
# race against other tests), as DISPLAY. It does not reset when its last
# client leaves (its default), which could turn away a client connecting then.
start_xvfb() {
  need_tools Xvfb xdotool import convert compare
  Xvfb -displayfd 3 -screen 0 "${1:-1280x720}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 30 grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# start_game [VAR=VALUE...]: the game in the background, its output kept.
start_game() {
  env "$@" "$dapur" >"$work/stdout" 2>"$work/stderr" &
  game=$!
  pids+=("$game")
}

game_running() { kill -0 "$game" 2>/dev/null; }

window_up() {
  game_running || fail "the game ended before its window came up"
  win=$(xdotool search --name '^Dapur Nusantara$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ]
}

wait_for_window() { wait_for 45 window_up || fail "no window named \"Dapur Nusantara\" came up"; }

# shot FILE: the whole screen as a PNG.
shot() { import -window root "$1" 2>/dev/null; }

colours() { convert "$1" -format %k info:; }

# The screen shows a picture, not one flat colour.
drawn() {
  game_running || fail "the game ended before it drew anything"
  shot "$work/drawn.png" && [ "$(colours "$work/drawn.png")" -ge 32 ]
}

wait_until_drawn() { wait_for 30 drawn || fail "the window stayed blank"; }

# pixel FILE X Y: the colour at a screen point, as RRGGBB.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info:; }

# The stage point X Y as a point of the window, through the letterbox.
window_point() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
    s = w / 1280; if (h / 720 < s) s = h / 720
    ox = int((w - 1280 * s) / 2); oy = int((h - 720 * s) / 2)
    printf "%d %d\n", ox + x * s, oy + y * s }'
}

# centre "ANSWER": the middle of the box in a dapur-drive "get" answer.
centre() {
  sed -n 's/.* box=\([-0-9.]*\),\([-0-9.]*\),\([-0-9.]*\),\([-0-9.]*\) .*/\1 \2 \3 \4/p' <<<"$1" |
    awk '{ printf "%s %s\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}

# point_at X Y: the mouse to the stage point X Y (a move the game sees).
# (xdotool's --sync waits for ever when the pointer is there already.)
point_at() {
  local wx wy WIDTH HEIGHT X Y SCREEN WINDOW
  read -r wx wy <<<"$(window_point "$1" "$2")"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove "$((X + wx))" "$((Y + wy))"
  wait_for 10 pointer_is "$((X + wx))" "$((Y + wy))" || fail "the pointer did not move"
}

pointer_is() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ]
}

click() { xdotool click 1; }

cpu_ms() { awk -v tick="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / tick) }' "/proc/$game/stat"; }

# wait_for_exit SECONDS: waits for the game to end by itself; its exit code
# in $code. (Not in a subshell: only this shell can wait for the game.)
wait_for_exit() {
  wait_for "$1" eval '! game_running' || fail "the game did not end within $1 s"
  code=0
  wait "$game" || code=$?
}
