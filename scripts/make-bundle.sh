#!/usr/bin/env bash
# make-bundle.sh OUT.zip JAR SOURCES_JAR JAVADOC_JAR POM: the upload bundle a
# public Maven repository takes for a release: the four files in the Maven
# repository layout, qav/zozudu/<version>/zozudu-<version>[-sources|-javadoc].jar
# and zozudu-<version>.pom, each beside its .md5, .sha1, .sha256 and .sha512
# (the bare digest, as Maven writes them). Signatures (.asc) are not made
# here: signing is the publisher's step, with the publisher's own key.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 5 ] || { echo "usage: $0 OUT.zip JAR SOURCES_JAR JAVADOC_JAR POM" >&2; exit 2; }
out=$1
version=$("$root/scripts/version.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/qav/zozudu/$version
mkdir -p "$folder"
cp "$2" "$folder/zozudu-$version.jar"
cp "$3" "$folder/zozudu-$version-sources.jar"
cp "$4" "$folder/zozudu-$version-javadoc.jar"
cp "$5" "$folder/zozudu-$version.pom"
for file in "$folder"/*; do
  for sum in md5 sha1 sha256 sha512; do
    "${sum}sum" "$file" | cut -d' ' -f1 >"$file.$sum"
  done
done
"$root/scripts/jar-tree.sh" "$out" "$work"
