#!/usr/bin/env bash
# make-jar.sh OUT.jar [FOLDER=LIBRARY...]: the class jar, as released.
# The qav classes built for Java 8, the manifest, META-INF/LICENSE, the method
# tables, each native library as the resource FOLDER/<its file name>, and the
# table of those libraries (qav/libraries.tsv) that the loader checks them by. The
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
# java -jar's report reads what to call, with which arguments, and each
# method's failure value from the tables.
cp "$root/bridge/methods.tsv" "$root/bridge/arguments.tsv" "$work/classes/qav/"
# A line per library, in byte order of the resource: resource, size, CRC32
# (hexadecimal) and SHA-256. The loader names its cache folder by the SHA-256
# and tells damaged bytes by size and CRC32, which the JVM computes without
# starting its security providers.
table=$work/classes/qav/libraries.tsv
: >"$work/libraries.unsorted"
for resource in "$@"; do
  folder=${resource%%=*}
  library=${resource#*=}
  mkdir -p "$work/classes/$folder"
  cp "$library" "$work/classes/$folder/"
  copy=$work/classes/$folder/$(basename "$library")
  # gzip's trailer holds the CRC32 of its input, least significant byte first.
  crc=$(gzip -c <"$copy" | tail -c 8 | od -An -N4 -tx4 --endian=little | tr -d ' \n')
  printf '%s\t%s\t%s\t%s\n' "$folder/$(basename "$library")" "$(stat -c %s "$copy")" "$crc" \
    "$(sha256sum <"$copy" | cut -c1-64)" >>"$work/libraries.unsorted"
done
LC_ALL=C sort "$work/libraries.unsorted" >"$table"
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
