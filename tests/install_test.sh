#!/usr/bin/env bash
# Installs the build into an empty prefix, as `cmake --install` does for a
# user, and checks what desktops, software centres and man find there: both
# programs; the desktop entry starting the reader, valid, with its keywords,
# Hebrew name and comment and its start-up keys; the icon it names at every
# size of the hicolor theme, each a PNG of its size, and as SVG; the
# metainfo, valid and naming the entry; the manual pages, rendering without
# a warning and saying what the programs' --help says.
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for program in quenzil quenzil-tool; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
listing=$("$prefix/bin/quenzil-tool" list) || fail "the installed companion fails"
[ "$(printf '%s\n' "$listing" | head -1 | cut -f1)" = 1 ] || fail "the installed companion does not list the articles"
version=$("$prefix/bin/quenzil" --version | sed -n 's/^Quenzil Version //p')
[ -n "$version" ] || fail "the installed reader prints no version"

# --- The desktop entry ---------------------------------------------------------
entry="$prefix/share/applications/quenzil.desktop"
[ -f "$entry" ] || { fail "no desktop entry"; exit 1; }
# Debian 12's validator knows the entry format up to 1.4 and takes
# SingleMainWindow, a key of 1.5, for an unknown one: that one message is
# expected, any other fails.
messages=$(desktop-file-validate "$entry" 2>&1 | grep -v 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"')
[ -z "$messages" ] || fail "desktop-file-validate: $messages"
# Each row: a line the entry must hold exactly.
for line in 'Exec=quenzil' 'Type=Application' 'Terminal=false' 'StartupNotify=true' 'SingleMainWindow=true' \
            'StartupWMClass=quenzil'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry has no line $line"
done
# Each row: a key that must be there with a value.
for key in 'Keywords' 'Name\[he\]' 'Comment\[he\]'; do
  grep -qE "^$key=.+" "$entry" || fail "the desktop entry has no $key"
done
# The Hebrew name and comment are in Hebrew letters.
for key in 'Name' 'Comment'; do
  value=$(sed -n "s/^$key\[he\]=//p" "$entry")
  grep -qP '[\x{05D0}-\x{05EA}]' <<<"$value" || fail "$key[he] has no Hebrew letters: $value"
done

# --- The icon at every size, and scalable ------------------------------------------
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || { fail "no $size pixel icon $icon.png where the desktop entry looks for it"; continue; }
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the $size pixel icon is not a PNG"
  # The header chunk: width and height, big-endian, at bytes 16 to 23.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width x $height" = "$size x $size" ] || fail "the $size pixel icon is $width x $height"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
if [ -f "$svg" ]; then
  if xmllint --noout "$svg" 2>/dev/null; then
    [ "$(xmllint --xpath 'local-name(/*)' "$svg")" = svg ] || fail "the SVG icon's root is not svg"
  else
    fail "the SVG icon is not well-formed XML"
  fi
else
  fail "no scalable icon $icon.svg"
fi

# --- The metainfo ---------------------------------------------------------------
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)
if [ "$(printf '%s\n' "$metainfo" | grep -c .)" -ne 1 ]; then
  fail "not one metainfo file: $metainfo"
else
  appstreamcli validate --no-net "$metainfo" >"$prefix/validate.log" 2>&1 || fail "appstreamcli validate: $(cat "$prefix/validate.log")"
  id=$(xmllint --xpath 'string(/component/id)' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the metainfo file is not named by its id $id"
  [ "$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")" = quenzil.desktop ] ||
    fail "the metainfo does not launch quenzil.desktop"
  [ "$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")" = "$version" ] ||
    fail "the metainfo's release is not the program's version $version"
fi

# --- The manual pages --------------------------------------------------------------
# Rendered as man shows them, and as plain text in one long line per
# paragraph, unhyphenated, to compare with the programs' own texts.
flat() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
rendered() { zcat -f "$1" | groff -man -Tascii -P-cbou -rLL=2000n -rHY=0 2>/dev/null | flat; }
for program in quenzil quenzil-tool; do
  page="$prefix/share/man/man1/$program.1.gz"
  [ -f "$page" ] || { fail "no manual page $program.1.gz"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $program: $warnings"
  warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff $program: $warnings"
  text=$(rendered "$page")
  [[ "$text" == *"$program"*"$version"* ]] || fail "the $program page does not carry the version $version"
  # Every option of the program's own (its usage's options, the lines that
  # describe one) is in the page's OPTIONS; a verb's options are in its usage.
  options=$(zcat "$page" | groff -man -Tascii -P-cbou -rLL=2000n -rHY=0 2>/dev/null |
            awk '/^[A-Z]/ { inside = ($0 == "OPTIONS") } inside' | flat)
  help=$("$prefix/bin/$program" --help)
  own=$(printf '%s\n' "$help" | grep -E "^ *(-|usage: $program \[-|$program -)")
  [ -n "$own" ] || fail "no options found in $program --help"
  for option in $(printf '%s\n' "$own" | grep -oE '(^|[ |\[])--?[a-z][a-z-]*' | tr -d ' |[' | sort -u); do
    [[ " $options " == *[\ ,]"$option"[\ ,]* ]] || fail "the $program page's OPTIONS do not name the option $option"
  done
done
text=$(rendered "$prefix/share/man/man1/quenzil.1.gz")
for words in '$XDG_CONFIG_HOME/Brantholm/registry.reg' '~/.config/Brantholm/registry.reg' \
             'Any other command line is ignored'; do
  [[ "$text" == *"$words"* ]] || fail "the quenzil page does not say: $words"
done
# Every verb of the companion's usage is in its page with the verb's own
# usage line and help text (but its exit status, given once for all).
text=$(rendered "$prefix/share/man/man1/quenzil-tool.1.gz")
verbs=$("$prefix/bin/quenzil-tool" --help | sed -n '1,/^ *(/p' | grep -oE '(usage: quenzil-tool|\|) [a-z]+' | awk '{print $NF}')
[ "$(printf '%s\n' "$verbs" | grep -c .)" -ge 8 ] || fail "the companion's usage names too few verbs: $verbs"
for verb in $verbs; do
  verb_help=$("$prefix/bin/quenzil-tool" "$verb" --help)
  usage=$(printf '%s\n' "$verb_help" | sed -n '/^usage:/,/^[^ u]/p' | grep -E '^(usage:| )' | flat | sed 's/^usage: quenzil-tool //')
  [[ "$text" == *"$usage"* ]] || fail "the quenzil-tool page does not have the usage: $usage"
  body=$(printf '%s\n' "$verb_help" | sed '/^usage:/,/^[^ u]/{/^usage:/d;/^ /d}' | grep -v '^Exit status:' | flat)
  [[ "$text" == *"$body"* ]] || fail "the quenzil-tool page does not say what '$verb --help' says: $body"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed and found"
