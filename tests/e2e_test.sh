#!/usr/bin/env bash
# The real reader in a real X server (Xvfb), driven by xdotool as a user
# drives it, each case with a fresh settings folder:
#   - Right, Right, Page Down, Ctrl+Q: page 5 and its position are saved, and
#     the next start comes back to them;
#   - SIGTERM saves as Exit does;
#   - a second start hands over, exits 0 and makes no second window;
#   - SIGKILL leaves the earlier settings file whole;
#   - under a Hebrew keyboard layout, Ctrl with the keys that type the
#     Hebrew letters on D and F and the "/" on Q opens the chooser, opens
#     "Choose Font" and quits, with the settings saved;
#   - Ctrl+D opens "Choose Section", a click opens a heading and a click on
#     one of its entries shows that page;
#   - "&Bookmark" on page 35 is kept, and the next chooser lists it first;
#   - F3 with a stored pattern finds its first hit, on page 7, and shows it;
#   - Alt+F3, a word tapped on the letter keyboard and Enter show its hit
#     highlighted with the banner; F3 goes on; a word found nowhere gives
#     "Not Found!" over the dialog, which stays open;
#   - Ctrl+C puts page 1 as rich text that pandoc reads as the page's text,
#     with the export text beside it as UTF-8 plain text; Ctrl+E on page 3
#     appends it, one document, and the plain text holds both pages with the
#     row of asterisks between them; with the code-page letter base Ctrl+C
#     puts the export text as Unicode text;
#   - the first start opens "Choose Font"; the face and size chosen there,
#     and later with Ctrl+F, change the page and are saved;
#   - Escape on the bookmark question keeps the bookmark and the question;
#   - SIGTERM with a message box or a dialog open ends with 0, settings saved;
#   - memory running out (QUENZIL_REFUSE_ALLOCATION) at the start: the
#     message, then the program ends with 0.
# The chooser's clicks assume its look at size 16 on Xvfb: headings 20
# pixels high, entries 12, glyphs 9 pixels wide at the right.
#   e2e_test.sh QUENZIL XKEY
# XKEY is the test's key sender (tests/xkey.cpp).
#
# Sections: cleaning up and failing; the X server and the runtime folder;
# settings folders; starting and ending the reader; keys, windows, clicks and
# pixels; the cases.
set -euo pipefail
quenzil=$1
xkey=$2
work=$(mktemp -d)
xvfb_pid=
layout_xvfb_pid=
reader_pid=

# --- Cleaning up and failing --------------------------------------------------------------

# The X server of the keyboard layout case, when it runs.
stop_layout_xvfb() {
  if [ -n "$layout_xvfb_pid" ]; then
    kill "$layout_xvfb_pid" 2>/dev/null || true
    wait "$layout_xvfb_pid" 2>/dev/null || true
    layout_xvfb_pid=
  fi
}

cleanup() {
  [ -n "$reader_pid" ] && kill -KILL "$reader_pid" 2>/dev/null || true
  stop_layout_xvfb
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
  echo "--- what the X servers printed:" >&2
  cat "$work"/xvfb*.log >&2 || true
  exit 1
}

# --- The X server and the runtime folder --------------------------------------------------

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

# --- Settings folders ---------------------------------------------------------------------

registry() { echo "$XDG_CONFIG_HOME/Brantholm/registry.reg"; }
value() { grep -a "^\"$1\"=" "$(registry)" | head -1 | cut -d= -f2- | tr -d '\r'; }

# A settings folder of its own for a case, with a settings file that has a
# face already (else the first start opens "Choose Font") and the further
# values given, one "name"=value line each.
fresh_settings() {
  first_run_settings "$1"
  shift
  mkdir -p "$XDG_CONFIG_HOME/Brantholm"
  printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Brantholm\Quenzil]' \
    '"FontName"="DejaVu Sans"' "$@" >"$(registry)"
}
# An empty settings folder: the reader's first start.
first_run_settings() {
  export XDG_CONFIG_HOME="$work/config-$1"
  mkdir -p "$XDG_CONFIG_HOME"
}

# --- Starting and ending the reader -------------------------------------------------------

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

# --- Keys, windows, clicks and pixels -----------------------------------------------------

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
# A window's picture in $work/window.xwd; prints its width, bytes per row
# and where its pixels start (a 24-bit screen's: blue, green, red and a pad
# byte, which od -tx4 shows as PPRRGGBB).
grab() {
  xwd -silent -id "$1" >"$work/window.xwd"
  local fields header width bpl colours
  fields=$(od -An -v -tu4 --endian=big -N100 "$work/window.xwd" | tr -s ' \n' ' ')
  read -r header _ _ _ width _ _ _ _ _ _ _ bpl _ _ _ _ _ _ colours _ <<<"$fields"
  echo "$width $bpl $((header + colours * 12))"
}
# How many pixels of a window have the colour RRGGBB.
colour_count() {
  local width bpl start
  read -r width bpl start < <(grab "$1")
  od -An -v -tx4 -j "$start" "$work/window.xwd" | tr -s ' ' '\n' | grep -c "^..$2\$" || true
}
# The visible window titled like the reader that is not the given one (a
# dialog or message box over it); waits up to ten seconds.
other_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Quenzil$' 2>/dev/null); do
      [ "$id" != "$1" ] && { echo "$id"; return; }
    done
    sleep 0.1
  done
}
# The top left of the letter keyboard in a search dialog: the first run of
# 154 black pixels, its top edge. Read from the window's picture, so the
# test needs no knowledge of the dialog's font.
keyboard_corner() {
  local width bpl start
  read -r width bpl start < <(grab "$1")
  od -An -v -tu1 -w"$bpl" -j "$start" "$work/window.xwd" |
    awk -v w="$width" '{ run = 0; for (x = 0; x < w; x++) {
      if ($(4*x+1) + $(4*x+2) + $(4*x+3) == 0) { if (++run == 154) { print x - 153, NR - 1; exit } } else run = 0 } }'
}
# Taps the letters of a word (letter code, in reading order) on the letter
# keyboard whose top left is (left, top): the key of the letter at place p
# of the keyboard order is in row (p - 1) / 9, column 9 * (row + 1) - p.
tap_letters() {
  local dialog=$1 left=$2 top=$3 word=$4 order='abcdefghijlkmonqprsutwvxyz{' i p row column
  for ((i = 0; i < ${#word}; i++)); do
    p=$(awk -v o="$order" -v c="${word:i:1}" 'BEGIN { print index(o, c) }')
    row=$(((p - 1) / 9))
    column=$((9 * (row + 1) - p))
    click "$dialog" $((left + column * 17 + 8)) $((top + row * 25 + 12))
  done
}


# --- The cases ----------------------------------------------------------------------------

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
# Its own X server: Xvfb takes no keymap change once it runs, so this one
# starts with a keymap of two groups, the US layout and then the Hebrew one,
# from a private copy of the keyboard files in which the US layout takes the
# Hebrew one as its second group. The keyboard is locked to that group before
# the reader starts, and the keys go in by key code: under it the D key types
# gimel, the F key kaph and the Q key "/" (which no other key types).
cp -r /usr/share/X11/xkb "$work/xkb"
awk '/^xkb_symbols "basic"/ { basic = 1 }
     basic && /^};/ { print "    include \"il(basic):2\""; basic = 0 }
     { print }' /usr/share/X11/xkb/symbols/us >"$work/xkb/symbols/us"
# -noreset: the locked group outlives the client that locked it.
Xvfb -displayfd 9 -xkbdir "$work/xkb" -noreset -screen 0 1280x1024x24 -nolisten tcp \
  9>"$work/layout-display" >"$work/xvfb-layout.log" 2>&1 &
layout_xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/layout-display" ] && break; sleep 0.1; done
[ -s "$work/layout-display" ] || fail "the Xvfb with the Hebrew layout did not start"
main_display=$DISPLAY
export DISPLAY=":$(head -1 "$work/layout-display")"
"$xkey" group 2 || fail "the keyboard did not take the Hebrew group"
# The keys that type these in the Hebrew group, Ctrl held for ctrl+; xkey
# fails when no key types one of them there.
hebrew_keys() { "$xkey" "$@" >>"$work/reader.log" || fail "no key types one of: $*"; sleep 0.1; }
window_closed() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0; sleep 0.1; done
  return 1
}
fresh_settings hebrew
start_reader
hebrew_keys Right ctrl+hebrew_gimel
[ -n "$(find_window 'Choose Section')" ] || fail "Ctrl with the key of gimel opened no chooser"
sleep 0.3  # its first frame
hebrew_keys Escape
window_closed 'Choose Section' || fail "Escape left the chooser open under the Hebrew layout"
hebrew_keys ctrl+hebrew_kaph
[ -n "$(find_window 'Choose Font')" ] || fail "Ctrl with the key of kaph opened no \"Choose Font\""
hebrew_keys Escape
window_closed 'Choose Font' || fail "Escape left \"Choose Font\" open under the Hebrew layout"
hebrew_keys ctrl+slash
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader_pid" 2>/dev/null && fail "Ctrl with the key of \"/\" left the reader running"
wait_reader 0
[ "$(value Lesson)" = "dword:00000003" ] || fail "Lesson is $(value Lesson) under the Hebrew layout, expected 3"
stop_layout_xvfb
export DISPLAY=$main_display

echo "case: the chooser"
# Size 16 gives the headings the 20 pixels the clicks below count with (no
# size chosen, the outline follows the desktop's reading height).
fresh_settings chooser '"FontSize"=dword:00000010'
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
fresh_settings bookmark '"FontSize"=dword:00000010'  # the chooser's look the clicks count with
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
# A word that stands first on page 7, in stored order in the letter code.
fresh_settings search '"SearchString"=hex:6d,62,6f,65,65,79,7b,00'
start_reader
keys F3 ctrl+q
wait_reader 0
[ "$(value Lesson)" = "dword:00000007" ] || fail "the search showed page $(value Lesson), expected 7"

echo "case: the search dialog"
fresh_settings search-dialog
start_reader
main=$(find_window Quenzil)
[ "$(colour_count "$main" ffff00)" = 0 ] || fail "page 1 shows yellow before any search"
keys alt+F3
dialog=$(other_window "$main")
[ -n "$dialog" ] || fail "no search dialog appeared"
sleep 0.3  # its first frame
read -r left top < <(keyboard_corner "$dialog")
[ -n "$top" ] || fail "no letter keyboard in the search dialog"
# The word that stands first on page 7, typed in reading order.
tap_letters "$dialog" "$left" "$top" '{yeeobm'
keys Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$dialog" || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$dialog" && fail "OK with a hit left the dialog open"
sleep 0.3
[ "$(colour_count "$main" ffff00)" -gt 100 ] || fail "no highlighted hit and banner on the page"
before=$(pixels "$main")
keys F3
changed=
for _ in $(seq 50); do [ "$(pixels "$main")" != "$before" ] && changed=1 && break; sleep 0.1; done
[ -n "$changed" ] || fail "F3 did not move to the next hit"
# A word found nowhere: "Not Found!" over the dialog, which stays open.
keys alt+F3
dialog=$(other_window "$main")
[ -n "$dialog" ] || fail "no search dialog appeared the second time"
sleep 0.3
tap_letters "$dialog" "$left" "$top" '{{{{{{'
keys Return
for _ in $(seq 50); do [ "$(xdotool search --onlyvisible --name '^Quenzil$' | wc -l)" = 3 ] && break; sleep 0.1; done
[ "$(xdotool search --onlyvisible --name '^Quenzil$' | wc -l)" = 3 ] || fail "no \"Not Found!\" box over the dialog"
keys Return
sleep 0.3
xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$dialog" || fail "the dialog closed after \"Not Found!\""
keys Escape
sleep 0.3
xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$dialog" && fail "Escape left the dialog open"
keys ctrl+q
wait_reader 0
[ "$(value SearchString)" = "hex:7b,7b,7b,7b,7b,7b,00" ] || fail "the stored pattern is $(value SearchString)"

echo "case: copying pages"
tool="$(dirname "$quenzil")/quenzil-tool"
# Text with every run of white space as one space, line breaks included.
flat() { tr -d '\r' | tr -s '[:space:]' ' ' | sed 's/^ //; s/ $//'; }
clipboard_rtf() { xclip -selection clipboard -t text/rtf -o; }
fresh_settings copy
start_reader
keys ctrl+c
sleep 0.3
page_one=$("$tool" cat 1 | flat)
[ "$(clipboard_rtf | pandoc -f rtf -t plain | flat)" = "$page_one" ] ||
  fail "the rich text of page 1 does not read as its text"
# Beside it the plain text, byte for byte the export text, for the programs
# that paste plain text.
plain_is() {
  local target
  for target in UTF8_STRING text/plain; do
    cmp -s <(xclip -selection clipboard -t "$target" -o) "$1" || fail "the $target on the clipboard is not $2"
  done
}
"$tool" cat 1 >"$work/page1.txt"
plain_is "$work/page1.txt" "the export text of page 1"
# Append page 3: one document, page 1, the row of asterisks, page 3.
keys Right ctrl+e
sleep 0.3
page_three=$("$tool" cat 3 | flat)
both=$(clipboard_rtf | pandoc -f rtf -t plain | flat)
rest=${both#"$page_one"}
middle=${rest%"$page_three"}
[ "$rest" != "$both" ] && [ "$middle" != "$rest" ] || fail "the appended document is not page 1 then page 3"
[[ "$middle" =~ ^\ [*\ ]+\ $ ]] || fail "page 1 and page 3 are joined by \"$middle\""
# The plain text: page 1 less its last line breaks, a blank line, the row, a
# blank line and page 3.
perl -0777 -pe 's/[\r\n]+\z//' "$work/page1.txt" >"$work/both.txt"
printf '\r\n\r\n*  *  *  *  *\r\n\r\n' >>"$work/both.txt"
"$tool" cat 3 >>"$work/both.txt"
plain_is "$work/both.txt" "page 1, the row of asterisks and page 3"
keys ctrl+q
wait_reader 0
# The code-page base: Unicode text, exactly the export text.
fresh_settings copy-text '"FontAsciiBase"=dword:000000e0'
start_reader
keys ctrl+c
sleep 0.3
[ "$(xclip -selection clipboard -o | od -An -tx1)" = "$("$tool" cat 1 --base 224 | od -An -tx1)" ] ||
  fail "the Unicode text of page 1 is not its export text"
keys ctrl+q
wait_reader 0

echo "case: the first start chooses the font"
first_run_settings font
start_reader
main=$(find_window Quenzil)
dialog=$(find_window 'Choose Font')
[ -n "$dialog" ] || fail "the first start opened no \"Choose Font\""
xdotool windowfocus --sync "$dialog"  # start_reader gave the main window the keyboard
sleep 0.3
# The face list has the keyboard: D picks the first face beginning with D;
# the size list comes next, where End picks 72; Enter is OK.
keys D Tab End Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Choose Font$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Choose Font$' >/dev/null && fail "Enter left \"Choose Font\" open"
sleep 0.3
large=$(pixels "$main")
# The same face at the smallest size changes the page again.
keys ctrl+f
dialog=$(find_window 'Choose Font')
[ -n "$dialog" ] || fail "Ctrl+F opened no \"Choose Font\""
sleep 0.3
keys Tab Home Return
changed=
for _ in $(seq 50); do [ "$(pixels "$main")" != "$large" ] && changed=1 && break; sleep 0.1; done
[ -n "$changed" ] || fail "a smaller size did not change the page"
keys ctrl+q
wait_reader 0
[ "$(value FontSize)" = "dword:0000000a" ] || fail "FontSize is $(value FontSize), expected 10"
case $(value FontName) in '"D'*) ;; *) fail "FontName is $(value FontName), expected a face beginning with D" ;; esac

echo "case: Escape on the bookmark question"
# Escape means "do nothing": the bookmark stays and the question comes again.
fresh_settings bookmark-escape '"Bookmarks"=hex:01,00,00,00'
start_reader
main=$(find_window Quenzil)
for round in 1 2; do
  xdotool windowfocus --sync "$main"  # without a window manager nothing gives it back after the box
  keys alt+g b
  box=$(find_window Bookmark)
  [ -n "$box" ] || fail "no bookmark question (round $round)"
  sleep 0.3
  keys Escape
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Bookmark$' >/dev/null || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Bookmark$' >/dev/null && fail "Escape left the question open"
done
keys ctrl+q
wait_reader 0
[ "$(value Bookmarks)" = "hex:01,00,00,00" ] || fail "Escape took the bookmark away: $(value Bookmarks)"

# A signal while a message box or a dialog is open over the window: the
# reader ends with 0 and its settings saved. The case, the keys that open
# it, its title, and the further settings.
signal_over() {
  local name=$1 opener=$2 title=$3 main id
  shift 3
  fresh_settings "signal-$name" "$@"
  start_reader
  main=$(find_window Quenzil)
  keys $opener
  if [ "$title" = Quenzil ]; then id=$(other_window "$main"); else id=$(find_window "$title"); fi
  [ -n "$id" ] || fail "$name: no \"$title\" opened"
  sleep 0.3
  kill -TERM "$reader_pid"
  wait_reader 0
  [ "$(value Flags)" = "dword:d1140040" ] || fail "$name: the settings were not saved"
}
echo "case: SIGTERM over a box or a dialog"
signal_over bookmark "alt+g b" Bookmark '"Bookmarks"=hex:01,00,00,00'
[ "$(value Bookmarks)" = "hex:01,00,00,00" ] || fail "the unanswered question took the bookmark away"
signal_over not-found F3 Quenzil '"SearchString"=hex:7b,7b,7b,7b,7b,7b,00'
signal_over chooser ctrl+d 'Choose Section'
signal_over search alt+F3 Quenzil
signal_over font ctrl+f 'Choose Font'
# Starts the reader for a case whose first window is a message box, and
# waits until it is connected to the X server (a socket is open) before the
# test asks the server for windows.
start_before_window() {
  rm -f "$(instance_socket)"
  "$quenzil" >>"$work/reader.log" 2>&1 &
  reader_pid=$!
  for _ in $(seq 200); do
    find /proc/"$reader_pid"/fd -lname 'socket:*' 2>/dev/null | grep -q . && break
    kill -0 "$reader_pid" 2>/dev/null || fail "the reader ended at its start"
    sleep 0.05
  done
  sleep 0.3
}
# "Resource not found" comes while the window is made, before it shows.
fresh_settings signal-resource '"Lesson"=dword:000003e7'
start_before_window
[ -n "$(find_window Error)" ] || fail "no \"Resource not found\" at the start"
sleep 0.3
kill -TERM "$reader_pid"
wait_reader 0
[ "$(value Flags)" = "dword:d1140040" ] || fail "resource: the settings were not saved"

echo "case: memory running out"
# QUENZIL_REFUSE_ALLOCATION=N refuses the Nth block the program asks for;
# with a face name stored, the first is the face name's read. The message
# comes, then the program ends with 0, whatever modal loop comes after the
# stop: the first run's font dialog (the name was not read), or "Resource
# not found" and then that dialog.
for lesson in '' '"Lesson"=dword:000003e7'; do
  fresh_settings "memory-start${lesson:+-resource}" $lesson
  export QUENZIL_REFUSE_ALLOCATION=1
  start_before_window
  unset QUENZIL_REFUSE_ALLOCATION
  box=$(find_window Error)
  [ -n "$box" ] || fail "no message when memory ran out at the start"
  xdotool windowfocus --sync "$box"
  sleep 0.3
  keys Return
  wait_reader 0
  [ "$(value FontName)" = '"DejaVu Sans"' ] || fail "the stored face name is now $(value FontName)"
done
echo "all cases passed"
