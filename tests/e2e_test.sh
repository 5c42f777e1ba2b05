#!/usr/bin/env bash
# The real reader in a real X server (Xvfb), driven by xdotool as a user
# drives it, each case with a fresh settings folder:
#   - Right, Right, Page Down, Ctrl+Q: page 5 and its position are saved, and
#     the next start comes back to them;
#   - SIGTERM saves as Exit does;
#   - a second start hands over, exits 0 and makes no second window;
#   - SIGKILL leaves the earlier settings file whole;
#   - under a Hebrew keyboard layout, Right and Ctrl+Q still act (where the
#     X server lets the layout change);
#   - Ctrl+D opens "Choose Section", a click opens a heading and a click on
#     one of its entries shows that page;
#   - "&Bookmark" on page 35 is kept, and the next chooser lists it first;
#   - F3 with a stored pattern finds its first hit, on page 7, and shows it.
# The chooser's clicks assume its default look on Xvfb: headings 20 pixels
# high, entries 14, glyphs 9 pixels wide at the right.
#   e2e_test.sh QUENZIL
set -euo pipefail
quenzil=$1
work=$(mktemp -d)
xvfb_pid=
reader_pid=
cleanup() {
  [ -n "$reader_pid" ] && kill -KILL "$reader_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true  # gone before the next run looks for a free display
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- what the readers printed:" >&2
  cat "$work/reader.log" >&2 || true
  echo "--- the X server: $(kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo gone); DISPLAY=$DISPLAY; $(xdotool getdisplaygeometry 2>&1); fds $(ls /proc/$xvfb_pid/fd 2>/dev/null | wc -l)" >&2
  echo "--- what the X server printed:" >&2
  cat "$work/xvfb.log" >&2 || true
  exit 1
}

# A display of our own: Xvfb picks a free number and writes it once it is
# ready for clients.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
xdotool getdisplaygeometry >/dev/null || fail "Xvfb does not answer"
unset QT_QPA_PLATFORM
# A runtime folder of our own: the single-instance socket lives there, so a
# reader the user has open does not answer these starts.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Under the sanitizers the headless tests look for leaks; here Qt's own
# lifelong allocations would drown them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

registry() { echo "$XDG_CONFIG_HOME/Brantholm/registry.reg"; }
value() { grep -a "^\"$1\"=" "$(registry)" | head -1 | cut -d= -f2- | tr -d '\r'; }

fresh_settings() {
  export XDG_CONFIG_HOME="$work/config-$1"
  mkdir -p "$XDG_CONFIG_HOME"
}

windows() { xdotool search --onlyvisible --name '^Quenzil$' 2>/dev/null | wc -l; }

# Starts the reader and gives its window the keyboard. The reader's
# single-instance socket appears once it is connected to the X server and
# makes its window; only then does the test ask the server for the window,
# since other clients connecting while the reader connects can make Xvfb
# refuse the reader.
instance_socket() { echo "$XDG_RUNTIME_DIR/Quenzil-$(id -u).instance"; }
# The id of a visible window of that title, waiting up to ten seconds for
# it; empty when none appears.
find_window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
start_reader() {
  rm -f "$(instance_socket)"  # left by a reader that was killed
  "$quenzil" >>"$work/reader.log" 2>&1 &
  reader_pid=$!
  for _ in $(seq 200); do
    [ -S "$(instance_socket)" ] && break
    kill -0 "$reader_pid" 2>/dev/null || fail "the reader ended at its start"
    sleep 0.05
  done
  local wid
  wid=$(find_window Quenzil)
  [ -n "$wid" ] || fail "no reader window appeared"
  xdotool windowfocus --sync "$wid"
  sleep 0.3  # the first frame
}

# Waits for the reader to end and checks its exit status.
wait_reader() {
  local expected=$1 status=0
  for _ in $(seq 400); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$reader_pid" 2>/dev/null && fail "the reader did not end"
  wait "$reader_pid" || status=$?
  reader_pid=
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
}

keys() { for k in "$@"; do xdotool key --delay 60 "$k"; sleep 0.1; done; }

# The chooser over the main window; waits for it and gives its window id.
chooser() {
  local id
  id=$(find_window 'Choose Section')
  [ -n "$id" ] || fail "no chooser appeared"
  sleep 0.3  # its first frame
  echo "$id"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# What a window shows, as a checksum of its pixels.
pixels() { xwd -silent -id "$1" | md5sum; }


expect_page_five_saved() {
  [ "$(value Lesson)" = "dword:00000005" ] || fail "Lesson is $(value Lesson)"
  local position
  position=$(value LastPosition)
  [ -n "$position" ] && [ "$position" != "dword:00000000" ] || fail "LastPosition is '$position'"
}

echo "case: keys, Ctrl+Q and a new start"
fresh_settings keys
start_reader
keys Right Right Next ctrl+q
wait_reader 0
expect_page_five_saved
position=$(value LastPosition)
start_reader
keys ctrl+q
wait_reader 0
[ "$(value Lesson)" = "dword:00000005" ] || fail "page 5 not shown again"
[ "$(value LastPosition)" = "$position" ] || fail "position $(value LastPosition), expected $position"

echo "case: SIGTERM"
fresh_settings term
start_reader
keys Right Right Next
kill -TERM "$reader_pid"
wait_reader 0
expect_page_five_saved

echo "case: a second start"
fresh_settings second
start_reader
status=0
timeout 10 "$quenzil" >>"$work/reader.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second start exited with $status"
sleep 0.3
[ "$(windows)" = 1 ] || fail "$(windows) reader windows"
# The running reader was the active window: it opens its chooser.
dialog=$(chooser)
keys Escape
xdotool search --onlyvisible --name '^Choose Section$' >/dev/null && fail "Escape left the chooser open"
keys ctrl+q
wait_reader 0

echo "case: SIGKILL"
fresh_settings kill
start_reader
keys Right ctrl+q
wait_reader 0
cp "$(registry)" "$work/before.reg"
start_reader
keys Right Right
kill -KILL "$reader_pid"
wait_reader 137
cmp -s "$(registry)" "$work/before.reg" || fail "the settings file changed"
[ "$(value Lesson)" = "dword:00000003" ] || fail "the settings file is not readable"

echo "case: a Hebrew keyboard layout"
# The Hebrew group first, so it is the active one. Under it the Q key types
# "/", and "/" is on no other key of that group.
setxkbmap -layout il,us
if xkbcomp "$DISPLAY" - 2>/dev/null | grep -q hebrew_qoph; then
  fresh_settings hebrew
  start_reader
  keys Right ctrl+slash
  wait_reader 0
  setxkbmap -layout us
  [ "$(value Lesson)" = "dword:00000003" ] || fail "Lesson is $(value Lesson) under the Hebrew layout"
else
  # Some X servers keep the keymap they started with; the key mapping is
  # then covered by the offscreen tests of the Qt backend alone.
  echo "SKIPPED: this X server does not take another keyboard layout"
fi

echo "case: the chooser"
fresh_settings chooser
start_reader
keys Right ctrl+d
dialog=$(chooser)
# Page 3 is current: the first heading with pages 3 and 5 under it, then the
# second heading at rows 48 to 68; opening it puts its first page, 33, below.
click "$dialog" 300 700  # below the lines: nothing happens, but the chooser is the active window now
before=$(pixels "$dialog")
click "$dialog" 633 58
changed=
for _ in $(seq 50); do [ "$(pixels "$dialog")" != "$before" ] && changed=1 && break; sleep 0.1; done
[ -n "$changed" ] || fail "a click on a heading changed nothing on the screen"
xdotool search --onlyvisible --name '^Choose Section$' >/dev/null || fail "a click on a heading closed the chooser"
click "$dialog" 620 75
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Choose Section$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Choose Section$' >/dev/null && fail "a click on an entry left the chooser open"
keys ctrl+q
wait_reader 0
[ "$(value Lesson)" = "dword:00000021" ] || fail "the chosen page is $(value Lesson), expected 33"

echo "case: a bookmark in the chooser"
fresh_settings bookmark
start_reader
for _ in $(seq 17); do xdotool key Right; done
sleep 0.3
keys alt+g b ctrl+q  # "&Go", "&Bookmark" on page 35
wait_reader 0
[ "$(value Bookmarks)" = "hex:23,00,00,00" ] || fail "Bookmarks is $(value Bookmarks)"
start_reader
keys Right ctrl+d
dialog=$(chooser)
# The bookmarks chapter first: its heading, then page 35.
click "$dialog" 620 21
keys ctrl+q
wait_reader 0
[ "$(value Lesson)" = "dword:00000023" ] || fail "the bookmark led to $(value Lesson), expected 35"

echo "case: Search Again"
fresh_settings search
mkdir -p "$XDG_CONFIG_HOME/Brantholm"
# A word that stands first on page 7, in stored order in the letter code.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Brantholm\Quenzil]' \
  '"SearchString"=hex:6d,62,6f,65,65,79,7b,00' >"$(registry)"
start_reader
keys F3 ctrl+q
wait_reader 0
[ "$(value Lesson)" = "dword:00000007" ] || fail "the search showed page $(value Lesson), expected 7"

echo "all cases passed"
