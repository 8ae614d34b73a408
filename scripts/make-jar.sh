#!/usr/bin/env bash
# make-jar.sh OUT.jar [FOLDER=LIBRARY...]: the class jar, as released.
# The qav classes built for Java 8, the manifest, META-INF/LICENSE, the method
# table, and each native library as the resource FOLDER/<its file name>. The
# release gives it the DLLs; the JVM tests give it the host library. The same
# bytes from any folder at any time (jar-tree.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jdk.sh"
out=$1
shift
version=$("$root/scripts/version.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/classes/META-INF"

# -Xlint:-options: building for 8 on a newer JDK warns that 8 is old.
"$(jdk_tool javac)" --release 8 -Xlint:all -Xlint:-options -Werror -d "$work/classes" "$root"/java/qav/*.java
cp "$root/LICENSE" "$work/classes/META-INF/LICENSE"
# java -jar's report reads each method's failure value from the table.
cp "$root/bridge/methods.tsv" "$work/classes/qav/methods.tsv"
for resource in "$@"; do
  folder=${resource%%=*}
  library=${resource#*=}
  mkdir -p "$work/classes/$folder"
  cp "$library" "$work/classes/$folder/"
done
# Our own manifest, so that nothing in it names the JDK that built the jar.
cat > "$work/classes/META-INF/MANIFEST.MF" <<MANIFEST
Manifest-Version: 1.0
Implementation-Title: zozudu
Implementation-Version: $version
Automatic-Module-Name: qav
Main-Class: qav.Main
MANIFEST
"$root/scripts/jar-tree.sh" "$out" "$work/classes"
