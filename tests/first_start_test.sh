#!/usr/bin/env bash
# The real reader in Xvfb under a window manager (openbox), which places and
# frames windows as a desktop does:
#   - the first start, with no settings, opens "Choose Font" over the main
#     window, not at the screen's corner; Enter keeps the reading face it
#     offers (the first of the culmus text faces installed) and a size;
#   - the window moved and sized, the page scrolled, Ctrl+Q: the next start
#     opens the window at the same place and size, showing the same lines;
#   - maximised, Ctrl+Q: the next start opens it maximised, showing the same
#     lines, and it goes back to its normal place when it is restored;
#   - a stored place that lies on no screen, or a damaged one, is not used:
#     the window opens on the screen;
#   - the window cannot be made smaller than its bar.
#   first_start_test.sh QUENZIL
set -euo pipefail
quenzil=$1
work=$(mktemp -d)
reader_pid=
# shellcheck source=tests/session.sh
source "$(dirname "$0")/session.sh"

cleanup() {
  [ -n "$reader_pid" ] && kill -KILL "$reader_pid" 2>/dev/null || true
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- the settings file:" >&2
  cat "$(registry)" >&2 || true
  echo "--- what the reader printed:" >&2
  cat "$work/reader.log" >&2 || true
  exit 1
}

# --- The X server, the window manager and the folders ------------------------------------

start_x_server
unset QT_QPA_PLATFORM
start_window_manager
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Sets one value of the reader's key in the settings file.
set_value() {
  grep -av "^\"$1\"=" "$(registry)" >"$work/registry.new"
  printf '"%s"=%s\n' "$1" "$2" >>"$work/registry.new"
  mv "$work/registry.new" "$(registry)"
}

# --- Windows -------------------------------------------------------------------------------

# Whether no window of that title is visible, waiting up to five seconds.
window_closed() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0; sleep 0.1; done
  return 1
}
# A window's client area on the screen: left top width height.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
# Waits up to five seconds for a window's geometry to be the one given.
geometry_becomes() {
  for _ in $(seq 50); do [ "$(geometry "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
# What a window shows, as a checksum of its pixels.
pixels() { xwd -silent -id "$1" | md5sum; }
# Waits up to five seconds for a window to show what it showed before: a
# window the window manager has just given its size may not have painted
# at that size yet.
pixels_become() {
  for _ in $(seq 50); do [ "$(pixels "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
keys() { for k in "$@"; do xdotool key --delay 60 "$k"; sleep 0.1; done; }
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }

start_reader() {
  rm -f "$XDG_RUNTIME_DIR"/Quenzil-*.instance
  "$quenzil" >>"$work/reader.log" 2>&1 &
  reader_pid=$!
  main=$(find_window Quenzil)
  [ -n "$main" ] || fail "no reader window appeared"
  sleep 0.5  # placed, framed and drawn
  xdotool mousemove 1279 1023  # the pointer away from the bar's buttons
}
quit_reader() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  keys ctrl+q
  for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$reader_pid" 2>/dev/null && fail "the reader did not end"
  wait "$reader_pid" || fail "the reader ended with $?"
  reader_pid=
}

# --- The cases -----------------------------------------------------------------------------

echo "case: the first start offers a reading setup over the reader"
start_reader
dialog=$(find_window 'Choose Font')
[ -n "$dialog" ] || fail "the first start opened no \"Choose Font\""
sleep 0.3
read -r mx my mw mh <<<"$(geometry "$main")"
read -r dx dy dw dh <<<"$(geometry "$dialog")"
# The dialog takes the main window's area, as it does from the menu.
[ $((dx > mx - 3 && dx < mx + 3 && dy > my - 3 && dy < my + 3)) = 1 ] ||
  fail "\"Choose Font\" opened at $dx,$dy ${dw}x$dh, the reader is at $mx,$my ${mw}x$mh"
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
keys Return
window_closed 'Choose Font' || fail "Enter left \"Choose Font\" open"
face=
for f in "David CLM" "Frank Ruehl CLM" "Taamey Frank CLM" "Miriam CLM"; do
  if fc-list ":family=$f" family | grep -q .; then face=$f && break; fi
done

echo "case: the window comes back where it was left, at the same lines"
xdotool windowmove --sync "$main" 100 60
xdotool windowsize --sync "$main" 520 720
sleep 0.3
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
keys Right Down Down Down Down Down Down
sleep 0.5
placed=$(geometry "$main")
shown=$(pixels "$main")
quit_reader
[ -z "$face" ] || [ "$(value FontName)" = "\"$face\"" ] || fail "FontName is $(value FontName), expected \"$face\""
size=$(value FontSize)
[ -n "$size" ] || fail "Enter stored no FontSize"
[ $((16#${size#dword:} > 12)) = 1 ] || fail "the reading size stored is $size"
[ -n "$(value WindowPlacement)" ] || fail "no WindowPlacement stored"
start_reader
geometry_becomes "$main" "$placed" || fail "the window came back at $(geometry "$main"), it was left at $placed"
pixels_become "$main" "$shown" || fail "the window came back showing other lines"

echo "case: maximised, it comes back maximised"
read -r x y _ _ <<<"$placed"
xdotool mousemove $((x + 200)) $((y - 8)) click --repeat 2 --delay 80 1  # a double click on the title bar
for _ in $(seq 50); do maximised "$main" && break; sleep 0.1; done
maximised "$main" || fail "the window manager did not maximise the window"
sleep 0.5
xdotool mousemove 1279 1023
sleep 0.3
full=$(geometry "$main")
shown=$(pixels "$main")
quit_reader
case $(value WindowPlacement) in *maximised*) ;; *) fail "WindowPlacement is $(value WindowPlacement)" ;; esac
start_reader
for _ in $(seq 50); do maximised "$main" && break; sleep 0.1; done
maximised "$main" || fail "the window did not come back maximised"
geometry_becomes "$main" "$full" || fail "maximised it came back at $(geometry "$main"), not $full"
pixels_become "$main" "$shown" || fail "maximised it came back showing other lines"
read -r x y _ _ <<<"$full"
xdotool mousemove $((x + 200)) $((y - 8)) click --repeat 2 --delay 80 1
geometry_becomes "$main" "$placed" || fail "restored it went to $(geometry "$main"), not its place $placed"

echo "case: it cannot be made smaller than its bar"
xdotool windowsize --sync "$main" 40 40 2>/dev/null || true
sleep 0.5
read -r _ _ w h <<<"$(geometry "$main")"
[ $((w >= 150 && h >= 60)) = 1 ] || fail "the window was made ${w}x$h"
quit_reader

echo "case: a place on no screen, or damaged, is not used"
for stored in '"3000,3000,520,720,normal"' '"100,60,520"' '"1000,800,520,720,normal"'; do
  set_value WindowPlacement "$stored"
  start_reader
  read -r x y w h <<<"$(geometry "$main")"
  [ $((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) = 1 ] ||
    fail "with $stored the window opened at $x,$y ${w}x$h, off the screen"
  [ "$x $y" != "1000 800" ] || fail "with $stored the window opened where it did not fit"
  quit_reader
done
echo "first start: all cases passed"
