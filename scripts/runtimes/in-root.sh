#!/usr/bin/env bash
# in-root.sh ROOT [--bind PATH]... [--own-network] [--] COMMAND [ARGS...]
# Runs COMMAND inside a Debian root of ours (root.sh makes them) by chroot, in
# a mount namespace of its own: the root gets /proc, /dev, /sys, the host's
# resolver, a fresh /tmp and each PATH at the same place as on the host, and
# every one of those mounts ends with the command, so nothing is left mounted
# and parallel runs on one root never meet. Root needed. The environment
# passes through, but for the PATH (the root's own) and LD_PRELOAD (a
# library of this system's C library means nothing there). --own-network
# gives the command a network namespace of its own, with no network: its X
# displays then cannot meet the host's, whose sockets (abstract ones) the
# root's own /tmp does not show to xvfb-run's choice of a free display.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 ROOT [--bind PATH]... [--own-network] [--] COMMAND [ARGS...]" >&2; exit 2; }
root=$(cd "$1" && pwd)
shift
binds=()
namespaces=(--mount)
while [ $# -gt 0 ]; do
  case $1 in
    --bind) binds+=("$(cd "$2" && pwd)"); shift 2 ;;
    --own-network) namespaces+=(--net); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
export ZOZUDU_IN_ROOT=$root
exec unshare "${namespaces[@]}" --propagation private -- /bin/bash -c '
  set -euo pipefail
  root=$ZOZUDU_IN_ROOT
  unset ZOZUDU_IN_ROOT
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  [ -e "$root/etc/resolv.conf" ] || : >"$root/etc/resolv.conf"
  mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
  n=$1
  shift
  for ((i = 0; i < n; i++)); do
    mkdir -p "$root$1"
    mount --rbind "$1" "$root$1"
    shift
  done
  exec chroot "$root" /usr/bin/env -u LD_PRELOAD PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin "$@"
' in-root "${#binds[@]}" "${binds[@]}" "$@"
