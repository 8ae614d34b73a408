#!/usr/bin/env bash
# jdk11.sh: prints the JAVA_HOME of Debian 11's OpenJDK 11, unpacking it first
# when this machine has none yet. Its packages come from the machine's own
# Debian archive through a private apt configuration, unpacked with dpkg -x
# (no maintainer scripts, nothing installed) into /var/cache/zozudu-jdk11
# (or $ZOZUDU_JDK11_CACHE), outside the tree so that every clone and worktree
# on the machine reuses it. It runs on this system's C library. Made in a
# temporary folder and renamed into place, so no user sees half of it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/archive.sh"
. "$here/private-apt.sh"
cache=${ZOZUDU_JDK11_CACHE:-/var/cache/zozudu-jdk11}
home=$cache/usr/lib/jvm/java-11-openjdk-amd64
ready() { [ -f "$cache/.zozudu-ready" ] && [ -x "$home/bin/javac" ]; }

make_cache() {
  local work deb link target
  work=$(mktemp -d "$cache.partial.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  private_apt "$work/apt" bullseye amd64
  apt-get "${apt_options[@]}" -qq update
  (cd "$work" && apt-get "${apt_options[@]}" -qq download \
    openjdk-11-jdk-headless openjdk-11-jre-headless)
  mkdir "$work/tree"
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/tree"; done
  # The JDK's configuration files are links to /etc/java-11-openjdk, which
  # only an installed package has: point them at the unpacked copies.
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case $target in
      /*) [ -e "$work/tree$target" ] && ln -sfn "$(realpath --relative-to="$(dirname "$link")" "$work/tree$target")" "$link" ;;
    esac
  done < <(find "$work/tree/usr/lib/jvm" -type l -print0)
  "$work/tree/usr/lib/jvm/java-11-openjdk-amd64/bin/java" -version >/dev/null 2>&1 || {
    echo "jdk11: the unpacked JDK 11 does not start" >&2
    return 1
  }
  touch "$work/tree/.zozudu-ready"
  rm -rf "$cache"
  mv -T "$work/tree" "$cache"
}

if ! ready; then
  mkdir -p "$(dirname "$cache")"
  (
    flock 9
    ready || make_cache >&2
  ) 9>"$cache.lock"
fi
echo "$home"
