#!/usr/bin/env bash
# run-on.sh 11|21|25 BUILD_DIR FORM: run.sh's FORM on another JDK than the
# machine's, compiled and run by that JDK: Debian 11's OpenJDK 11, unpacked
# into a cache (scripts/runtimes/jdk11.sh), or Debian 13's OpenJDK 21 or 25,
# which need that release's C library and so run in a Debian 13 root of their
# own (scripts/runtimes/root.sh, in-root.sh). The first use makes the cache
# (about 20 s for 11, 1 to 3 minutes for a root); later ones reuse it.
set -euo pipefail
jdk=$1
build=$(cd "$2" && pwd)
form=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runtimes=$root/scripts/runtimes
junit=${ZOZUDU_JUNIT:-$(ls /usr/share/java/junit-platform-console-standalone*.jar 2>/dev/null | head -n1)}
[ -f "$junit" ] || { echo "run-on.sh: no junit-platform-console-standalone jar (apt-get install junit5)" >&2; exit 1; }
export ZOZUDU_JDK_TAG=jdk$jdk
case $jdk in
  11)
    JAVA_HOME=$("$runtimes/jdk11.sh") ZOZUDU_JUNIT=$junit exec "$here/run.sh" "$build" "$form"
    ;;
  21 | 25)
    system=$("$runtimes/root.sh" "trixie-jdk$jdk" trixie "openjdk-$jdk-jdk-headless")
    # The root sees the tree and the build folder at their own paths, and
    # JUnit's launcher as a copy in the build folder; the jar's time stamp
    # comes from here, where git is.
    mkdir -p "$build/jvm-runtimes"
    cp -L "$junit" "$build/jvm-runtimes/junit-console.jar"
    binds=(--bind "$root")
    case $build/ in "$root"/*) ;; *) binds+=(--bind "$build") ;; esac
    SOURCE_DATE_EPOCH=$("$root/scripts/source-date-epoch.sh") \
      JAVA_HOME=/usr/lib/jvm/java-$jdk-openjdk-amd64 ZOZUDU_JUNIT=$build/jvm-runtimes/junit-console.jar \
      exec "$runtimes/in-root.sh" "$system" "${binds[@]}" -- /bin/bash "$here/run.sh" "$build" "$form"
    ;;
  *)
    echo "usage: $0 11|21|25 BUILD_DIR FORM" >&2
    exit 2
    ;;
esac
