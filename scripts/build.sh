#!/usr/bin/env bash
# build.sh [--jobs N] [--target NAME] [--quiet] [PRESET...]
# The one way the scripts build: configures and builds each preset (host,
# host-sanitize, win32, win64 and win-arm64 when none is named) with N parallel jobs
# (default: one per core), only the target NAME when given; --quiet shows a
# build's output only when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: $0 [--jobs N] [--target NAME] [--quiet] [PRESET...]" >&2
  exit 2
}
jobs=$(nproc)
target=()
quiet=false
presets=()
while [ $# -gt 0 ]; do
  case $1 in
    --jobs)
      [ $# -ge 2 ] || usage
      jobs=$2
      shift 2
      ;;
    --target)
      [ $# -ge 2 ] || usage
      target=(--target "$2")
      shift 2
      ;;
    --quiet)
      quiet=true
      shift
      ;;
    -*) usage ;;
    *)
      presets+=("$1")
      shift
      ;;
  esac
done
# win-arm64 after win64: its import libraries are bounded by the 64-bit DLL's imports.
[ ${#presets[@]} -gt 0 ] || presets=(host host-sanitize win32 win64 win-arm64)

# One command, so that a failed configure fails it inside a condition too.
build_preset() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" "${target[@]}" -j"$jobs"
}

for preset in "${presets[@]}"; do
  if ! $quiet; then
    echo "== build $preset"
    build_preset "$preset"
  elif ! log=$(build_preset "$preset" 2>&1); then
    echo "$log"
    echo "build.sh: building $preset failed" >&2
    exit 1
  fi
done
