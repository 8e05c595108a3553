# Shared by the scripts of bench/x11: stopping what they started, and the clock.
# shellcheck shell=bash

stop_pid() {  # TERM, then KILL after 1 s; never waits for a stranger
  local pid=$1 i
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    [[ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" == Z ]] && return 0
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
}
now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }
sleep_until_us() {  # absolute deadline in microseconds
  local left=$(($1 - $(now_us)))
  ((left > 0)) && sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
  return 0
}
# Stops what the caller started, last first (its pids array), and removes its folder $tmp.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
# The CPUs this process may run on, one number per line, from its affinity list ("0-3,8").
allowed_cpus() {
  local list range ranges
  list=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
  IFS=, read -ra ranges <<<"$list"
  for range in "${ranges[@]}"; do
    if [[ "$range" == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
  done
}
