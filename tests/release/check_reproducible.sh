#!/usr/bin/env bash
# check_reproducible.sh: builds the release of the commit checked out (HEAD)
# twice, each in a fresh clone of its own (folders of different names and path
# lengths, nothing shared with build/ or dist/), one after the other so that
# the clock has moved, the second in another time zone, and requires the same
# SHA256SUMS: the same bytes for every file of the release. Only the DLLs'
# presets are built, with two jobs. Uncommitted changes are not in the clones.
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

build_in "$work/a"
# Zip entries keep time to 2 seconds; the second build starts later than that
# whatever the first one took.
sleep 2
build_in "$work/the-second-build-of-the-same-commit" TZ=America/St_Johns

if ! diff -u "$work/a/dist/SHA256SUMS" "$work/the-second-build-of-the-same-commit/dist/SHA256SUMS"; then
  echo "check_reproducible.sh: the two builds of ${commit:0:12} differ" >&2
  exit 1
fi
echo "check_reproducible.sh: both builds of ${commit:0:12} gave these SHA256SUMS:"
cat "$work/a/dist/SHA256SUMS"
