#!/usr/bin/env bash
# setup-wine-arm64.sh: makes Debian 12's arm64 Wine runnable on this x86-64
# machine, reusing whatever an earlier run left: the arm64 packages unpacked
# into a root of their own (scripts/wine/arm64-root.sh says where), the
# binfmt_misc entry that hands arm64 programs to qemu-aarch64, and the prefix
# build/wineprefix-arm64 (or $ZOZUDU_WINEPREFIX). Root needed; prints the
# time of each step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine/arm64-root.sh"
. "$root/scripts/wine/binfmt.sh"
# Wine's own arm64 packages and the X libraries its display driver loads (the
# tests run under Xvfb at a size of their choosing).
packages=wine64,libwine,libx11-6,libxext6,libxrandr2,libxrender1,libxi6,libxcursor1,libxfixes3,libxinerama1
started=$SECONDS

timed() {
  local began=$SECONDS
  "$@"
  echo "setup-wine-arm64: $1 took $((SECONDS - began)) s" >&2
}

# The machine's own Debian mirror, as apt is set up here; none when apt
# names none, and debootstrap then takes its own default.
mirror() {
  local uri
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(awk '/^deb / {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  echo "$uri"
}

# --foreign only downloads and unpacks the base: nothing has to run inside
# the root. The second stage would need the root's own dpkg under qemu;
# unpacking each downloaded package is all Wine needs (no maintainer scripts).
unpack_root() {
  local work=$arm64_cache/root.partial deb
  rm -rf "$work"
  mkdir -p "$arm64_cache"
  local mirror_uri
  mirror_uri=$(mirror)
  debootstrap --foreign --arch=arm64 --variant=minbase --include="$packages" \
    bookworm "$work" ${mirror_uri:+"$mirror_uri"} >"$arm64_cache/debootstrap.log" 2>&1 || {
    echo "setup-wine-arm64: debootstrap failed; see $arm64_cache/debootstrap.log" >&2
    return 1
  }
  for deb in "$work"/var/cache/apt/archives/*.deb; do dpkg-deb -x "$deb" "$work"; done
  rm -f "$work"/var/cache/apt/archives/*.deb
  # Debian's wineserver is a script that runs the absolute path
  # /usr/lib/wine/wineserver64, which qemu's path mapping resolves to the
  # host's x86-64 server, and that one refuses arm64 clients ("wineserver
  # doesn't support the aa64 architecture"): point it at the root's own.
  mv "$work/usr/lib/wine/wineserver" "$work/usr/lib/wine/wineserver.debian-script"
  ln -s wineserver64 "$work/usr/lib/wine/wineserver"
  [ -x "$work/usr/lib/wine/wine64" ] || {
    echo "setup-wine-arm64: the unpacked root has no usr/lib/wine/wine64" >&2
    return 1
  }
  touch "$work/.zozudu-ready"
  rm -rf "$arm64_root"
  mv "$work" "$arm64_root"
}

root_step() {
  arm64_root_ready && return 0
  command -v debootstrap >/dev/null || {
    echo "setup-wine-arm64: debootstrap is missing (scripts/install-deps.sh installs it)" >&2
    return 1
  }
  unpack_root
}

# Wine starts arm64 programs itself (its server, its loader): the kernel must
# hand them to qemu-aarch64, which finds their libraries through
# QEMU_LD_PREFIX (wine.sh sets it), so no chroot is needed.
binfmt_step() {
  binfmt_register qemu-aarch64 "$binfmt_aarch64_magic" "$binfmt_aarch64_mask" /usr/bin/qemu-aarch64 || {
    echo "setup-wine-arm64: binfmt_misc cannot be set up here, so ARM64 programs cannot run" >&2
    return 1
  }
}

# The prefix: wine.sh makes it on its first run.
prefix_step() {
  local prefix=${ZOZUDU_WINEPREFIX:-$root/build/wineprefix-arm64}
  ZOZUDU_WINEPREFIX=$prefix "$root/scripts/wine.sh" arm64 cmd /c exit >/dev/null 2>&1 || {
    echo "setup-wine-arm64: arm64 Wine did not start; see $prefix/.zozudu-prefix-init.log" >&2
    return 1
  }
}

(
  flock 9
  timed root_step
) 9>"/tmp/zozudu-arm64-setup.lock"
timed binfmt_step
timed prefix_step
echo "setup-wine-arm64: ready in $((SECONDS - started)) s (root $arm64_root)" >&2
