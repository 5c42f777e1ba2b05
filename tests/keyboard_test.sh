#!/usr/bin/env bash
# The reader used by keyboard alone, in a real X server (Xvfb) under a
# window manager: xdotool sends keys only, never the pointer. One journey
# from a fresh settings folder:
#   - Alt+F3, a word typed and Enter show its first hit, F3 the next one,
#     and Ctrl+C copies the hit's page (the pane of the hit acts);
#   - Ctrl+D, then Tab or Shift+Tab walk the chooser's lines to a closed
#     chapter, Enter opens it, Tab moves to its second page, Enter shows it
#     (Ctrl+C copies that page);
#   - Tab makes the commentary the acting pane: Page Down scrolls it, Ctrl+C
#     copies it;
#   - F10 opens the bar's first popup, O its "F&ont", Tab reaches the letter
#     bases, Up and Space choose "224", Enter is OK;
#   - Ctrl+Q ends the reader, which has saved the page chosen, the letter
#     base and the commentary's scrolled position.
# The word is one with exactly two hits, both in pages of main text after
# page 1, found with quenzil-tool grep; the chooser's lines are worked out
# from the index (quenzil-tool dump 31767).
#   keyboard_test.sh QUENZIL
set -euo pipefail
quenzil=$1
tool="$(dirname "$quenzil")/quenzil-tool"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
reader_pid=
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
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT

# --- The volume: the word and the chooser's lines ----------------------------------------

# A word of four letters or more, letters only, with exactly two hits, in
# two different pages of main text (odd articles) after page 1: from page 1
# the search meets them in ascending order.
word=
for article in $(seq 101 2 141); do
  for candidate in $("$tool" cat "$article" | tr -s ' \r\n' '\n' | LC_ALL=C.UTF-8 grep -xE '[אבגדהוזחטיךכלםמןנסעףפץצקרשת]{4,}' | sort -u | head -40); do
    hits=$("$tool" grep "$candidate" | cut -f1)
    [ "$(echo "$hits" | wc -l)" = 2 ] || continue
    first=$(echo "$hits" | head -1)
    second=$(echo "$hits" | tail -1)
    if [ $((first % 2)) = 1 ] && [ $((second % 2)) = 1 ] && [ "$first" -gt 2 ] && [ "$first" -lt "$second" ]; then
      word=$candidate
      break 2
    fi
  done
done
[ -n "$word" ] || fail "no word of the volume has two hits in two pages of main text"
echo "the word: $word, on pages $first and $second"

# The index's records as "id<TAB>text", ids in decimal.
"$tool" dump 31767 | while read -r _ id _ _ text; do printf '%d\t%s\n' "0x$id" "$text"; done >"$work/index"
# The chooser's lines when it opens on page $1: every chapter, closed, and
# under the one that holds the page, the page's entry and the record after
# it. Prints "id<TAB>text" for each.
visible_lines() {
  awk -F'\t' -v page="$1" '{ id[NR] = $1; text[NR] = $2; if ($1 == 16384 + page && !at) at = NR }
    END { for (i = 1; i <= NR; i++) if (id[i] >= 32768 || at && (i == at || i == at + 1)) print id[i] "\t" text[i] }' "$work/index"
}
# The line a page's entry stands on among those lines (counted from 1).
line_of() { visible_lines "$1" | awk -F'\t' -v id="$2" '$1 == id { print NR; exit }'; }

# --- Keys ----------------------------------------------------------------------------------

keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.15; done; }
repeat() { local n=$1 k=$2; for _ in $(seq "$n"); do keys "$k"; done; }
window_gone() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
# A window titled like the reader that is not the main window (a dialog).
dialog_over() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name '^Quenzil$' 2>/dev/null); do
      [ "$id" != "$main" ] && { echo "$id"; return; }
    done
    sleep 0.1
  done
}
# The clipboard holds exactly the export text of that article, as UTF-8
# text and as plain text.
clipboard_is() {
  "$tool" cat "$1" >"$work/expected.txt"
  local target
  for target in UTF8_STRING text/plain; do
    for _ in $(seq 30); do
      xclip -o -selection clipboard -t "$target" >"$work/clip.txt" 2>/dev/null && cmp -s "$work/clip.txt" "$work/expected.txt" && break
      sleep 0.1
    done
    cmp -s "$work/clip.txt" "$work/expected.txt" || fail "$2: the clipboard's $target is not article $1's text"
  done
}

# --- The journey ---------------------------------------------------------------------------

start_x_server
start_window_manager
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
settings_with_a_face
"$quenzil" >"$work/reader.log" 2>&1 &
reader_pid=$!
main=$(find_window Quenzil)
[ -n "$main" ] || fail "no reader window appeared"
active_is "$main" || fail "the reader's window does not have the keyboard"
sleep 0.3

echo "step: the search and the next hit"
keys alt+F3
search=$(dialog_over)
[ -n "$search" ] || fail "Alt+F3 opened no search dialog"
active_is "$search" || fail "the search dialog does not have the keyboard"
xdotool type --delay 100 "$word"
sleep 0.2
keys Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$search" || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Quenzil$' | grep -qx "$search" && fail "Enter with \"$word\" typed left the search dialog open"
active_is "$main" || fail "the main window did not get the keyboard back after the search"
keys ctrl+c
clipboard_is "$first" "the first hit of \"$word\""
keys F3
keys ctrl+c
clipboard_is "$second" "F3 after the first hit of \"$word\""

echo "step: the chooser"
keys ctrl+d
chooser=$(find_window 'Choose Section')
[ -n "$chooser" ] || fail "Ctrl+D opened no chooser"
active_is "$chooser" || fail "the chooser does not have the keyboard"
sleep 0.3
# The cursor starts on the current page's entry; the first chapter that
# does not hold that page is closed. Walk to it, open it, walk to its
# second page and choose that.
cursor=$(line_of "$second" $((16384 + second)))
# A chapter with none of its pages shown: its heading is followed by another
# heading, or ends the lines.
target_line=$(visible_lines "$second" | awk -F'\t' '{ ids[NR] = $1 }
  END { for (i = 1; i <= NR; i++) if (ids[i] >= 32768 && (i == NR || ids[i + 1] >= 32768)) { print i; exit } }')
[ -n "$cursor" ] && [ -n "$target_line" ] || fail "the index has no page $second or no closed chapter"
if [ "$target_line" -gt "$cursor" ]; then
  repeat $((target_line - cursor)) Tab
else
  repeat $((cursor - target_line)) shift+Tab
fi
keys Return
sleep 0.2
xdotool search --onlyvisible --name '^Choose Section$' >/dev/null || fail "Enter on a chapter closed the chooser"
repeat 2 Tab
keys Return
window_gone 'Choose Section' || fail "Enter on a page left the chooser open"
# The chapter's second page: the second record after its heading.
chapter_id=$(visible_lines "$second" | sed -n "${target_line}p" | cut -f1)
chosen=$(awk -F'\t' -v id="$chapter_id" '$1 == id { found = 1; next } found && ++n == 2 { print $1 - 16384; exit }' "$work/index")
echo "the chosen page: $chosen"
active_is "$main" || fail "the main window did not get the keyboard back after the chooser"
# The text pane acts still (the hits were in pages of main text).
keys ctrl+c
clipboard_is "$chosen" "the chooser's choice (page $chosen)"

echo "step: the commentary"
keys Tab Next ctrl+c
clipboard_is $((chosen + 1)) "Ctrl+C after Tab on page $chosen"

echo "step: the letter base"
keys F10 o
font=$(find_window 'Choose Font')
[ -n "$font" ] || fail "F10 and O opened no \"Choose Font\""
active_is "$font" || fail "\"Choose Font\" does not have the keyboard"
sleep 0.3
# The face list has the keyboard; after the size list and the preview come
# the letter bases, "5D0" chosen: Up moves to "224", Space chooses it.
keys Tab Tab Tab Up space Return
window_gone 'Choose Font' || fail "Enter left \"Choose Font\" open"

echo "step: Ctrl+Q"
active_is "$main" || fail "the main window did not get the keyboard back after \"Choose Font\""
keys ctrl+q
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader_pid" 2>/dev/null && fail "Ctrl+Q left the reader running"
status=0
wait "$reader_pid" || status=$?
reader_pid=
[ "$status" = 0 ] || fail "the reader ended with $status"

lesson=$(printf 'dword:%08x' "$chosen")
[ "$(value Lesson)" = "$lesson" ] || fail "Lesson is $(value Lesson), expected $lesson (page $chosen)"
[ "$(value FontAsciiBase)" = "dword:000000e0" ] || fail "FontAsciiBase is $(value FontAsciiBase), expected 224 (dword:000000e0)"
position=$(value BottomSectionLastPosition)
[ -n "$position" ] && [ "$position" != "dword:00000000" ] ||
  fail "BottomSectionLastPosition is '$position': Page Down after Tab did not scroll the commentary"
[ "$(value LastPosition)" = "dword:00000000" ] || fail "LastPosition is $(value LastPosition): Page Down scrolled the text, not the commentary"
echo "the keyboard alone reached every step"
