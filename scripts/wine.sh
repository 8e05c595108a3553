# Sourced by scripts that run the Windows build under Wine: start_wine PREFIX WORK_DIR makes a
# fresh 64-bit prefix at PREFIX (about 12 s) and exports what every Wine process of the script
# needs. No .NET or HTML engine is offered for download. A missing DLL is named (err+module),
# not hidden behind exit status 53. The server stays up from the first boot to the end: it is
# started persistent before the boot, as it refuses to become so once running. Every helper
# process is up before the first program, which otherwise waits about 2.5 s on them. The boot's
# log (its complaint that a 64-bit Wine has no 32-bit rundll32 included) is WORK_DIR/wineboot.log.
# The caller stops the server (wineserver -k).
start_wine() {
  local prefix=$1 work=$2
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi  # a server left by a run cut short
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; return 1; }
  wine cmd /c exit
}
