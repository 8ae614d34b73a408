#!/usr/bin/env bash
# loader-start.sh [STARTS]: how long initialising qav.Native takes, measured
# inside the JVM from Class.forName("qav.Native") to its return, as the median
# of STARTS (default 20) JVM starts each, interleaved: a bare System.load of the
# file (-Dzozudu.library.path naming the cached copy), the jar's library from a
# warm cache, and from an empty one; then the warm and cold figures as
# multiples of the bare one; and, for scale, System.load of the file alone. Uses the host build (scripts/build.sh host) and a
# jar made as tests/jvm/run.sh's loader form makes it: once with the library
# as built (a Debug build, mostly debug information, all of which the loader
# reads to check it), once stripped of that as the release's DLLs are. Each figure is given on
# the clock and as the main thread's time on a processor (Linux's schedstat),
# which a loaded machine stretches far less. A benchmark: it prints figures and
# judges nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jdk.sh"
starts=${1:-20}
build=$root/build/host
[ -f "$build/libzozudu.so" ] || "$root/scripts/build.sh" --jobs 2 --quiet host
java=$(jdk_tool java)
# JDK 22 and later warn on a library's load unless native access is enabled
# (JEP 472); a program that loads one enables it, and so does the bench.
access=()
version=$("$java" -XshowSettings:properties -version 2>&1 | sed -n 's/^ *java.version = //p')
[ "${version%%.*}" -lt 22 ] 2>/dev/null || access=(--enable-native-access=ALL-UNNAMED)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $(uname -m) in
  x86_64) arch=x86-64 ;;
  i?86) arch=x86 ;;
  *) arch=$(uname -m) ;;
esac
"$(jdk_tool javac)" -d "$work/classes" "$root/bench/LoaderStart.java"
objcopy --strip-debug "$build/libzozudu.so" "$work/libzozudu.so"

start() {  # JAR [--load FILE] PROPERTIES...: one start's nanoseconds, on the clock and on a processor
  local jar=$1 load=()
  shift
  if [ "${1:-}" = --load ]; then
    load=("$2")
    shift 2
  fi
  "$java" "${access[@]}" -Djava.io.tmpdir="$work/tmp" -Djava.library.path="$work/none" "$@" \
    -cp "$jar:$work/classes" LoaderStart "${load[@]}"
}
median() {  # FILE COLUMN: the column's median, in milliseconds
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m / 1e6 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }'; }

measure() {  # LABEL LIBRARY
  local label=$1 library=$2 jar=$work/$1.jar copy i column
  local alone=() bare=() warm=() cold=()
  "$root/scripts/make-jar.sh" "$jar" "linux-$arch=$library"
  rm -rf "$work/warm" "$work"/cold* "$work/tmp"
  mkdir -p "$work/tmp"
  start "$jar" -Dzozudu.cache.dir="$work/warm" >/dev/null
  copy=$(find "$work/warm/zozudu" -name libzozudu.so | head -n1)
  : >"$work/alone.txt"
  : >"$work/bare.txt"
  : >"$work/warm.txt"
  : >"$work/cold.txt"
  for ((i = 0; i < starts; i++)); do
    start "$jar" -Dzozudu.library.path="$copy" >>"$work/bare.txt"
    start "$jar" --load "$copy" >>"$work/alone.txt"
    start "$jar" -Dzozudu.cache.dir="$work/warm" >>"$work/warm.txt"
    start "$jar" -Dzozudu.cache.dir="$work/cold$i" >>"$work/cold.txt"
  done
  for column in 1 2; do
    alone[column]=$(median "$work/alone.txt" $column)
    bare[column]=$(median "$work/bare.txt" $column)
    warm[column]=$(median "$work/warm.txt" $column)
    cold[column]=$(median "$work/cold.txt" $column)
  done
  echo "$label library ($(stat -c %s "$library") bytes): ms on the clock / on a processor, median of $starts starts"
  printf '  bare System.load (zozudu.library.path)  %8s / %8s\n' "${bare[1]}" "${bare[2]}"
  printf '  (System.load alone, without qav.Native   %8s / %8s)\n' "${alone[1]}" "${alone[2]}"
  printf '  warm cache                              %8s / %8s   %s / %s bare\n' "${warm[1]}" "${warm[2]}" \
    "$(ratio "${warm[1]}" "${bare[1]}")" "$(ratio "${warm[2]}" "${bare[2]}")"
  printf '  empty cache                             %8s / %8s   %s / %s bare\n' "${cold[1]}" "${cold[2]}" \
    "$(ratio "${cold[1]}" "${bare[1]}")" "$(ratio "${cold[2]}" "${bare[2]}")"
}

echo "initialising qav.Native ($("$java" -version 2>&1 | head -n1), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
measure stripped "$work/libzozudu.so"
measure as-built "$build/libzozudu.so"
