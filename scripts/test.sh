#!/usr/bin/env bash
# test.sh: installs what is missing, builds every target and runs all tiers:
# unit tests on the host (also under ASan+UBSan), the real JVM, the DLLs'
# export tables, the Windows test host under Wine for the three DLLs (the
# ARM64 one under Debian's arm64 Wine through qemu), a bounded fuzzing run,
# the source format, the release in dist/, and the release built again
# from a fresh clone to the same bytes. A tier that fails does not stop the others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

passed=0
failed=0
tier() {
  local name=$1
  shift
  echo
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "-- $name: passed"
  else
    failed=$((failed + 1))
    echo "-- $name: FAILED"
  fi
}

tier "unit and JVM tests (ctest)" ctest --test-dir build/host --output-on-failure -j2
tier "unit tests under ASan+UBSan" build/host-sanitize/tests/unit/unit_tests --gtest_brief=1
tier "version block and icon of the three DLLs (pefile)" /usr/bin/python3 tests/pe/check_resources.py \
  build/win32/zozudu.dll build/win64/zozudu.dll build/win-arm64/zozudu.dll
for bits in 32 64; do
  tier "export table, $bits-bit DLL" /usr/bin/python3 tests/pe/check_exports.py \
    "build/win$bits/zozudu.dll" bridge/methods.tsv "$bits"
  tier "Wine tests, $bits-bit DLL" \
    tests/wine/run.sh "$bits"
  # The shortcuts those tests left behind, read back by an independent reader.
  tier "shortcut files, $bits-bit DLL (lnkinfo)" \
    /usr/bin/python3 tests/wine/check_links.py "build/win$bits/shortcut-links"
done

# Windows on ARM64: the DLL's exports, and imports bounded by the 64-bit DLL's
# and the seam's table; then Debian's arm64 Wine (set up once per machine),
# the test programs (built with the pinned test-only compiler) and the same
# Wine tests. The time they add is printed.
arm64_started=$SECONDS
tier "export table and imports, ARM64 DLL" /usr/bin/python3 tests/pe/check_exports.py \
  build/win-arm64/zozudu.dll bridge/methods.tsv arm64 build/win64/zozudu.dll platform/operations.h
# The set-up mostly downloads and the test programs' build mostly computes:
# they run side by side.
arm64_setup_log=$(mktemp)
ZOZUDU_WINEPREFIX="$root/build/wineprefix-arm64-tests" scripts/setup-wine-arm64.sh \
  >"$arm64_setup_log" 2>&1 &
arm64_setup=$!
arm64_setup_done() {
  local status=0
  wait "$arm64_setup" || status=$?
  cat "$arm64_setup_log"
  rm -f "$arm64_setup_log"
  return $status
}
tier "ARM64 test programs" scripts/build.sh win-arm64-tests
tier "arm64 Wine set-up" arm64_setup_done
tier "Wine tests, ARM64 DLL" tests/wine/run.sh arm64
tier "shortcut files, ARM64 DLL (lnkinfo)" \
  /usr/bin/python3 tests/wine/check_links.py build/win-arm64-tests/shortcut-links
ZOZUDU_WINEPREFIX="$root/build/wineprefix-arm64-tests" scripts/wine.sh arm64 wineserver -k 2>/dev/null || true
echo "-- the ARM64 tiers took $((SECONDS - arm64_started)) s"

# A bounded fuzzing run over the committed corpus; longer campaigns: scripts/fuzz.sh SECONDS.
tier "fuzzing, 60 s (libFuzzer, ASan+UBSan)" scripts/fuzz.sh 60
tier "source format (clang-format)" scripts/check-format.sh

# The release from the DLLs just built, and its independent check.
tier "release into dist/ (release.sh)" scripts/release.sh
tier "release check (jars, pom, bundle, stamps, SHA256SUMS, Maven install)" \
  /usr/bin/python3 tests/release/check_release.py dist
# The release again, from a fresh clone of HEAD, later and in another time
# zone: the same SHA256SUMS as dist/.
tier "release reproducible to the byte (dist/ and a fresh clone of HEAD)" tests/release/check_reproducible.sh dist

echo
echo "tiers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
