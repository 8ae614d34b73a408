#!/usr/bin/env bash
# root.sh NAME SUITE PACKAGES [I386_PACKAGES]: prints the path of a Debian
# SUITE system of our own holding PACKAGES (comma-separated; I386_PACKAGES
# are installed with the i386 architecture added), making it first when this
# machine has none: /var/cache/zozudu-NAME (below $ZOZUDU_ROOTS_CACHE when
# set), outside the tree so that every clone and worktree reuses it. It is
# made by debootstrap from the machine's own Debian archive (archive.sh) in a
# temporary folder and renamed into place, so no user sees half of one; the
# machine's own apt sources never name SUITE. in-root.sh runs programs in it.
# Root needed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/archive.sh"
[ $# -ge 3 ] || { echo "usage: $0 NAME SUITE PACKAGES [I386_PACKAGES]" >&2; exit 2; }
name=$1 suite=$2 packages=$3 i386_packages=${4:-}
base=${ZOZUDU_ROOTS_CACHE:-/var/cache}
target=$base/zozudu-$name
ready() { [ -f "$target/.zozudu-ready" ]; }

make_root() {
  local work uri started=$SECONDS
  command -v debootstrap >/dev/null || {
    echo "root.sh: debootstrap is missing (scripts/install-deps.sh installs it)" >&2
    return 1
  }
  uri=$(debian_archive)
  work=$(mktemp -d "$target.partial.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  echo "root.sh: making the $suite root $target" >&2
  debootstrap --variant=minbase ${packages:+--include="$packages"} "$suite" "$work/root" ${uri:+"$uri"} \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    echo "root.sh: debootstrap of $suite failed" >&2
    return 1
  }
  if [ -n "$i386_packages" ]; then
    "$here/in-root.sh" "$work/root" /bin/sh -c '
      set -e
      export DEBIAN_FRONTEND=noninteractive
      dpkg --add-architecture i386
      apt-get -qq update
      apt-get -y -qq --no-install-recommends install $(echo "$1" | tr , " ") >/dev/null
      apt-get clean' root-i386 "$i386_packages" >"$work/i386.log" 2>&1 || {
      tail -n 20 "$work/i386.log" >&2
      echo "root.sh: installing $i386_packages into the $suite root failed" >&2
      return 1
    }
  fi
  rm -rf "$work/root/var/cache/apt/archives/"*.deb
  touch "$work/root/.zozudu-ready"
  rm -rf "$target"
  mv -T "$work/root" "$target"
  echo "root.sh: $target made in $((SECONDS - started)) s" >&2
}

if ! ready; then
  mkdir -p "$base"
  (
    flock 9
    ready || make_root >&2
  ) 9>"$target.lock"
fi
echo "$target"
