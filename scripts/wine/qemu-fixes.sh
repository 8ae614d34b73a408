# Sourced: qemu_fixes_preload
# Builds qemu-wine-fixes.c (the library that mends what qemu-user gets wrong
# for 32-bit Wine) when missing and prints the LD_PRELOAD entry that loads it.
# The library goes in $LIB-named folders so one LD_PRELOAD value suits both
# the i386 processes and the x86_64 ones (which get an empty library). The
# folder is named after the source's hash, so an edited source is rebuilt.
# Built with gcc -m32 but freestanding: no 32-bit libc headers are needed.
# ZOZUDU_WINE_SHIM_DIR overrides where it is built (default /tmp).
qemu_fixes_source=$(dirname "${BASH_SOURCE[0]}")/qemu-wine-fixes.c
qemu_fixes_preload() {
  local name=zozudu-qemu-fixes.so hash dir tmp
  [ -f "$qemu_fixes_source" ] || {
    echo "wine: $qemu_fixes_source missing" >&2
    return 1
  }
  hash=$(sha256sum <"$qemu_fixes_source" | cut -c1-16)
  dir=${ZOZUDU_WINE_SHIM_DIR:-/tmp/zozudu-wine-shim-$(id -u)}/$hash
  if [ ! -f "$dir/lib/i386-linux-gnu/$name" ] || [ ! -f "$dir/lib/x86_64-linux-gnu/$name" ]; then
    mkdir -p "${dir%/*}" || return 1
    tmp=$(mktemp -d "$dir.XXXXXX") || return 1
    mkdir -p "$tmp/lib/i386-linux-gnu" "$tmp/lib/x86_64-linux-gnu"
    : >"$tmp/empty.c"
    if gcc -m32 -O2 -ffreestanding -fno-stack-protector -nostdlib -shared -fPIC \
      -o "$tmp/lib/i386-linux-gnu/$name" "$qemu_fixes_source" &&
      gcc -O2 -nostdlib -shared -fPIC -o "$tmp/lib/x86_64-linux-gnu/$name" "$tmp/empty.c"; then
      mv -T "$tmp" "$dir" 2>/dev/null || rm -rf "$tmp" # a parallel run may have won
    else
      rm -rf "$tmp"
      echo "wine: could not build the qemu fixes library (is gcc installed?)" >&2
      return 1
    fi
  fi
  echo "$dir/\$LIB/$name"
}
