# What the end-to-end scripts that run the real reader in a desktop session
# of their own share: an X server (Xvfb) and a window manager (openbox), a
# settings folder naming a face, windows found by title, and the reader's
# end on SIGTERM. Sourced, not run. The script sets `work` (its temporary
# folder), `reader_pid` (the reader it started) and defines `fail MESSAGE`
# first, and calls `stop_session` when it cleans up.
# shellcheck shell=bash

xvfb_pid=
wm_pid=

# An X server of our own, 1280 by 1024: Xvfb picks a free display and
# writes its number once it takes clients. Exports DISPLAY.
start_x_server() {
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null || fail "Xvfb does not answer"
}

# The window manager, once it has announced itself on the root window;
# started again when it could not open the display (Xvfb may refuse a client
# while it starts up).
start_window_manager() {
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  for _ in 1 2 3; do
    HOME="$work" openbox --sm-disable >>"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      wm_ready && break
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    wm_ready && return 0
    sleep 0.5
  done
  fail "openbox did not start"
}

stop_session() {
  [ -n "$wm_pid" ] && kill -KILL "$wm_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true  # gone before the next run looks for a free display
  fi
}

# A settings folder of its own, $work/config, whose file names a face (else
# the first start opens "Choose Font"). Exports XDG_CONFIG_HOME.
settings_with_a_face() {
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/Brantholm"
  printf '%s\n' 'Windows Registry Editor Version 5.00' '' '[HKEY_CURRENT_USER\Software\Brantholm\Quenzil]' \
    '"FontName"="DejaVu Sans"' >"$XDG_CONFIG_HOME/Brantholm/registry.reg"
}
registry() { echo "$XDG_CONFIG_HOME/Brantholm/registry.reg"; }
value() { grep -a "^\"$1\"=" "$(registry)" | head -1 | cut -d= -f2- | tr -d '\r'; }

# The id of a visible window of that title, waiting up to ten seconds;
# empty when none.
find_window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
# Waits up to five seconds for the active window to be that one.
active_is() {
  for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# SIGTERM to the reader: it must end within ten seconds, with 0.
end_reader_by_sigterm() {
  local status=0
  kill -TERM "$reader_pid"
  for _ in $(seq 200); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$reader_pid" 2>/dev/null && fail "the reader did not end on SIGTERM"
  wait "$reader_pid" || status=$?
  reader_pid=
  [ "$status" = 0 ] || fail "the reader ended with $status on SIGTERM"
}
