#!/usr/bin/env bash
# The real reader on Wayland: a headless Weston of the test's own (its
# software renderer, the debug protocol on so that weston-screenshooter may
# take the output's picture), and the reader started with Qt's Wayland
# platform and no X display to fall back to, with a settings folder of its
# own that names a face (else the first start opens "Choose Font"):
#   - it runs on the Wayland platform, not on X11;
#   - its first page shows: in the screenshot the red line between the
#     panes, the white page above it and the pale commentary area below it,
#     each with text in it;
#   - a second start that carries an activation token hands over and ends
#     with 0, and the reader runs on;
#   - SIGTERM closes it with 0 and its settings written.
# Skipped (exit 77) only when Weston or its screenshooter is not installed.
#   wayland_test.sh QUENZIL
set -euo pipefail
quenzil=$1

for program in weston weston-screenshooter; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is not installed (Debian's package weston); scripts/setup installs it"
    exit 77
  fi
done

work=$(mktemp -d)
weston_pid=
reader_pid=
# shellcheck source=tests/session.sh
source "$(dirname "$0")/session.sh"
cleanup() {
  [ -n "$reader_pid" ] && kill -KILL "$reader_pid" 2>/dev/null || true
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- what the readers printed:" >&2
  cat "$work/reader.log" >&2 || true
  echo "--- what Weston printed:" >&2
  cat "$work/weston.log" >&2 || true
  exit 1
}

# --- The compositor -----------------------------------------------------------------------

# The runtime folder holds Weston's socket and the reader's single-instance
# socket; a reader or compositor the user has open is not met.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="quenzil-test-$$"
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1024 --height=768 \
  --idle-time=0 --no-config --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "Weston did not start"

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
unset DISPLAY
# Under the sanitizers Qt's own lifelong allocations would drown any leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

settings_with_a_face

# --- The screenshot -----------------------------------------------------------------------

# The output's picture as a PPM file, $work/shot.ppm; false when Weston
# gave none.
screenshot() {
  rm -rf "$work/shots"
  mkdir "$work/shots"
  (cd "$work/shots" && weston-screenshooter >>"$work/weston.log" 2>&1) || return 1
  local png
  png=$(ls "$work/shots"/*.png 2>/dev/null | head -1)
  [ -n "$png" ] && pngtopnm "$png" >"$work/shot.ppm"
}
# How many red pixels (#FF0000) the picture has: a quick look for the frame.
red_pixels() { ppmhist -noheader "$work/shot.ppm" | awk '$1 == 255 && $2 == 0 && $3 == 0 { n = $NF } END { print n + 0 }'; }

# What the picture shows, as "name count" lines:
#   red    the rows holding a run of 200 or more red pixels (#FF0000): the
#          line between the panes, drawn across both panes and their bars;
#   white  white pixels (#FFFFFF) above the red line, in its columns;
#   pale   pixels of the commentary's colour (#EEFFFF) below it, in its columns;
#   ink_top, ink_bottom  dark pixels (under half the full brightness) in the rows of
#          the page above the line and of the commentary below it that are
#          mostly page or commentary: the text.
read_picture() {
  awk '
    NR == 1 { next }
    { for (i = 1; i <= NF; i++) v[n++] = $i }
    END {
      w = v[0]; h = v[1]; o = 3
      for (y = 0; y < h && !line; y++) {
        run = 0; first = -1
        for (x = 0; x < w; x++) {
          p = o + 3 * (y * w + x)
          if (v[p] == 255 && v[p+1] == 0 && v[p+2] == 0) { if (run == 0) first = x; run++ } else if (run < 200) run = 0
        }
        if (run >= 200) { line = y + 1; left = first; right = first + run - 1 }
      }
      if (!line) { print "red 0"; exit }
      line--
      reds = 0
      for (y = line; y < h; y++) {
        p = o + 3 * (y * w + left)
        if (v[p] == 255 && v[p+1] == 0 && v[p+2] == 0) reds++; else break
      }
      print "red " reds
      span = right - left + 1
      for (y = 0; y < h; y++) {
        if (y >= line && y < line + reds) continue
        background = 0; dark = 0
        for (x = left; x <= right; x++) {
          p = o + 3 * (y * w + x)
          r = v[p]; g = v[p+1]; b = v[p+2]
          if (y < line && r == 255 && g == 255 && b == 255) background++
          if (y > line && r == 238 && g == 255 && b == 255) background++
          if (r + g + b < 384) dark++
        }
        if (y < line) white += background; else pale += background
        if (background + dark >= span / 2) { if (y < line) ink_top += dark; else ink_bottom += dark }
      }
      print "white " white + 0; print "pale " pale + 0
      print "ink_top " ink_top + 0; print "ink_bottom " ink_bottom + 0
    }' <(pnmtoplainpnm "$work/shot.ppm")
}
measure() { grep "^$1 " "$work/picture" | cut -d' ' -f2; }

# --- The cases ----------------------------------------------------------------------------

instance_socket="$XDG_RUNTIME_DIR/Quenzil-$(id -u).instance"

echo "case: the reader starts on Wayland"
"$quenzil" >>"$work/reader.log" 2>&1 &
reader_pid=$!
for _ in $(seq 200); do
  [ -S "$instance_socket" ] && break
  kill -0 "$reader_pid" 2>/dev/null || fail "the reader ended at its start"
  sleep 0.05
done
[ -S "$instance_socket" ] || fail "the reader made no window"
grep -q 'libQt6WaylandClient' "/proc/$reader_pid/maps" || fail "the reader does not use Qt's Wayland platform"
grep -q 'libqxcb' "/proc/$reader_pid/maps" && fail "the reader loaded Qt's X11 platform"

echo "case: its first page shows"
# The first frame: the picture is taken until red shows, for ten seconds at most.
for _ in $(seq 40); do
  screenshot || fail "weston-screenshooter took no picture"
  [ "$(red_pixels)" -ge 200 ] && break
  sleep 0.25
done
read_picture >"$work/picture"
echo "the picture: $(tr '\n' ' ' <"$work/picture")"
[ "$(measure red)" = 1 ] || fail "the red line between the panes is $(measure red) rows high, expected 1"
[ "$(measure white)" -ge 20000 ] || fail "the page shows $(measure white) white pixels"
[ "$(measure pale)" -ge 5000 ] || fail "the commentary area shows $(measure pale) pixels of its colour"
[ "$(measure ink_top)" -ge 200 ] || fail "the page shows no text ($(measure ink_top) dark pixels)"
[ "$(measure ink_bottom)" -ge 200 ] || fail "the commentary shows no text ($(measure ink_bottom) dark pixels)"

echo "case: a second start with an activation token"
status=0
# A start that made a window of its own would run on until the timeout.
XDG_ACTIVATION_TOKEN="quenzil-test-token-$$" timeout 10 "$quenzil" >>"$work/reader.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second start exited with $status"
kill -0 "$reader_pid" 2>/dev/null || fail "the reader ended after the second start"
[ -S "$instance_socket" ] || fail "the reader's socket went"

echo "case: SIGTERM"
end_reader_by_sigterm
# The values written at every exit, and the page shown (none was stored).
[ "$(value Lesson)" = "dword:00000001" ] || fail "Lesson is '$(value Lesson)' after SIGTERM"
[ -n "$(value Flags)" ] || fail "no Flags after SIGTERM"
[ -n "$(value BottomSection)" ] || fail "no BottomSection after SIGTERM"
[ ! -e "$instance_socket" ] || fail "the reader left its socket behind"
echo "PASS"
