# Sourced: how this machine runs 32-bit x86 Linux programs, which 32-bit Wine
# is made of. i386_runner prints "native" when the kernel runs them itself,
# "qemu" when a binfmt_misc entry hands them to qemu-user (binfmt_misc is
# asked before the kernel's own ELF loader, so an enabled entry wins even on
# a kernel that could run them), and "none" otherwise. It asks by running a
# program: i386-probe.c, built once (like the qemu fixes library, below
# ZOZUDU_WINE_SHIM_DIR, default /tmp/zozudu-wine-shim-UID).
i386_probe_source=$(dirname "${BASH_SOURCE[0]}")/i386-probe.c

# Prints the probe's path, building it when missing.
i386_probe() {
  local hash dir tmp
  hash=$(sha256sum <"$i386_probe_source" | cut -c1-16)
  dir=${ZOZUDU_WINE_SHIM_DIR:-/tmp/zozudu-wine-shim-$(id -u)}/probe-$hash
  if [ ! -x "$dir/i386-probe" ]; then
    mkdir -p "${dir%/*}" || return 1
    tmp=$(mktemp -d "$dir.XXXXXX") || return 1
    if gcc -m32 -O2 -ffreestanding -fno-stack-protector -fno-pie -no-pie -nostdlib -static \
      -o "$tmp/i386-probe" "$i386_probe_source" 2>"$tmp/log"; then
      mv -T "$tmp" "$dir" 2>/dev/null || rm -rf "$tmp" # a parallel run may have won
    else
      cat "$tmp/log" >&2
      rm -rf "$tmp"
      echo "wine: could not build the 32-bit probe (is gcc installed?)" >&2
      return 1
    fi
  fi
  echo "$dir/i386-probe"
}

i386_qemu_entry_enabled() {
  local entry=/proc/sys/fs/binfmt_misc/qemu-i386
  [ -r "$entry" ] && grep -qx enabled "$entry"
}

i386_runner() {
  local probe
  probe=$(i386_probe) || {
    echo none
    return
  }
  if ! "$probe" 2>/dev/null; then
    echo none
  elif i386_qemu_entry_enabled; then
    echo qemu
  else
    echo native
  fi
}
