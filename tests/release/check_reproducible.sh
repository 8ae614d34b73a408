#!/usr/bin/env bash
# check_reproducible.sh [DIST]: builds the release of the commit checked out
# (HEAD) in a fresh clone of its own (a folder of another name and path length,
# nothing shared with build/ or dist/), later than the first build and in
# another time zone, and requires the same SHA256SUMS: the same bytes for every
# file of the release. The first build is DIST, the checkout's own release,
# when one is given and the checkout has no uncommitted changes (the test
# command has just made it, so the work is not done twice); otherwise it is a
# second fresh clone. Only the DLLs' presets are built, with two jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_in() {  # FOLDER [ENVIRONMENT...]: the release of $commit, built in FOLDER
  local folder=$1
  shift
  git clone -q --shared --no-checkout "$root" "$folder"
  git -C "$folder" checkout -q --detach "$commit"
  echo "== release of ${commit:0:12} in $folder ($(date -u +%H:%M:%S) UTC)"
  env "$@" "$folder/scripts/release.sh" --jobs 2 >"$folder.log" 2>&1 || {
    cat "$folder.log"
    echo "check_reproducible.sh: the release in $folder failed" >&2
    return 1
  }
}

first=${1:-}
if [ -n "$first" ] && [ -f "$first/SHA256SUMS" ] && [ -z "$(git -C "$root" status --porcelain)" ]; then
  first=$(cd "$first" && pwd)
  echo "== release of ${commit:0:12} already in $first ($(date -u -r "$first/SHA256SUMS" +%H:%M:%S) UTC)"
else
  [ -z "$first" ] || echo "== $first is not a release of ${commit:0:12} alone (uncommitted changes or none there): building two"
  build_in "$work/a"
  first=$work/a/dist
fi
# Zip entries keep time to 2 seconds; the second build starts later than that
# whatever the first one took.
sleep 2
second=$work/the-second-build-of-the-same-commit
build_in "$second" TZ=America/St_Johns

if ! diff -u "$first/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  echo "check_reproducible.sh: the two builds of ${commit:0:12} differ" >&2
  exit 1
fi
echo "check_reproducible.sh: both builds of ${commit:0:12} gave these SHA256SUMS:"
cat "$first/SHA256SUMS"
