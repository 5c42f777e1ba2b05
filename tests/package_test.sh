#!/usr/bin/env bash
# Builds the Debian package with CPack into an empty folder and checks it as
# apt and dpkg see it: its name, version and architecture; its control
# fields, with Depends naming the Qt libraries, Qt's platform plugins and a
# font with Hebrew letters; every file of the install under /usr and nothing
# elsewhere; and the programs, unpacked from it, running.
#   package_test.sh BUILD_DIR
set -uo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
version=$("$build/quenzil" --version | sed -n 's/^Quenzil Version //p')
arch=$(dpkg --print-architecture)
deb="$out/quenzil_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"), only: $(ls "$out")"; exit 1; }

# --- The control fields ------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
# Each row: a field and its exact value.
rows=("Package|quenzil" "Version|$version" "Architecture|$arch" "Section|text" "Priority|optional"
      "Homepage|https://www.brantholm.example/")
for row in "${rows[@]}"; do
  name=${row%%|*} want=${row#*|}
  [ "$(field "$name")" = "$want" ] || fail "$name is '$(field "$name")', not '$want'"
done
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not a name and an address: $(field Maintainer)"
description=$(field Description)
[ "$(printf '%s\n' "$description" | grep -c .)" -ge 3 ] || fail "the description has no long part: $description"
# The Depends, one alternative list a line, versions left out.
depends=$(field Depends | tr ',' '\n' | sed 's/([^)]*)//g; s/ //g')
# Each row: an alternative list Depends must hold (each package a run-time need).
for need in libqt6core6 libqt6gui6 libqt6widgets6 libfontconfig1 'libstdc++6' libc6 qt6-qpa-plugins \
            'culmus|fonts-dejavu-core'; do
  grep -qxF "$need" <<<"$depends" || fail "Depends does not have $need: $(field Depends)"
done
[ -n "$(dpkg-deb --info "$deb" | grep -E '^ *Installed-Size: [0-9]+$')" ] || fail "no Installed-Size"

# --- The files ---------------------------------------------------------------------
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
outside=$(printf '%s\n' "$contents" | grep -v '^\./usr/' | grep -vx '\./')
[ -z "$outside" ] || fail "files outside /usr: $outside"
expected=(usr/bin/quenzil usr/bin/quenzil-tool usr/share/applications/quenzil.desktop
          usr/share/metainfo/example.brantholm.Quenzil.metainfo.xml
          usr/share/man/man1/quenzil.1.gz usr/share/man/man1/quenzil-tool.1.gz
          usr/share/icons/hicolor/scalable/apps/quenzil.svg)
for size in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quenzil.png"); done
for path in "${expected[@]}"; do
  grep -qxF "./$path" <<<"$contents" || fail "the package does not hold /$path"
done
# The programs are executable by everyone, the rest readable by everyone.
modes=$(dpkg-deb --contents "$deb" | awk '$NF ~ /^\.\/usr\/bin\/./ {print $1}' | sort -u)
[ "$modes" = "-rwxr-xr-x" ] || fail "the programs' modes are $modes"

# --- The programs, unpacked --------------------------------------------------------
dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x"
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$out/root/usr/bin/quenzil" --version) || fail "the packaged quenzil --version fails"
[ "$shown" = "Quenzil Version $version" ] || fail "the packaged quenzil says: $shown"
listing=$(env -u DISPLAY -u WAYLAND_DISPLAY "$out/root/usr/bin/quenzil-tool" list) || fail "the packaged quenzil-tool list fails"
[ "$(printf '%s\n' "$listing" | grep -c .)" -eq 414 ] || fail "the packaged quenzil-tool lists $(printf '%s\n' "$listing" | grep -c .) articles"
[ "$(printf '%s\n' "$listing" | head -1 | cut -f1)" = 1 ] || fail "the packaged quenzil-tool does not start at article 1"

[ "$failures" -eq 0 ] || exit 1
echo "packaged and found"
