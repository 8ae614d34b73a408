#!/usr/bin/env bash
# run.sh 32|64|arm64 [1252|932]: runs the Windows test host of build/win32, build/win64
# or build/win-arm64-tests (which holds a copy of build/win-arm64's DLL)
# against the zozudu.dll beside it, under Wine, in the ANSI code page given
# (1252 when none is; 932 in a prefix of its own, build/wineprefix-tests-932,
# and only for the x86 DLLs). A run counts as passed only
# when the host said so at its end: a process that dies midway may still
# leave Wine with exit code 0.
set -uo pipefail
bits=$1
code_page=${2:-1252}
root=$(cd "$(dirname "$0")/../.." && pwd)
case $bits in
  arm64) build=$root/build/win-arm64-tests ;;
  *) build=$root/build/win$bits ;;
esac
# Another folder holding the same programs, so that a run under another Wine
# leaves this build's log and shortcuts alone (scripts/test-wide.sh).
build=${ZOZUDU_WINE_TEST_DIR:-$build}
case $code_page in
  1252) log=wine-tests.log ;;
  932)
    [ "$bits" != arm64 ] || { echo "run.sh: the ARM64 tier runs in code page 1252 only" >&2; exit 2; }
    export ZOZUDU_WINE_LANG=ja_JP.UTF-8 ZOZUDU_TEST_WINEPREFIX=$root/build/wineprefix-tests-932
    log=wine-tests-932.log
    ;;
  *) echo "usage: $0 32|64|arm64 [1252|932]" >&2; exit 2 ;;
esac
export ZOZUDU_ANSI_CODE_PAGE=$code_page
cd "$build" || exit 1
rm -rf shortcut-links
# Under Xvfb at a known screen size, with a floppy-type and a CD-ROM drive staged.
timeout 900 "$root/tests/wine/run-wine-tests.sh" "$bits" --gtest_brief=1 >"$log" 2>&1 </dev/null
status=$?
cat "$log"
if [ $status -ne 0 ] || ! grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$log" || grep -q 'FAILED' "$log"; then
  echo "run.sh: the Wine tests ($bits) did not all pass (exit code $status)" >&2
  exit 1
fi
