#!/usr/bin/env bash
# test.sh: installs what is missing, builds every target and runs all tiers:
# unit tests on the host (also under ASan+UBSan), the real JVM (the machine's
# JDK, and JDK 11 and 25 from caches of our own), the DLLs' export tables, the
# Windows test host under Wine for the three DLLs (the x86 ones in the code
# pages 1252 and 932; the ARM64 one under Debian's arm64 Wine through qemu),
# a bounded fuzzing run,
# the source format, the release in dist/, and the release built again
# from a fresh clone to the same bytes. A tier that fails does not stop the
# others. Each tier prints its time, and the end lists every tier's result
# and time. scripts/test-wide.sh runs the further runtimes, on demand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Debian's Python, beside which install-deps.sh puts the modules the checks
# import (pefile), whatever python3 comes first on the PATH.
python=/usr/bin/python3
. "$root/scripts/jdk.sh"
# The machine JDK's release, for the tier's name.
java_release() {
  "$(jdk_tool java)" -version 2>&1 | sed -n '1s/^[^"]*"\([0-9]*\).*/\1/p'
}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

passed=0
failed=0
summary=()
# A tier's end: its line with its time, counted and kept for the summary.
tier_end() {
  local name=$1 status=$2 took=$3 line
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    line="passed  $(printf '%4d' "$took") s  $name"
  else
    failed=$((failed + 1))
    line="FAILED  $(printf '%4d' "$took") s  $name"
  fi
  summary+=("$line")
  echo "-- $name: ${line%% *} in $took s"
}
tier() {
  local name=$1 began=$SECONDS status=0
  shift
  echo
  echo "== $name"
  "$@" || status=$?
  tier_end "$name" $status $((SECONDS - began))
}

# Tiers that run beside the others: each one's output is kept in a file and
# printed whole, with its own time, when the tiers are collected.
side_dir=$(mktemp -d)
trap 'rm -rf "$side_dir"' EXIT
side_names=()
side_tier() {  # ID NAME COMMAND...: runs in the side chain's subshell
  local id=$1 began=$SECONDS status=0
  shift 2
  "$@" >"$side_dir/$id.out" 2>&1 </dev/null || status=$?
  echo "$status $((SECONDS - began))" >"$side_dir/$id.result"
}
side_collect() {  # PID...: waits for the side chains, then prints their tiers
  local pid id name status took
  for pid in "$@"; do
    wait "$pid" || true
  done
  for id in "${!side_names[@]}"; do
    name=${side_names[$id]}
    echo
    echo "== $name (run beside the others)"
    cat "$side_dir/$id.out" 2>/dev/null || true
    read -r status took <"$side_dir/$id.result" 2>/dev/null || { status=1 took=0; }
    tier_end "$name" "$status" "$took"
  done
}

# The JVM tiers run on the machine's JDK under ctest; on JDK 11 (Debian 11's, unpacked into a cache) and JDK 25 (Debian 13's, in a
# root of its own) they run beside the Wine tiers, which leave a core idle
# between JVM starts: the static, instance and loader forms, each compiled
# and run by that JDK, and on 25 the JEP 472 warning's absence.
side_jvm=()
for jdk in 11 25; do
  for form in static instance loader; do
    side_names+=("JVM tests, $form form, JDK $jdk")
    side_jvm+=("$jdk $form")
  done
done
side_names+=("JVM native access without a warning (JEP 472), JDK 25")
side_jvm+=("25 native-access")

tier "unit tests (ctest)" ctest --test-dir build/host --output-on-failure -j2 -E '^jvm_'
tier "JVM tests, every form (ctest's jvm_*), JDK $(java_release)" \
  ctest --test-dir build/host --output-on-failure -R '^jvm_'
# The other JDKs start once the machine's is done, so that no two JDKs' loader
# tests run at once.
(
  for id in "${!side_jvm[@]}"; do
    read -r jdk form <<<"${side_jvm[$id]}"
    side_tier "$id" "${side_names[$id]}" tests/jvm/run-on.sh "$jdk" build/host "$form"
  done
) &
side_pid=$!
tier "unit tests under ASan+UBSan" build/host-sanitize/tests/unit/unit_tests --gtest_brief=1
tier "version block and icon of the three DLLs (pefile)" "$python" tests/pe/check_resources.py \
  build/win32/zozudu.dll build/win64/zozudu.dll build/win-arm64/zozudu.dll
# The Wine tiers run in the ANSI code page 1252 and, for the x86 DLLs, in
# 932 (Japanese, double-byte) too; the tests take every expectation that
# depends on the code page from the platform.
for bits in 32 64; do
  tier "export table, $bits-bit DLL" "$python" tests/pe/check_exports.py \
    "build/win$bits/zozudu.dll" bridge/methods.tsv "$bits"
  for code_page in 1252 932; do
    tier "Wine tests, $bits-bit DLL, code page $code_page" \
      tests/wine/run.sh "$bits" "$code_page"
    # The shortcuts those tests left behind, read back by an independent reader.
    tier "shortcut files, $bits-bit DLL, code page $code_page (lnkinfo)" \
      "$python" tests/wine/check_links.py "build/win$bits/shortcut-links"
  done
done

# Windows on ARM64: the DLL's exports, and imports bounded by the 64-bit DLL's
# and the seam's table; then Debian's arm64 Wine (set up once per machine),
# the test programs (built with the pinned test-only compiler) and the same
# Wine tests. The time they add is printed.
arm64_started=$SECONDS
tier "export table and imports, ARM64 DLL" "$python" tests/pe/check_exports.py \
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
  "$python" tests/wine/check_links.py build/win-arm64-tests/shortcut-links
ZOZUDU_WINEPREFIX="$root/build/wineprefix-arm64-tests" scripts/wine.sh arm64 wineserver -k 2>/dev/null || true
echo "-- the ARM64 tiers took $((SECONDS - arm64_started)) s"

# A bounded fuzzing run over the committed corpus; longer campaigns:
# scripts/fuzz.sh SECONDS. The fuzzer runs on one core for a fixed time, so
# it runs beside the release tiers, which build on the other.
fuzz_id=${#side_names[@]}
side_names+=("fuzzing, 60 s (libFuzzer, ASan+UBSan)")
side_tier "$fuzz_id" "${side_names[$fuzz_id]}" scripts/fuzz.sh 60 &
fuzz_pid=$!
tier "source format (clang-format)" scripts/check-format.sh

# The release from the DLLs just built, and its independent check.
tier "release into dist/ (release.sh)" scripts/release.sh
tier "release check (jars, pom, bundle, stamps, SHA256SUMS, Maven install)" \
  "$python" tests/release/check_release.py dist
# The release again, from a fresh clone of HEAD, later and in another time
# zone: the same SHA256SUMS as dist/.
tier "release reproducible to the byte (dist/ and a fresh clone of HEAD)" tests/release/check_reproducible.sh dist

side_collect "$side_pid" "$fuzz_pid"

echo
echo "== every tier, with its time"
printf '%s\n' "${summary[@]}"
echo "tiers: $passed passed, $failed failed, in $SECONDS s"
[ "$failed" -eq 0 ]
