# Sourced by scripts that need a private X server: start_xvfb WORK_DIR starts Xvfb on a free
# display (the server itself picks one and writes its number once it accepts clients), sets
# xvfb_pid and exports DISPLAY. The caller stops the server; the log is WORK_DIR/xvfb.log.
start_xvfb() {
  local work=$1 display_fd
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -noreset -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>"$work/xvfb.log" &
  xvfb_pid=$!
  exec {display_fd}>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; return 1; }
    sleep 0.05
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}
