#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, seeded with a few of the volume's
# real containers (seeds "resource"), or with its unpacked articles behind
# four bytes of layout parameters (seeds "layout": a 240-pixel pane 160 high),
# with a registry store (seeds "registry"), or with the unpacked index behind
# seven bytes of outline parameters (seeds "outline": width, height, options,
# article and a mixing byte; a wide view opening article 35, a narrow one
# where every record takes two lines, and one that runs out of memory), or
# with stored bookmarks before the unpacked index (seeds "bookmarks": the
# value's length, the value, the index), or with unpacked articles behind
# the matcher's parameters and pattern (seeds "matcher": start, pattern
# length, options, copy offset, wildcard bytes, pattern bytes; patterns cut
# from the article itself, one with an asterisk and one with a question mark,
# and a raw one searched from the middle), or with unpacked articles behind
# the export's options byte (seeds "export": the Unicode base, Reverse at base
# 224, and the presentation forms' base), or with old clipboard contents and
# an export text (seeds "append": options, the old data's length, the old
# data, the text in UTF-16; rich text appended to the companion's document of
# article 1, Unicode text appended to article 1's text at base 97), or with
# settings to start the reader from (seeds "settings": a window size, two
# bytes of actions, then values as name, type and data; an ordinary store
# with a face, a page, a share and bookmarks, one with values at their
# extremes, and one with the letter base at the top of its range and the font
# dialog opened).
# Any crash, sanitizer report or leak fails the test.
#   run_fuzz.sh FUZZER QUENZIL-TOOL SECONDS [resource|layout|registry|outline|bookmarks|matcher|export|append|settings|placement]
set -euo pipefail
fuzzer=$1
tool=$2
seconds=$3
seeds=${4:-resource}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
if [ "$seeds" = registry ]; then
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\software\Brantholm]' \
    '"MenuBarOnBottom"=dword:00000001' '' '[HKEY_CURRENT_USER\Software\Brantholm\Quenzil]' \
    '"FontName"="David CLM"' '"Lesson"=dword:00000005' '"Bookmarks"=hex:01,00,\' '  02,00' \
    '"SearchString"=hex(1):61,00,00,00' '@="x \"y\" \\"' >"$corpus/store"
elif [ "$seeds" = outline ]; then
  seed=0
  for parameters in '\xd0\x00\xa4\x18\x23\x00\x5a' '\x44\x00\x68\x19\x9d\x01\x11' '\xd0\x00\x64\x98\x03\x00\x05'; do
    seed=$((seed + 1))
    { printf "$parameters"; "$tool" unpack 31767; } >"$corpus/index-$seed"
  done
elif [ "$seeds" = matcher ]; then
  for n in 1 2 414; do
    { printf '\x00\x00\x04\x01\x28\x00\x02\x02\x02\x02\x00\x00\x00\x00'; "$tool" unpack "$n"; } >"$corpus/copied-$n"
    { printf '\x00\x00\x05\x01\x00\x01\x02\x02\x00\x02\x02\x00\x00\x00\x00\x00'; "$tool" unpack "$n"; } >"$corpus/run-$n"
    { printf '\x00\x00\x03\x01\x80\x00\x02\x01\x02\x00\x00\x00'; "$tool" unpack "$n"; } >"$corpus/any-$n"
    { printf '\x00\x08\x03\x00\x00\x00\x02\x02\x02\x6c\x20\x61'; "$tool" unpack "$n"; } >"$corpus/raw-$n"
  done
elif [ "$seeds" = bookmarks ]; then
  { printf '\x06\x23\x00\x07\x00\x00\x00'; "$tool" unpack 31767; } >"$corpus/bookmarks-35-7"
  { printf '\x03\x24\x00\x01'; "$tool" unpack 31767; } >"$corpus/bookmarks-odd"
elif [ "$seeds" = export ]; then
  for n in 1 2 414; do
    { printf '\x00'; "$tool" unpack "$n"; } >"$corpus/unicode-$n"
    { printf '\x0b'; "$tool" unpack "$n"; } >"$corpus/codepage-reversed-$n"
    { printf '\x06'; "$tool" unpack "$n"; } >"$corpus/forms-$n"
  done
elif [ "$seeds" = settings ]; then
  # 240 x 294, every action but the search, a copy and the chooser; then "FontName" (0) as a string
  # (type 1), "Lesson" (6) as the number 5, "BottomSection" (7) as 13,
  # "SurroundingGutter" (15) as 4, "SearchString" (1) as bytes (type 3) and
  # "Bookmarks" (9) as bytes.
  printf '\xf0\x00\x26\x01\xbf\x09''\x00\x01\x14D\x00a\x00v\x00i\x00d\x00 \x00C\x00L\x00M\x00\x00\x00''\x06\x00\xff\x05\x00\x00\x00''\x07\x00\x0d''\x0f\x00\xff\x04\x00\x00\x00''\x01\x02\x02ab''\x09\x02\x06\x05\x00\x07\x00\x00\x00' >"$corpus/ordinary"
  # 200 x 300, taps and the other share, the font dialog; "FontSize" (2) as 0x80000000,
  # "BottomSection" as 0x7FFFFFFF, "SurroundingGutter" as 0x80000000, an
  # empty "FontSize" of type 3, "LastPosition" (4) as 0xFFFF and "FontAsciiBase"
  # (3) as the digits "99999999999" in a string.
  printf '\xc8\x00\x2c\x01\x14\x10''\x02\x00\x05''\x07\x00\x04''\x0f\x00\x05''\x02\x02\x00''\x04\x00\x08''\x03\x01\x16''9\x009\x009\x009\x009\x009\x009\x009\x009\x009\x009\x00' >"$corpus/extremes"
  # 200 x 300, the font dialog; "FontAsciiBase" (3) as 0x7FFFFFFF, the top of its
  # range, whose letters wrap round 16 bits in the preview.
  printf '\xc8\x00\x2c\x01\x00\x10''\x03\x00\x04' >"$corpus/top-base"
elif [ "$seeds" = placement ]; then
  # The window's place as the settings file holds it, as wide characters.
  for text in '312,77,652,870,normal' ' -40 , 0 ,1,1, maximised ' '1280,0,800,600,fullscreen' '100,60,520'; do
    printf '%s' "$text" | iconv -f UTF-8 -t UTF-16LE >"$corpus/place-$(printf '%s' "$text" | md5sum | head -c 8)"
  done
elif [ "$seeds" = append ]; then
  # Two bytes, little-endian.
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
  "$tool" rtf 1 >"$corpus/document"
  "$tool" cat 1 --base 97 | iconv -f UTF-8 -t UTF-16LE >"$corpus/latin-1"
  "$tool" cat 2 --base 97 | iconv -f UTF-8 -t UTF-16LE >"$corpus/latin-2"
  "$tool" cat 2 | iconv -f UTF-8 -t UTF-16LE >"$corpus/hebrew-2"
  head -c 3000 "$corpus/document" >"$corpus/old"
  { printf '\x03'; le16 "$(wc -c <"$corpus/old")"; cat "$corpus/old"; head -c 3000 "$corpus/hebrew-2"; } >"$corpus/rich"
  { head -c 2000 "$corpus/latin-1"; printf '\x00\x00'; } >"$corpus/old"
  { printf '\x02'; le16 "$(wc -c <"$corpus/old")"; cat "$corpus/old"; head -c 3000 "$corpus/latin-2"; } >"$corpus/plain"
  rm "$corpus/document" "$corpus/latin-1" "$corpus/latin-2" "$corpus/hebrew-2" "$corpus/old"
else
  for n in 1 2 115 414 31767; do
    if [ "$seeds" = layout ]; then
      { printf '\xf0\x00\xa0\x00'; "$tool" unpack "$n"; } >"$corpus/article-$n"
    else
      "$tool" resource "$n" >"$corpus/container-$n"
    fi
  done
fi
# One input may take 30 s before it counts as a hang: the settings target
# starts the whole reader, and a page laid out in a pane a few pixels wide
# takes seconds under the sanitizers on a busy machine.
"$fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="${TMPDIR:-/tmp}/$(basename "$fuzzer")-"
