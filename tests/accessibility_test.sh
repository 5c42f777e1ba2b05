#!/usr/bin/env bash
# The real reader as a screen reader sees it: in an X server (Xvfb) under a
# window manager, with a session bus and the accessibility bus of its own,
# the reader started with Qt's accessibility on and read over AT-SPI by
# tests/atspi_probe.py (its panes' text at the start, after a step and after
# a search, the names and roles of its controls and dialogs, its events).
#   accessibility_test.sh QUENZIL
# Skipped (77) when python3's AT-SPI binding or dbus-run-session is missing.
set -euo pipefail
quenzil=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the system's, which has the binding the packages install

if ! command -v dbus-run-session >/dev/null || ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: dbus-run-session or python3-pyatspi missing (scripts/setup installs them)"
  exit 77
fi
# A session bus of our own for the whole test: the accessibility bus is
# started on it, and the desktop's own (if any) is never touched.
if [ -z "${QUENZIL_OWN_BUS:-}" ]; then
  export QUENZIL_OWN_BUS=1
  exec timeout -k 5 100 dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
reader_pid=
bus_pid=
fail() {
  echo "FAIL: $*" >&2
  echo "--- what the reader printed:" >&2
  cat "$work/reader.log" >&2 || true
  exit 1
}
# shellcheck source=session.sh
. "$here/session.sh"
cleanup() {
  [ -n "$reader_pid" ] && kill -KILL "$reader_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server
start_window_manager
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The accessibility bus, started before the reader so that the reader finds
# it at once; the registry daemon comes on that bus when first asked for.
/usr/libexec/at-spi-bus-launcher >"$work/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
  fail "the accessibility bus did not start: $(cat "$work/bus.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

# Page 5 and a stored pattern found nowhere, "ab" then five of the last
# letter in stored order (it reads from the right).
page=5
stored=61627b7b7b7b7b
settings_with_a_face
printf '%s\n' '"Lesson"=dword:00000005' '"SearchString"=hex:61,62,7b,7b,7b,7b,7b,00' >>"$(registry)"

"$quenzil" >"$work/reader.log" 2>&1 &
reader_pid=$!
window=$(find_window Quenzil)
[ -n "$window" ] || fail "no reader window appeared"
active_is "$window" || xdotool windowactivate --sync "$window"
sleep 0.3

status=0
timeout -k 5 80 "$python" "$here/atspi_probe.py" "$(dirname "$quenzil")/quenzil-tool" "$page" "$stored" || status=$?
[ "$status" = 0 ] || fail "what assistive technology reads of the reader is not right (above)"

# The probe leaves the reader on its main window: Ctrl+Q ends it with 0.
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader_pid" 2>/dev/null && fail "Ctrl+Q left the reader running"
wait "$reader_pid" || fail "the reader ended with $?"
reader_pid=
echo "what assistive technology reads of the reader is right"
