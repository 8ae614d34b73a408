#!/usr/bin/env bash
# test-wide.sh: the runtimes beyond the test command's, on demand: the Wine
# tier for the 32- and 64-bit DLLs under Debian 13's Wine 10 and Debian 11's
# Wine 5, and the JVM tiers (static, instance, loader) on Debian 13's JDK 21.
# Each runs in a Debian root of its own below /var/cache
# (scripts/runtimes/root.sh; about 10 minutes and 4 GB the first time, reused
# afterwards), from the DLLs and host library already built (scripts/build.sh
# host win32 win64). Prints one line per runtime with its result and time.
# Root needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runtimes=$root/scripts/runtimes
"$root/scripts/install-deps.sh" >/dev/null
for built in build/host/libzozudu.so build/win32/zozudu_wine_tests.exe build/win64/zozudu_wine_tests.exe; do
  [ -f "$built" ] || { echo "test-wide.sh: $built missing: scripts/build.sh host win32 win64" >&2; exit 1; }
done

# The Wine parts built on the host, where gcc is (the roots have none): the
# 32-bit probe, and the qemu fixes where qemu runs 32-bit programs.
export ZOZUDU_WINE_SHIM_DIR=$root/build/wine-shims
(
  . scripts/wine/i386.sh
  . scripts/wine/qemu-fixes.sh
  i386_probe >/dev/null
  qemu_fixes_preload >/dev/null
)

lines=()
failed=0
runtime() {  # NAME COMMAND...
  local name=$1 began=$SECONDS status=0 result
  shift
  echo
  echo "== $name"
  "$@" || status=$?
  if [ $status -eq 0 ]; then result=passed; else result=FAILED failed=$((failed + 1)); fi
  lines+=("$(printf '%-6s %4d s  %s' "$result" $((SECONDS - began)) "$name")")
  echo "-- $name: $result in $((SECONDS - began)) s"
}

# A Wine of another Debian release, with its 32-bit half and Xvfb.
wine_root() {  # NAME SUITE
  "$runtimes/root.sh" "$1" "$2" "" "wine,wine64,wine32:i386,xvfb,xauth"
}
wine_tier() {  # ROOT_NAME SUITE BITS
  local system tests=$root/build/wide-$1/win$3
  system=$(wine_root "$1" "$2") || return 1
  # The test programs in a folder of this run's own, for its log and shortcuts.
  rm -rf "$tests"
  mkdir -p "$tests"
  cp "build/win$3/zozudu.dll" "build/win$3/zozudu_wine_tests.exe" "build/win$3/zozudu_cwd_helper.exe" "$tests/"
  "$runtimes/in-root.sh" "$system" --bind "$root" -- /usr/lib/wine/wine64 --version || true
  # A prefix of this Wine's own: another Wine's would be upgraded or misread.
  ZOZUDU_TEST_WINEPREFIX=$root/build/wineprefix-tests-$1 ZOZUDU_WINE_TEST_DIR=$tests \
    "$runtimes/in-root.sh" "$system" --bind "$root" --own-network -- /bin/bash "$root/tests/wine/run.sh" "$3"
}
jvm_tier() {  # JDK FORM
  tests/jvm/run-on.sh "$1" build/host "$2"
}

for bits in 32 64; do
  runtime "Wine 10 (Debian 13), $bits-bit DLL" wine_tier trixie-wine trixie "$bits"
done
for bits in 32 64; do
  runtime "Wine 5 (Debian 11), $bits-bit DLL" wine_tier bullseye-wine bullseye "$bits"
done
for form in static instance loader; do
  runtime "JDK 21 (Debian 13), JVM $form form" jvm_tier 21 "$form"
done

echo
echo "== every runtime"
printf '%s\n' "${lines[@]}"
[ "$failed" -eq 0 ]
