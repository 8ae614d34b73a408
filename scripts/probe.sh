#!/usr/bin/env bash
# probe.sh: installs what is missing, builds the three DLLs and prints every
# method's answer on this machine, under Wine, for the 32- and the 64-bit DLL
# and, under Debian's arm64 Wine through qemu, for the ARM64 DLL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win32 win64 win-arm64
status=0
for bits in 32 64; do
  echo
  echo "== probe, $bits-bit DLL under Wine"
  (cd "$root/build/win$bits" && "$root/scripts/wine.sh" "$bits" ./zozudu_probe.exe) || status=1
done
echo
echo "== probe, ARM64 DLL under arm64 Wine"
if "$root/scripts/setup-wine-arm64.sh" && "$root/scripts/build.sh" win-arm64-tests >/dev/null; then
  (cd "$root/build/win-arm64-tests" && "$root/scripts/wine.sh" arm64 ./zozudu_probe.exe) || status=1
else
  status=1
fi
exit $status
