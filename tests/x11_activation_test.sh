#!/usr/bin/env bash
# The real reader in Xvfb under a window manager (openbox), brought to the
# front by a second start that carries a startup id, while another program's
# window is the active one:
#   - the second start ends with 0 and no second reader window appears;
#   - the reader's window becomes the active window, with the chooser not
#     opened (the reader was not in front);
#   - the startup id is on the reader's window (_NET_STARTUP_ID), which is
#     how the window manager ties the activation to the user's start;
#   - the startup sequence of the id ends (the startup notification's
#     "remove" message), so that a launcher stops showing the start as busy;
#   - with the reader in front, a second start opens its chooser and its
#     startup sequence ends too.
# Skipped (exit 77) only when openbox is not installed.
#   x11_activation_test.sh QUENZIL
set -euo pipefail
quenzil=$1

if ! command -v openbox >/dev/null; then
  echo "SKIP: openbox is not installed (Debian's package openbox); scripts/setup installs it"
  exit 77
fi

work=$(mktemp -d)
other_pid=
reader_pid=
xev_pid=
# shellcheck source=tests/session.sh
source "$(dirname "$0")/session.sh"
cleanup() {
  for pid in "$reader_pid" "$xev_pid" "$other_pid"; do [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true; done
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- what the programs printed:" >&2
  cat "$work/reader.log" "$work/wm.log" >&2 || true
  exit 1
}

touch "$work/reader.log" "$work/wm.log"
start_x_server
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_window_manager

settings_with_a_face

# A window's id, name and class, for a message.
describe() { echo "$1 \"$(xdotool getwindowname "$1" 2>&1)\" $(xprop -id "$1" WM_CLASS 2>&1 | cut -d= -f2)"; }
# Records the client messages the root window gets, as a launcher that
# shows a start as busy watches them.
watch_root() {
  xev -root -event property >"$work/root-events" 2>&1 &
  xev_pid=$!
  sleep 0.3  # xev is listening
}
# The startup sequence of the id ended: the message "remove: ID=<id>" with
# its ending zero byte, sent by the reader's window to the root window in
# pieces of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN and the
# others _NET_STARTUP_INFO.
expect_startup_ended() {
  sleep 0.3
  kill "$xev_pid" 2>/dev/null || true
  wait "$xev_pid" 2>/dev/null || true
  xev_pid=
  local bytes=$((${#1} + 12)) got expected
  expected="1 $(((bytes + 19) / 20 - 1)) $(printf '0x%x' "$reader")"
  got=$(awk '/ClientMessage event/ { match($0, /window 0x[0-9a-f]+/); from = substr($0, RSTART + 7, RLENGTH - 7) }
             /\(_NET_STARTUP_INFO_BEGIN\)/ { first++; window = from }
             /\(_NET_STARTUP_INFO\)/ { more++ }
             END { print first + 0, more + 0, window }' "$work/root-events")
  [ "$got" = "$expected" ] || fail "the startup messages (first, more, window): $got, expected $expected"
}
second_start() {
  local status=0
  DESKTOP_STARTUP_ID="$1" timeout 10 "$quenzil" >>"$work/reader.log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "the second start exited with $status"
}

"$quenzil" >>"$work/reader.log" 2>&1 &
reader_pid=$!
reader=$(find_window Quenzil)
[ -n "$reader" ] || fail "no reader window appeared"
active_is "$reader" || fail "the reader's window did not become active at its start"

echo "case: a second start with a startup id raises the reader over another window"
xlogo -name other-window >/dev/null 2>&1 &
other_pid=$!
other=$(xdotool search --sync --onlyvisible --classname '^other-window$' | head -1)
active_is "$other" || fail "the other window did not become active"
# Qt hears of the focus going a moment after the window manager moved it
# (its X11 plugin waits for a focus coming back); until then the reader
# still takes itself for the active window, and a second start opens its
# chooser instead.
sleep 1
# A launcher puts in the id the X server's time of the user's click; a time
# later than every event so far stands for it (the server counts
# milliseconds from its start, far fewer than the seconds since 1970).
id="launcher-$$-quenzil-0_TIME$(date +%s)"
watch_root
second_start "$id"
active_is "$reader" ||
  fail "the reader ($reader) was not raised: the active window is $(describe "$(xdotool getactivewindow)"), the other $(describe "$other")"
[ "$(xdotool search --onlyvisible --name '^Quenzil$' | wc -l)" = 1 ] || fail "another window titled Quenzil appeared"
[ -z "$(xdotool search --onlyvisible --name '^Choose Section$' 2>/dev/null)" ] || fail "the chooser opened"
xprop -id "$reader" _NET_STARTUP_ID | grep -qF "\"$id\"" ||
  fail "the startup id is not on the reader's window: $(xprop -id "$reader" _NET_STARTUP_ID)"

expect_startup_ended "$id"
echo "case: a second start with the reader in front opens its chooser"
id="launcher-$$-quenzil-1_TIME$(date +%s)"
watch_root
second_start "$id"
[ -n "$(find_window 'Choose Section')" ] || fail "no chooser opened"
expect_startup_ended "$id"

end_reader_by_sigterm
echo "PASS"
