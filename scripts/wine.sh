#!/usr/bin/env bash
# wine.sh 32|64|arm64 program.exe [args...]
# Runs a Windows console program under Wine: Debian's own Wine for 32- and
# 64-bit programs, the arm64 Wine of scripts/setup-wine-arm64.sh for ARM64
# ones. The program's stdout, stderr and exit code pass through unchanged.
#
# The prefix is build/wineprefix (build/wineprefix-arm64 for arm64), or
# $ZOZUDU_WINEPREFIX; it is made on first use (for x86 a 64-bit prefix with
# syswow64, which serves both kinds of program).
#
# Where this kernel cannot exec i386 ELF files (scripts/wine/i386.sh asks by
# running a tiny one), every 32-bit Wine process runs under qemu-i386 through
# a binfmt_misc entry (registered when missing), with a preloaded library
# that mends what qemu-user 7.2 gets wrong for 32-bit Wine
# (scripts/wine/qemu-wine-fixes.c says what); where the kernel runs them
# itself, nothing is preloaded. The arm64 Wine always runs under
# qemu-aarch64, through such an entry (its set-up registers it, and so does
# this script when it is missing).
#
# `wine.sh ARCH wineserver ARGS` runs that Wine's server instead (-w, -k, -p).
#
# Needs: wine wine32:i386 wine64 gcc (qemu-user where the kernel runs no
# 32-bit programs); for arm64, the set-up's root.
set -euo pipefail

usage() {
  echo "usage: $0 32|64|arm64 program.exe [args...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
root=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
shift
case $arch in 32 | 64 | arm64) ;; *) usage ;; esac
die() {
  echo "wine.sh: $*" >&2
  exit 125
}
for part in env prefix binfmt i386 qemu-version qemu-fixes; do
  . "$root/scripts/wine/$part.sh"
done

if [ "$arch" = arm64 ]; then
  prefix=${ZOZUDU_WINEPREFIX:-$root/build/wineprefix-arm64}
  . "$root/scripts/wine/arm64-root.sh"
  arm64_root_ready || die "no arm64 Wine in $arm64_root: run scripts/setup-wine-arm64.sh"
  binfmt_register qemu-aarch64 "$binfmt_aarch64_magic" "$binfmt_aarch64_mask" /usr/bin/qemu-aarch64 ||
    die "ARM64 programs cannot run here"
  export QEMU_LD_PREFIX=$arm64_root
  wine=$arm64_root/usr/lib/wine/wine64
  boot=$wine
  wineserver=$arm64_root/usr/lib/wine/wineserver
  files=()
else
  prefix=${ZOZUDU_WINEPREFIX:-$root/build/wineprefix}
  wine32=/usr/lib/wine/wine
  wine=/usr/lib/wine/wine64
  boot=$wine
  wineserver=/usr/lib/wine/wineserver
  files=(drive_c/windows/syswow64/kernel32.dll)
  [ -x $wine ] || die "$wine missing (apt-get install wine64)"
  runner=$(i386_runner)
  if [ "$runner" = none ] && binfmt_register qemu-i386 "$binfmt_i386_magic" "$binfmt_i386_mask" \
    /usr/bin/qemu-i386; then
    runner=$(i386_runner)
  fi
  if [ "$runner" = none ]; then
    [ "$arch" = 32 ] && die "32-bit programs cannot run here"
    echo "wine.sh: continuing without 32-bit support" >&2
    files=()
    export WINE_PREFIX_PROVISIONAL=1 # only a prefix fit for both kinds counts as done
  else
    if [ "$arch" = 32 ] && [ ! -x $wine32 ]; then
      die "$wine32 missing (apt-get install wine32:i386)"
    fi
    # The fixes are for qemu's faults: a kernel that runs 32-bit programs
    # itself needs none of them (and Wine 5's 32-bit loader crashes with them).
    if [ "$runner" = qemu ]; then
      qemu_version_check qemu-i386 7.2 "$qemu_fixes_source"
      preload=$(qemu_fixes_preload) || die "no qemu fixes library"
      export LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}"
    fi
  fi
  if [ "$arch" = 32 ]; then wine=$wine32; fi
fi

case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
wine_env "$prefix"
if [ "$1" = wineserver ]; then
  shift
  exec "$wineserver" "$@"
fi
wine_prefix_ensure "$boot" "$wineserver" "${files[@]}" || die "no Wine prefix in $prefix"
if [ "$arch" = arm64 ]; then
  # Under QEMU_LD_PREFIX Wine's Z: drive is the arm64 root, not the host's
  # /: W: is the source tree, where the programs and their files are.
  ln -sfn "$root" "$prefix/dosdevices/w:"
fi
exec "$wine" "$@"
