#!/usr/bin/env bash
# The Windows program and its packages under Wine, from outside, as a user meets them. Run by
# CTest in the Windows pass (scripts/test-windows.sh), which gives the Wine prefix, the X
# display with its window manager, and WINEDEBUG.
#   program.sh console EXE VERSION               help and version in the console it started from
#   program.sh bad-arguments EXE READ_BOX        each bad argument: the box's words, status 2
#   program.sh choose EXE                        --choose: the folder chooser, cancelled or used
#   program.sh imports EXE OBJDUMP               the DLLs it needs are Windows' own
#   program.sh zip ZIP VERSION                   the zip's files
#   program.sh installer SETUP EXE VERSION       a silent install, its traces, a silent uninstall
set -euo pipefail
what=$1
shift
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Windows' text ends its lines with CR LF.
nocr() { tr -d '\r'; }
# The first window whose title matches the pattern, waited for up to 20 s. Each look is a
# fresh search: a window that goes while a search reads it fails that search alone.
find_window() {
  local window
  for _ in $(seq 200); do
    window=$(xdotool search --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}
# Presses key on window until process pid has ended, for up to 10 s: a window just mapped may
# not take keys yet.
press_until_ended() {
  local window=$1 key=$2 pid=$3
  for _ in $(seq 20); do
    xdotool windowactivate --sync "$window" key "$key" 2>/dev/null || true
    for _ in $(seq 5); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  done
  return 1
}
# Waits until window is the active one and takes keys, for up to 10 s.
wait_active() {
  for _ in $(seq 100); do
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  return 1
}
# Seconds since start (date +%s.%N), to a tenth.
elapsed() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }'; }

case $what in
console)
  exe=$1 version=$2
  out=$(wine "$exe" --version 2>"${TMPDIR:-/tmp}/zooming-console-err.$$" | nocr)
  err=$(nocr <"${TMPDIR:-/tmp}/zooming-console-err.$$"); rm -f "${TMPDIR:-/tmp}/zooming-console-err.$$"
  [ "$out" = "zooming $version" ] || fail "--version printed '$out'"
  [ -z "$err" ] || fail "--version wrote to standard error: $err"
  help=$(wine "$exe" --help | nocr)
  [ "$(head -n1 <<<"$help")" = "Usage: zooming [OPTION]... [FOLDER]" ] || fail "--help printed: $help"
  # The sample is beside the program, named as Windows names it.
  sample="$(winepath -w "$(dirname "$exe")")\\sample"
  grep -qxF "The sample sequence is in $sample." <<<"$help" || fail "--help does not name $sample: $help"
  echo "--version: $out"
  echo "--help: $(wc -l <<<"$help") lines, ends: $(tail -n1 <<<"$help")"
  ;;

bad-arguments)
  exe=$1 read_box=$2
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/one" "$work/two"
  : >"$work/a-file"
  cd "$work"
  # The arguments | what the box says (the error box adds the full stop) | standard error.
  cases=(
    "--frobnicate|unrecognized option '--frobnicate' (try 'zooming --help')|zooming: unrecognized option '--frobnicate' (try 'zooming --help')"
    "one two|extra operand 'two' (try 'zooming --help')|zooming: extra operand 'two' (try 'zooming --help')"
    "no-such|no-such n'existe pas.|zooming: no-such: No such file or directory"
    "Dossier d'été|Dossier d'été n'existe pas.|zooming: Dossier d'été: No such file or directory"
    "a-file|a-file n'est ni un dossier ni une image JPEG.|zooming: a-file: Not a directory"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r args box err <<<"$c"
    if [ "$args" = "one two" ]; then argv=(one two); else argv=("$args"); fi
    start=$(date +%s.%N)
    wine "$exe" "${argv[@]}" 2>"$work/err" &
    pid=$!
    shown=$(wine "$read_box" Zooming 20 | nocr) || { kill "$pid" 2>/dev/null; fail "$args: no error box"; }
    [ "$shown" = "$box" ] || { kill "$pid"; fail "$args: the box says '$shown', not '$box'"; }
    kill -0 "$pid" 2>/dev/null || fail "$args: the program ended with its box open"
    # Enter on the box, as a user presses it.
    window=$(find_window '^Zooming$') || fail "$args: no box window"
    press_until_ended "$window" Return "$pid" || { kill "$pid"; fail "$args: Enter does not close the box"; }
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 2 ] || fail "$args: exit status $status, not 2"
    got=$(nocr <"$work/err")
    [ "$got" = "$err" ] || fail "$args: standard error '$got', not '$err'"
    printf '%-16s box "%s", status %d, %.1f s\n' "$args" "$shown" "$status" "$(elapsed "$start")"
  done
  ;;

choose)
  exe=$1
  caption="Choisir le dossier de la séquence"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  # Cancelled, it ends with status 0 and no window.
  wine "$exe" --choose &
  pid=$!
  dialog=$(find_window "^$caption\$") || fail "no folder chooser"
  press_until_ended "$dialog" Escape "$pid" || { kill "$pid"; fail "the chooser stays after Escape"; }
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "cancelled, the program ended with status $status"
  echo "cancelled: status 0"
  # It starts on the sample: its sibling named sample, that is itself, is chosen by its name
  # alone, and the viewer opens on it.
  wine "$exe" --choose &
  pid=$!
  dialog=$(find_window "^$caption\$") || fail "no folder chooser"
  wait_active "$dialog" || { kill "$pid"; fail "the chooser does not take the keyboard"; }
  xdotool type --delay 30 '..\sample'
  xdotool key Return
  window=$(find_window '^Zooming$') || { kill "$pid"; fail "no window after the choice"; }
  # Enter presses Fermer.
  press_until_ended "$window" Return "$pid" || { kill "$pid"; fail "Enter does not close the viewer"; }
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the viewer ended with status $status"
  echo "chosen from the sample: the viewer opened, Fermer ended it with status 0"
  ;;

imports)
  exe=$1 objdump=$2
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f)
  [ -n "$dlls" ] || fail "objdump lists no DLL"
  echo "$dlls"
  while read -r dll; do
    case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | ole32.dll | oleaut32.dll | comctl32.dll | shell32.dll | oleacc.dll) ;;
    *) fail "$exe needs $dll" ;;
    esac
  done <<<"$dlls"
  ;;

zip)
  zip=$1 version=$2
  top=zooming-$version-win64
  listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
  expected=$(printf '%s\n' "$top/LICENSE" "$top/README.txt" "$top/zooming.exe" "$top"/sample/{1..8}.jpg | sort)
  [ "$listed" = "$expected" ] || fail "the zip holds:"$'\n'"$listed"
  unzip -l "$zip"
  # The readme is for Notepad: every line ends with CR LF.
  lines=$(unzip -p "$zip" "$top/README.txt" | wc -l)
  crlf=$(unzip -p "$zip" "$top/README.txt" | grep -c $'\r$')
  [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "README.txt: $crlf of $lines lines end with CR LF"
  ;;

installer)
  setup=$1 exe=$2 version=$3
  c="$WINEPREFIX/drive_c"
  dir="$c/Program Files/Zooming"
  key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zooming'
  shortcut="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zooming.lnk"
  [ ! -e "$dir" ] || fail "$dir is there before the install"
  start=$(date +%s.%N)
  wine "$setup" /S || fail "the installer ended with status $?"
  echo "installed in $(elapsed "$start") s"
  for f in zooming.exe uninstall.exe LICENSE README.txt sample/{1..8}.jpg; do
    [ -f "$dir/$f" ] || fail "$f is not installed"
  done
  cmp -s "$dir/zooming.exe" "$exe" || fail "the installed zooming.exe is not the one built"
  (cd "$dir" && find . -type f | sort)
  reg=$(wine reg query "$key" /reg:64 | nocr)
  echo "$reg"
  value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$reg"; }
  [ "$(value DisplayName)" = "Zooming" ] || fail "DisplayName: $(value DisplayName)"
  [ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(value DisplayVersion)"
  [ "$(value Publisher)" = "Zooming developers" ] || fail "Publisher: $(value Publisher)"
  [ "$(value InstallLocation)" = 'C:\Program Files\Zooming' ] || fail "InstallLocation: $(value InstallLocation)"
  [ "$(value UninstallString)" = '"C:\Program Files\Zooming\uninstall.exe"' ] || fail "UninstallString"
  [ "$(value QuietUninstallString)" = '"C:\Program Files\Zooming\uninstall.exe" /S' ] || fail "QuietUninstallString"
  [ "$(value NoModify)" = 0x1 ] && [ "$(value NoRepair)" = 0x1 ] || fail "NoModify, NoRepair"
  kb=$(( $(value EstimatedSize) ))
  actual=$(du -sk --apparent-size "$dir" | cut -f1)
  [ "$kb" -gt 0 ] && [ "$kb" -le "$actual" ] || fail "EstimatedSize $kb KiB, installed $actual KiB"
  # The shortcut runs the installed program with --choose, from the sample's folder.
  [ -f "$shortcut" ] || fail "no Start-menu shortcut"
  words=$(strings -el "$shortcut")
  grep -qF -- '--choose' <<<"$words" || fail "the shortcut does not pass --choose: $words"
  grep -qiF 'C:\Program Files\Zooming\zooming.exe' <<<"$words" || fail "the shortcut does not start zooming.exe: $words"
  grep -qiF 'C:\Program Files\Zooming\sample' <<<"$words" || fail "the shortcut does not start in the sample: $words"
  # The installed program finds its sample.
  wine "C:\\Program Files\\Zooming\\zooming.exe" --help | nocr |
    grep -qxF 'The sample sequence is in C:\Program Files\Zooming\sample.' || fail "the installed program has no sample"

  # The uninstaller runs from a copy of itself, which it starts and leaves: it is done once
  # the folder has gone.
  start=$(date +%s.%N)
  wine "C:\\Program Files\\Zooming\\uninstall.exe" /S || fail "the uninstaller ended with status $?"
  for _ in $(seq 300); do [ -e "$dir" ] || break; sleep 0.1; done
  [ ! -e "$dir" ] || fail "left after the uninstall: $(find "$dir")"
  echo "uninstalled in $(elapsed "$start") s"
  [ ! -e "$shortcut" ] || fail "the shortcut is left"
  if wine reg query "$key" /reg:64 >/dev/null 2>&1; then fail "the registry entry is left"; fi
  ;;

*) fail "unknown test $what" ;;
esac
