#!/usr/bin/env bash
# Installs the build into an empty prefix, as `cmake --install` does for a
# user: both programs, the desktop entry starting the reader, and the icon it
# names, a PNG.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in quenzil quenzil-tool; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
entry="$prefix/share/applications/quenzil.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Exec=quenzil' "$entry" || fail "the desktop entry does not start quenzil"
icon=$(sed -n 's/^Icon=//p' "$entry")
png="$prefix/share/icons/hicolor/64x64/apps/$icon.png"
[ -f "$png" ] || fail "no icon $icon.png where the desktop entry looks for it"
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
listing=$("$prefix/bin/quenzil-tool" list) || fail "the installed companion fails"
[ "$(printf '%s\n' "$listing" | head -1 | cut -f1)" = 1 ] || fail "the installed companion does not list the articles"
echo "installed and found"
