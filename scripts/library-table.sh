#!/usr/bin/env bash
# library-table.sh [FOLDER=LIBRARY...]: the source of qav/LibraryTable.java for
# a jar carrying each LIBRARY as the resource FOLDER/<its file name>: a line
# per library, in byte order of the resource, of resource, size, CRC32
# (hexadecimal) and SHA-256. The loader names its cache folder by the SHA-256
# and tells damaged bytes by size and CRC32, which the JVM computes without
# starting its security providers. The class jar and the sources jar are made
# with it, so that both hold the same table.
set -euo pipefail
pairs=()
for resource in "$@"; do
  folder=${resource%%=*}
  library=${resource#*=}
  name=$folder/$(basename "$library")
  # The name goes into a Java string literal and names a jar entry: plain characters only.
  [[ $name =~ ^[A-Za-z0-9._-]+/[A-Za-z0-9._-]+$ ]] || { echo "library-table.sh: not a plain resource name: $name" >&2; exit 1; }
  pairs+=("$name"$'\t'"$library")
done
lines=()
if [ ${#pairs[@]} -gt 0 ]; then
  while IFS=$'\t' read -r name library; do
    # gzip's trailer holds the CRC32 of its input, least significant byte first.
    crc=$(gzip -c <"$library" | tail -c 8 | od -An -N4 -tx4 --endian=little | tr -d ' \n')
    lines+=("$(printf '%s\\t%s\\t%s\\t%s\\n' "$name" "$(stat -c %s "$library")" "$crc" "$(sha256sum <"$library" | cut -c1-64)")")
  done < <(printf '%s\n' "${pairs[@]}" | LC_ALL=C sort -t$'\t' -k1,1)
fi
cat <<'JAVA'
package qav;

/**
 * The libraries the jar carries, a line each: resource, size, CRC32
 * (hexadecimal) and SHA-256, separated by tabs, in byte order of the
 * resource. Written by scripts/library-table.sh when the jar is made; as
 * checked in, it names none. A constant, which the compiler puts into the
 * classes that read it, so that a start reads the table at no cost of a
 * class or of the jar.
 */
final class LibraryTable {
JAVA
if [ ${#lines[@]} -eq 0 ]; then
  echo '    static final String LINES = "";'
else
  echo '    static final String LINES = ""'
  for line in "${lines[@]}"; do
    printf '            + "%s"\n' "$line"
  done
  echo '            ;'
fi
cat <<'JAVA'

    private LibraryTable() {
    }
}
JAVA
