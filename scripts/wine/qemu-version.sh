# Sourced: qemu_version_check ENTRY KNOWN WHAT
# One line on stderr when the interpreter of binfmt_misc entry ENTRY is not
# qemu-user KNOWN, the release WHAT was written for and tried with: a
# workaround may then be needless or wrong. Silent when no such entry runs.
qemu_version_check() {
  local entry=/proc/sys/fs/binfmt_misc/$1 known=$2 what=$3 interpreter version
  [ -r "$entry" ] && grep -qx enabled "$entry" || return 0
  interpreter=$(sed -n 's/^interpreter //p' "$entry")
  version=$("$interpreter" --version 2>/dev/null | sed -n '1s/.* version \([0-9]*\.[0-9]*\).*/\1/p')
  [ "$version" = "$known" ] ||
    echo "wine: $interpreter is qemu ${version:-of unknown version}; $what was written for qemu-user $known" >&2
}
