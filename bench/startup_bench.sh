#!/usr/bin/env bash
# Start-up and memory of the reader against an empty Qt window, both started
# the same way in the same X server (Xvfb): each run starts the program with
# QUENZIL_FIRST_FRAME_EXIT=1, which makes it report its resident memory at
# its first painted frame and end there. The time is the whole run, from
# the start of the process to that frame. With SETTINGS_MB, the reader is
# also started with its settings file among that many megabytes of other
# programs' keys, and timed against the start with its own key alone.
#   bench/startup_bench.sh BUILD_DIR [RUNS] [SETTINGS_MB]
set -euo pipefail
build=$1
runs=${2:-20}
settings_mb=${3:-0}
work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

display=80
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM
# A runtime folder of our own: the single-instance socket lives there, so a
# reader the user has open does not answer these starts.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$work/config"
# Settings with a face: an ordinary start, not the first, which opens the
# font dialog.
mkdir -p "$XDG_CONFIG_HOME/Brantholm"
printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Brantholm\Quenzil]' \
  '"FontName"="DejaVu Sans"' >"$XDG_CONFIG_HOME/Brantholm/registry.reg"
export QUENZIL_FIRST_FRAME_EXIT=1

# The same settings among other programs' keys, half before the reader's key
# and half after: numbers, texts and lists of bytes, some continued over
# lines. A run of the reader writes its path in first, as every start after
# the first finds it.
if [ "$settings_mb" -gt 0 ]; then
  large="$work/large"
  mkdir -p "$large/Brantholm"
  others() {
    awk -v bytes="$1" -v from="$2" 'BEGIN {
      for (k = from; written < bytes; k++) {
        s = sprintf("[HKEY_CURRENT_USER\\Software\\Maker%d\\Application%d]\n", k % 97, k)
        for (i = 0; i < 12; i++) {
          s = s sprintf("\"Number%d\"=dword:%08x\n\"Text%d\"=\"a value of %d, \\\"quoted\\\"\"\n", i, k * i, i, k)
          s = s sprintf("\"Bytes%d\"=hex:%02x,00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n  10,11,12,13\n", i, k % 256)
        }
        s = s "\n"
        printf "%s", s
        written += length(s)
      }
    }'
  }
  half=$((settings_mb * 500000))
  {
    printf '%s\n\n' 'Windows Registry Editor Version 5.00'
    others "$half" 0
    tail -n +3 "$XDG_CONFIG_HOME/Brantholm/registry.reg"
    printf '\n'
    others "$half" 1000000
  } >"$large/Brantholm/registry.reg"
  XDG_CONFIG_HOME="$large" "$build/quenzil" >/dev/null 2>&1 || true
  if [ -e "$large/Brantholm/registry.reg.unreadable" ] || ! grep -q '^"Program Path"=' "$large/Brantholm/registry.reg"; then
    echo "the generated settings file was not read as written" >&2
    exit 1
  fi
  : >"$work/reader-large"
fi

# One run: milliseconds to the first frame, and the resident kilobytes then.
run_once() {
  local start end rss
  start=$(date +%s%N)
  rss=$("$@" | awk '/first-frame/ { print $3 }')
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $rss"
}

# Alternate the two so that whatever the machine does meanwhile falls on both.
: >"$work/reader"
: >"$work/empty"
"$build/quenzil" >/dev/null 2>&1 || true
for _ in $(seq "$runs"); do
  run_once "$build/quenzil" >>"$work/reader"
  run_once "$build/tools/quenzil-empty-window" >>"$work/empty"
  if [ "$settings_mb" -gt 0 ]; then
    XDG_CONFIG_HOME="$large" run_once "$build/quenzil" >>"$work/reader-large"
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
reader_us=$(cut -d' ' -f1 "$work/reader" | median)
empty_us=$(cut -d' ' -f1 "$work/empty" | median)
reader_kb=$(cut -d' ' -f2 "$work/reader" | median)
empty_kb=$(cut -d' ' -f2 "$work/empty" | median)
awk -v r="$reader_us" -v e="$empty_us" -v rk="$reader_kb" -v ek="$empty_kb" -v n="$runs" 'BEGIN {
  printf "runs: %d each, medians\n", n
  printf "start-up to the first frame: reader %.1f ms, empty window %.1f ms, ratio %.2f\n", r / 1000, e / 1000, r / e
  printf "resident memory at the first frame: reader %d KiB, empty window %d KiB, ratio %.2f\n", rk, ek, rk / ek
}'
if [ "$settings_mb" -gt 0 ]; then
  large_us=$(cut -d' ' -f1 "$work/reader-large" | median)
  awk -v l="$large_us" -v r="$reader_us" -v mb="$settings_mb" -v bytes="$(stat -c %s "$large/Brantholm/registry.reg")" 'BEGIN {
    printf "start-up with %d MB of other keys in the settings file (%d bytes): %.1f ms, %.2f times the small file\n", mb, bytes, l / 1000, l / r
  }'
fi
