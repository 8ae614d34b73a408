# Sourced: binfmt_register NAME MAGIC MASK INTERPRETER
# Hands the kernel's ELF files of one foreign machine to a qemu-user
# interpreter through binfmt_misc, as root: mounts binfmt_misc when needed,
# enables an entry of that name that is there, or registers one. Flag F opens
# the interpreter now, so the entry works in any mount namespace later. Each
# step that fails says why on stderr and returns 1: without the entry no
# program of that machine can start.
binfmt_register() {
  local name=$1 magic=$2 mask=$3 interpreter=$4
  local bf=/proc/sys/fs/binfmt_misc err
  [ -x "$interpreter" ] || {
    echo "binfmt: $interpreter is missing (apt-get install qemu-user)" >&2
    return 1
  }
  if [ ! -e $bf/register ]; then
    # A parallel run may have mounted it meanwhile.
    err=$(mount -t binfmt_misc binfmt_misc $bf 2>&1) || [ -e $bf/register ] || {
      echo "binfmt: cannot mount binfmt_misc on $bf (root and a kernel with binfmt_misc needed): ${err%%$'\n'*}" >&2
      return 1
    }
  fi
  if [ -e "$bf/$name" ]; then
    err=$({ echo 1 >"$bf/$name"; } 2>&1) || {
      echo "binfmt: cannot enable the binfmt_misc entry $bf/$name (root needed): $err" >&2
      return 1
    }
    return 0
  fi
  # A parallel run that registered first makes this write fail with EEXIST.
  err=$({ printf '%s' ":$name:M::$magic:$mask:$interpreter:F" >$bf/register; } 2>&1) ||
    [ -e "$bf/$name" ] || {
    echo "binfmt: registering $interpreter as $name in binfmt_misc failed (root needed): $err" >&2
    return 1
  }
}

# The ELF headers of the two foreign machines the Wine runs need.
binfmt_i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
binfmt_i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
binfmt_aarch64_magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
binfmt_aarch64_mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
