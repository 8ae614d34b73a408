#!/usr/bin/env bash
# make-sources-jar.sh OUT.jar [FOLDER=LIBRARY...]: the sources jar of the
# release, qav/*.java with the table of the libraries as make-jar.sh writes it
# for the same ones, and META-INF/LICENSE, the same bytes from any folder at
# any time (jar-tree.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/qav" "$work/META-INF"
cp "$root"/java/qav/*.java "$work/qav/"
"$root/scripts/library-table.sh" "$@" >"$work/qav/LibraryTable.java"
cp "$root/LICENSE" "$work/META-INF/LICENSE"
"$root/scripts/jar-tree.sh" "$out" "$work"
