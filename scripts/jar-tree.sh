#!/usr/bin/env bash
# jar-tree.sh OUT.jar FOLDER: a jar (a zip) of every file below FOLDER, the same
# bytes from any folder, at any time, in any time zone: the entries in byte
# order of their names, META-INF/MANIFEST.MF first when FOLDER has one (the
# place readers look for it), each stamped with source-date-epoch.sh's time.
# The jar tool adds nothing of its own: no manifest naming the JDK, no folder
# entries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/jdk.sh"
out=$1
folder=$2
jar=$(jdk_tool jar)
epoch=$("$root/scripts/source-date-epoch.sh")

# A link or a device would be dropped or followed unseen: the folders given are plain.
strays=$(find "$folder" ! -type f ! -type d)
[ -z "$strays" ] || { echo "jar-tree.sh: neither file nor folder: $strays" >&2; exit 1; }
manifest=META-INF/MANIFEST.MF
entries=()
[ ! -f "$folder/$manifest" ] || entries+=(-C "$folder" "$manifest")
while IFS= read -r -d '' name; do
  [ "$name" = "$manifest" ] || entries+=(-C "$folder" "$name")
done < <(cd "$folder" && find . -type f -printf '%P\0' | LC_ALL=C sort -z)

stamp=()
if [[ $("$jar" --help 2>&1) == *--date=* ]]; then
  stamp=(--date="$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)")
else
  # Before JDK 17 the jar tool stamps each entry with its file's time, written
  # as the local time of day: the files get the epoch, the zone is UTC.
  find "$folder" -type f -exec touch -d "@$epoch" {} +
  export TZ=UTC
fi
rm -f "$out"
"$jar" --create --no-manifest --file "$out" "${stamp[@]}" "${entries[@]}"
