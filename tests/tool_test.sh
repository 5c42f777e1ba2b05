#!/usr/bin/env bash
# The command-line companion, run as a user runs it: its output and its exit
# status for good and bad use. The export's text is checked against the
# volume's source text, the file the volume was packed from.
#   tool_test.sh QUENZIL_TOOL VOLUME_SOURCE
set -u
tool=$1
source=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS COMMAND...: the command exits with STATUS.
expect() {
  local want=$1; shift
  "$@" >/dev/null 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || fail "$* exited $got, expected $want"
}

list=$("$tool" list) || fail "list exited $?"
[ "$(printf '%s\n' "$list" | wc -l)" -eq 414 ] || fail "list gives $(printf '%s\n' "$list" | wc -l) lines"
printf '%s\n' "$list" | awk -F'\t' -v OFS='\t' '$1 != NR { bad = 1 } END { exit bad }' || fail "list numbers are not 1 to 414"
# Every title is Hebrew letters (and the punctuation of a page number), in reading order.
if printf '%s\n' "$list" | cut -f2 | LC_ALL=C.UTF-8 grep -qvP "^[\x{05D0}-\x{05EA}' ]+$"; then
  fail "a title is not Hebrew text"
fi
case "$(printf '%s\n' "$list" | head -1 | cut -f2)" in
  "הגוף דף א'") ;;
  *) echo "note: the first title is not the sample volume's; a volume of your own?" ;;
esac

# unpack gives exactly U bytes, the container's unpacked length; resource the container as stored.
for n in 1 2 207 414 31767; do
  resource=$("$tool" resource "$n" | od -An -v -tu1 | tr -s ' \n' ' ')
  read -r -a bytes <<<"$resource"
  packed=$((bytes[6] * 256 + bytes[7]))
  unpacked=$((bytes[8] * 256 + bytes[9]))
  [ "${#bytes[@]}" -eq $((packed + 14)) ] || fail "resource $n is ${#bytes[@]} bytes, its stream $packed"
  size=$("$tool" unpack "$n" | wc -c)
  [ "$size" -eq "$unpacked" ] || fail "unpack $n gives $size bytes, expected $unpacked"
done

# dump: one line per record, the first the title, offsets in hex.
first=$("$tool" dump 1 | head -1)
case "$first" in "0000 dc 00 "*) ;; *) fail "dump 1 starts with '$first'" ;; esac
[ "$("$tool" dump 31767 | wc -l)" -ge 1 ] || fail "dump of the index is empty"

# render: a PNG of the pane's size, without a display; the same options twice
# give the same image, and other options another.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
env -u DISPLAY -u QT_QPA_PLATFORM "$tool" render 1 -o "$out/a.png" 2>/dev/null || fail "render 1 exited $?"
[ "$(head -c 8 "$out/a.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "render 1 wrote no PNG"
# The PNG header: width and height, 32 bits big-endian each, at byte 16.
[ "$(od -An -tu1 -j16 -N8 "$out/a.png" | tr -s ' ' | sed 's/^ //')" = "0 0 0 240 0 0 1 64" ] || fail "render 1 is not 240 by 320"
"$tool" render 1 -o "$out/b.png" 2>/dev/null
cmp -s "$out/a.png" "$out/b.png" || fail "render is not repeatable"
"$tool" render 1 -o "$out/c.png" --width 300 --height 200 --face "Frank Ruehl CLM" --size -14 --base 224 \
  --reverse --top 3 --highlight 40:80 2>/dev/null || fail "render with every option exited $?"
[ "$(od -An -tu1 -j16 -N8 "$out/c.png" | tr -s ' ' | sed 's/^ //')" = "0 0 1 44 0 0 0 200" ] || fail "render --width 300 --height 200"
expect 2 "$tool" render 1
expect 2 "$tool" render -o "$out/d.png"
expect 2 "$tool" render 1 -o "$out/d.png" --base 100
expect 2 "$tool" render 1 -o "$out/d.png" --width 0
expect 2 "$tool" render 1 -o "$out/d.png" --highlight 5
expect 2 "$tool" render 1 -o "$out/d.png" --colour red
expect 1 "$tool" render 415 -o "$out/d.png"
expect 1 "$tool" render 1 -o "$out/no/such/folder/d.png"

# grep: one line per hit, article<TAB>end<TAB>length<TAB>text, the text as it is read.
# A pattern as it is read and the same in stored order find the same hits.
hits=$("$tool" grep 'של') || fail "grep of a common word exited $?"
[ -n "$hits" ] || fail "grep of a common word found nothing"
printf '%s\n' "$hits" | awk -F'\t' '
  NF != 4 || $1 !~ /^[0-9]+$/ || $1 < 1 || $1 > 414 || $1 < last || $2 !~ /^[0-9]+$/ || $3 != 2 { bad = 1 }
  { last = $1 } END { exit bad }' || fail "grep lines are not article, end, length 2, text"
[ "$(printf '%s\n' "$hits" | cut -f4 | sort -u)" = 'של' ] || fail "grep's text column is not the word"
[ "$("$tool" grep --stored 'לש')" = "$hits" ] || fail "grep --stored of the stored order finds other hits"
# Brackets are mirrored with the reversal, on the way in and out: a bracketed
# word that dump shows in article 1 is found there and shown the same.
if "$tool" dump 1 | grep -qF '[אבת]'; then
  bracketed=$("$tool" grep '[אבת]') || fail "grep of a bracketed word exited $?"
  [ "$(printf '%s\n' "$bracketed" | cut -f4 | sort -u)" = '[אבת]' ] || fail "grep of '[אבת]' shows '$bracketed'"
  [ "$(printf '%s\n' "$bracketed" | head -1 | cut -f1)" = 1 ] || fail "grep of '[אבת]' misses article 1"
fi
# A wildcard takes one character, whichever it is.
wild=$("$tool" grep 'ש?ל') || fail "grep 'ש?ל' exited $?"
printf '%s\n' "$wild" | cut -f4 | LC_ALL=C.UTF-8 grep -qvP '^ש.ל$' && fail "grep 'ש?ל' shows a text of another shape"
expect 1 "$tool" grep 'קקקקק'
[ -z "$("$tool" grep 'קקקקק')" ] || fail "grep of a missing word printed lines"
expect 2 "$tool" grep
expect 2 "$tool" grep ''
expect 2 "$tool" grep abc
expect 2 "$tool" grep 'של' --frobnicate
expect 2 "$tool" grep 'של' 'לש'
# 33 characters is the longest pattern: it is searched for (and not found); 34 are refused.
expect 1 "$tool" grep "$(printf 'א%.0s' $(seq 33))" --stored
expect 2 "$tool" grep "$(printf 'א%.0s' $(seq 34))"

# cat: the export text, one line per record ended by CR LF and one more after
# a record flagged blank after; the texts with the Unicode letters, reversed
# unless --reverse. The volume stores its titles, paragraphs, lemmas and notes
# reversed, so these come out in reading order, as the source has them; an
# aside is stored as it is read, so it comes out reversed, brackets mirrored.
# A lemma alone is not flagged blank after.

# The "kind<TAB>text" lines of article N in the source.
source_records() {
  awk -v want="article $1" '$0 == want { on = 1; next } /^(article [0-9]+|index)$/ { on = 0 } on && /\t/' "$source"
}
# A text reversed, each bracket turned into its mirror.
reverse_mirrored() (
  export LC_ALL=C.UTF-8
  s=$1 out=
  for ((i = ${#s} - 1; i >= 0; i--)); do
    c=${s:i:1}
    case $c in '(') c=')' ;; ')') c='(' ;; '[') c=']' ;; ']') c='[' ;; '{') c='}' ;; '}') c='{' ;; esac
    out+=$c
  done
  printf '%s' "$out"
)
# What cat N writes, made from the source; fails on a record kind it does not know.
expected_cat() {
  local kind text
  while IFS=$'\t' read -r kind text; do
    case $kind in
      title | subtitle | text | note) printf '%s\r\n\r\n' "$text" ;;
      lemma) printf '%s\r\n' "$text" ;;
      aside) printf '%s\r\n\r\n' "$(reverse_mirrored "$text")" ;;
      *) return 1 ;;
    esac
  done < <(source_records "$1")
}
# Pages and commentaries: the first and last, one with an aside, the largest
# article and the longest note.
pages="1 2 46 115 116 261 262 413 414"
[ -r "$source" ] || fail "no volume source at '$source'"
for n in $pages; do
  if ! expected_cat "$n" >"$out/expected.txt"; then
    echo "note: article $n of the source has records of its own kinds; cat $n not compared"
    continue
  fi
  [ -s "$out/expected.txt" ] || fail "article $n is not in the source"
  "$tool" cat "$n" >"$out/cat.txt" || fail "cat $n exited $?"
  cmp -s "$out/cat.txt" "$out/expected.txt" || fail "cat $n is not the text of article $n in the source"
done
"$tool" cat 1 >"$out/1.txt" || fail "cat 1 exited $?"
title=$(source_records 1 | head -1 | cut -f2)
reversed=$("$tool" cat 1 --reverse | head -1 | tr -d '\r')
[ "$reversed" != "$title" ] && [ "${#reversed}" -eq "${#title}" ] || fail "cat 1 --reverse gives '$reversed'"
# Base 97: the letter code itself, never reversed; base 224: one byte a letter in Latin-1.
latin=$("$tool" cat 1 --base 97) || fail "cat 1 --base 97 exited $?"
printf '%s' "$latin" | LC_ALL=C grep -q $'[^ -~\r]' && fail "cat 1 --base 97 is not ASCII"
[ "$("$tool" cat 1 --base 97 --reverse)" = "$latin" ] || fail "cat --base 97 is reversed by --reverse"
[ "$("$tool" cat 1 --base 224 | iconv -f UTF-8 -t ISO-8859-1 | tr '\340-\372' 'a-z{')" = "$latin" ] ||
  fail "cat 1 --base 224 is not the letter code moved to 0xE0"
expect 2 "$tool" cat
expect 2 "$tool" cat 1 --base 100
expect 2 "$tool" cat 1 --base
expect 2 "$tool" cat 1 --append-to "$out/x.rtf"
expect 2 "$tool" cat 1 2
expect 1 "$tool" cat 415

# rtf: the 180-byte header, the body, "}" CR LF; appended, the old document
# less its closing, the 52-byte separator, the new body, "}" CR LF.
header='{\rtf1\ansi\deff0{\fonttbl{\f0\fcharset177\cpg1255 David;}}{\colortbl\red0\green0\blue0;\red255\green255\blue255;\red255\green0\blue0;}\rtldoc\pard\rtlpar\qr\lang1033\f0\fs20\uc0'
separator='\qc\cf2\fs72\b*  *  *  *  *\b0\par\par\qr\fs20\cf0'
"$tool" rtf 1 >"$out/1.rtf" || fail "rtf 1 exited $?"
"$tool" rtf 2 >"$out/2.rtf" || fail "rtf 2 exited $?"
[ "$(head -c 180 "$out/1.rtf")" = "$header"$'\r' ] || fail "rtf 1 does not open with the header"
[ "$(tail -c 3 "$out/1.rtf" | od -An -tx1 | tr -d ' \n')" = 7d0d0a ] || fail "rtf 1 does not end with } CR LF"
[ "$(tr -cd '\0' <"$out/1.rtf" | wc -c)" -eq 0 ] || fail "rtf 1 holds a 0 byte"
grep -q '\\u14[89][0-9]\|\\u15[01][0-9]' "$out/1.rtf" || fail "rtf 1 has no Hebrew letter"
"$tool" rtf 2 --append-to "$out/1.rtf" >"$out/12.rtf" || fail "rtf 2 --append-to exited $?"
size1=$(wc -c <"$out/1.rtf")
size2=$(wc -c <"$out/2.rtf")
[ "$(wc -c <"$out/12.rtf")" -eq $((size1 - 3 + 52 + size2 - 180)) ] || fail "rtf 2 --append-to 1.rtf has the wrong size"
cmp -s <(head -c $((size1 - 3)) "$out/12.rtf") <(head -c $((size1 - 3)) "$out/1.rtf") ||
  fail "rtf --append-to does not keep the old document"
[ "$(tail -c +$((size1 - 2)) "$out/12.rtf" | head -c 50)" = "$separator" ] || fail "rtf --append-to lacks the separator"
cmp -s <(tail -c $((size2 - 180)) "$out/12.rtf") <(tail -c $((size2 - 180)) "$out/2.rtf") ||
  fail "rtf --append-to does not end with the new body"
"$tool" rtf 1 --append-to /dev/null | cmp -s - "$out/1.rtf" || fail "rtf --append-to an empty file is not a new document"
cmp -s <("$tool" rtf 1 --reverse) "$out/1.rtf" && fail "rtf --reverse changes nothing"
# What a word processor reads of the document is the page's text: each
# paragraph exactly, its spaces and punctuation included. (pandoc itself
# shows one space for a run of spaces, and no empty paragraphs.)
if command -v pandoc >/dev/null; then
  for n in $pages; do
    "$tool" rtf "$n" | pandoc -f rtf -t plain --wrap=none | grep -v '^$' >"$out/read.txt" || fail "pandoc of rtf $n"
    "$tool" cat "$n" | tr -d '\r' | grep -v '^$' >"$out/text.txt"
    cmp -s "$out/read.txt" "$out/text.txt" || fail "rtf $n does not read back as cat $n: $(diff "$out/read.txt" "$out/text.txt" | head -3)"
  done
else
  fail "pandoc is not installed: the rich text cannot be read back"
fi
expect 1 "$tool" rtf 1 --append-to "$out/no/such/file.rtf"
expect 2 "$tool" rtf
expect 2 "$tool" rtf 1 --append-to
expect 2 "$tool" rtf 1 --base 1488
expect 1 "$tool" rtf 0

for verb in list unpack resource dump render grep cat rtf; do
  "$tool" "$verb" --help | grep -q "usage: quenzil-tool $verb" || fail "$verb --help"
done
expect 0 "$tool" --help
expect 2 "$tool"
expect 2 "$tool" frobnicate
expect 2 "$tool" unpack
expect 2 "$tool" unpack 12x
expect 2 "$tool" list 3
expect 1 "$tool" unpack 415
expect 1 "$tool" dump 0
expect 1 "$tool" resource -5

[ "$failures" -eq 0 ] || exit 1
echo "quenzil-tool: all checks passed"
