#!/usr/bin/env bash
# make-jar.sh OUT.jar [FOLDER=LIBRARY...]: the class jar, as released.
# The qav classes built for Java 8, with the table of the libraries carried
# (qav/LibraryTable, written by library-table.sh) that the loader checks them
# by, the manifest, META-INF/LICENSE, the method tables, and each native
# library as the resource FOLDER/<its file name>. The release gives it the
# DLLs; the JVM tests give it the host library. The same bytes from any folder
# at any time (jar-tree.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jdk.sh"
out=$1
shift
version=$("$root/scripts/version.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes/META-INF" "$work/src"

cp "$root"/java/qav/*.java "$work/src/"
"$root/scripts/library-table.sh" "$@" >"$work/src/LibraryTable.java"
# -Xlint:-options: building for 8 on a newer JDK warns that 8 is old.
"$(jdk_tool javac)" --release 8 -Xlint:all -Xlint:-options -Werror -d "$work/classes" "$work"/src/*.java
cp "$root/LICENSE" "$work/classes/META-INF/LICENSE"
# java -jar's report reads what to call, with which arguments, and each
# method's failure value from the tables.
cp "$root/bridge/methods.tsv" "$root/bridge/arguments.tsv" "$work/classes/qav/"
for resource in "$@"; do
  folder=${resource%%=*}
  mkdir -p "$work/classes/$folder"
  cp "${resource#*=}" "$work/classes/$folder/"
done
# Our own manifest, so that nothing in it names the JDK that built the jar.
# Enable-Native-Access: JDK 24 and later warn when a library is loaded (JEP
# 472) unless native access is enabled; for java -jar the manifest does it.
# Earlier JDKs ignore the attribute.
cat > "$work/classes/META-INF/MANIFEST.MF" <<MANIFEST
Manifest-Version: 1.0
Implementation-Title: zozudu
Implementation-Version: $version
Automatic-Module-Name: qav
Main-Class: qav.Main
Enable-Native-Access: ALL-UNNAMED
MANIFEST
"$root/scripts/jar-tree.sh" "$out" "$work/classes"
