# Sourced: wine_prefix_ensure WINE WINESERVER [FILE...]
# Makes the prefix $WINEPREFIX on first use, under a lock so that parallel
# runs don't race, with WINE's wineboot; fails unless its system32 and each
# FILE (relative to the prefix) exist. The setup log goes to
# PREFIX/.zozudu-prefix-init.log. With WINE_PREFIX_PROVISIONAL=1 a prefix made now
# is not marked done, so a later run that can check more tries again.
wine_prefix_ensure() {
  local wine=$1 wineserver=$2 prefix=$WINEPREFIX log file
  shift 2
  local ready=$prefix/.zozudu-prefix-ready
  [ -f "$ready" ] && return 0
  mkdir -p "$prefix" || return 1
  (
    flock 9
    [ -f "$ready" ] && exit 0
    log=$prefix/.zozudu-prefix-init.log
    "$wine" wineboot --init >"$log" 2>&1 </dev/null
    "$wineserver" -w
    for file in drive_c/windows/system32/kernel32.dll "$@"; do
      [ -f "$prefix/$file" ] || {
        echo "wine: prefix setup left no $file; see $log" >&2
        exit 1
      }
    done
    [ "${WINE_PREFIX_PROVISIONAL:-0}" = 1 ] || touch "$ready"
  ) 9>"$prefix.lock"
}
