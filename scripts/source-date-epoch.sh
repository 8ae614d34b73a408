#!/usr/bin/env bash
# source-date-epoch.sh: prints the time every stamp of the release carries (the
# DLLs' PE headers, every zip entry), in seconds since 1970: $SOURCE_DATE_EPOCH
# when set, else the last commit's time, so that two builds of one commit agree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
case $epoch in
  '' | *[!0-9]*)
    echo "source-date-epoch.sh: no commit time and no SOURCE_DATE_EPOCH (got '$epoch')" >&2
    exit 1
    ;;
esac
echo "$epoch"
