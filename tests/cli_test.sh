#!/usr/bin/env bash
# Both programs answer --help and --version on their own: the text on
# standard output, exit status 0, nothing on standard error, with no display
# at all and without creating or changing a settings file. An option they do
# not know is not taken for one of these.
#   cli_test.sh QUENZIL QUENZIL_TOOL
set -u
reader=$1
tool=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A home with an empty settings folder and a configuration folder with a
# settings file: neither may gain, lose or change a file.
mkdir -p "$tmp/home/.config/Brantholm" "$tmp/config/Brantholm" "$tmp/runtime"
chmod 700 "$tmp/runtime"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"Kept"="as it is"\r\n' \
  >"$tmp/config/Brantholm/registry.reg"
touch -d '2020-01-02 03:04:05' "$tmp/config/Brantholm/registry.reg"
snapshot() { (cd "$tmp" && find . -path ./out -prune -o -printf '%p %y %s %m %T@\n' | sort && cat config/Brantholm/registry.reg); }
mkdir "$tmp/out"
before=$(snapshot)

# run CONFIG PROGRAM ARGS...: runs the program with no display, HOME in the
# temporary folder and XDG_CONFIG_HOME there too ("set") or unset ("unset");
# its output goes to $tmp/out/stdout and stderr, its status to $status.
run() {
  local config=$1; shift
  local env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME
             HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/runtime")
  [ "$config" = set ] && env+=(XDG_CONFIG_HOME="$tmp/config")
  timeout 20 "${env[@]}" "$@" >"$tmp/out/stdout" 2>"$tmp/out/stderr"
  status=$?
}

settings_set="$tmp/config/Brantholm/registry.reg"
settings_unset="$tmp/home/.config/Brantholm/registry.reg"

# Each row: the settings folder (set: XDG_CONFIG_HOME, unset: from HOME), the
# program and its one argument, then the exact first line of its output
# (or "-" for any) and the fixed strings the whole output must hold, split by ;.
cases=(
  "set;$reader;--help;usage: quenzil [--help | --version];--help;-h;--version;registry.reg;$settings_set;ignored"
  "unset;$reader;--help;-;$settings_unset"
  "set;$reader;-h;usage: quenzil [--help | --version];--version;$settings_set;ignored"
  "set;$reader;--version;Quenzil Version 1.84a"
  "unset;$reader;--version;Quenzil Version 1.84a"
  "set;$tool;--help;-;usage: quenzil-tool;list;unpack N;render N;grep PATTERN;rtf N;--help;--version"
  "set;$tool;-h;-;usage: quenzil-tool;--version"
  "set;$tool;--version;quenzil-tool Version 1.84a"
  "unset;$tool;--version;quenzil-tool Version 1.84a"
)
for row in "${cases[@]}"; do
  IFS=';' read -r -a f <<<"$row"
  config=${f[0]} program=${f[1]} option=${f[2]} first=${f[3]}
  what="$(basename "$program") $option (XDG_CONFIG_HOME $config)"
  run "$config" "$program" "$option"
  [ "$status" -eq 0 ] || fail "$what exited $status"
  [ -s "$tmp/out/stderr" ] && fail "$what wrote on standard error: $(head -c 300 "$tmp/out/stderr")"
  [ -s "$tmp/out/stdout" ] || fail "$what printed nothing"
  [ "$first" = - ] || [ "$(head -n 1 "$tmp/out/stdout")" = "$first" ] ||
    fail "$what: first line '$(head -n 1 "$tmp/out/stdout")', expected '$first'"
  # The version is one line.
  if [ "$option" = --version ] && [ "$(wc -l <"$tmp/out/stdout")" -ne 1 ]; then
    fail "$what printed $(wc -l <"$tmp/out/stdout") lines"
  fi
  for ((i = 4; i < ${#f[@]}; i++)); do
    grep -qF -- "${f[i]}" "$tmp/out/stdout" || fail "$what: '${f[i]}' is not in its output"
  done
  [ "$(snapshot)" = "$before" ] || { fail "$what created or changed a file"; before=$(snapshot); }
done

# -h and --help are the same text.
run set "$reader" -h; short=$(cat "$tmp/out/stdout")
run set "$reader" --help; [ "$short" = "$(cat "$tmp/out/stdout")" ] || fail "quenzil -h is not quenzil --help"

# A text that cannot be written is not reported as done.
for program in "$reader" "$tool"; do
  for option in --help --version; do
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp/home" "$program" "$option" \
      >/dev/full 2>/dev/null
    status=$?
    [ "$status" -ne 0 ] || fail "$(basename "$program") $option >/dev/full exited 0"
  done
done

# Words that are not the options keep the companion's old error: exit 2, the
# unknown command named on standard error, nothing on standard output.
for word in --bogus --versions version -v --Help; do
  run set "$tool" "$word"
  [ "$status" -eq 2 ] || fail "quenzil-tool $word exited $status, expected 2"
  [ -s "$tmp/out/stdout" ] && fail "quenzil-tool $word printed on standard output"
  grep -qF "quenzil-tool: unknown command '$word'; usage: quenzil-tool" "$tmp/out/stderr" ||
    fail "quenzil-tool $word: $(head -n 1 "$tmp/out/stderr")"
done
[ "$(snapshot)" = "$before" ] || fail "a settings file was created or changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all passed"
