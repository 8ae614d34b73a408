#!/usr/bin/env bash
# release.sh [--jobs N]: installs what is missing, builds the DLLs (N parallel
# jobs, default one per core) and puts the release in dist/: the jar carrying
# the DLLs, its sources and Javadoc jars, the pom, the upload bundle for a
# public Maven repository, the bare DLLs, LICENSE and SHA256SUMS of every file.
# One commit gives the same bytes from any folder at any time: every stamp is
# source-date-epoch.sh's time (tests/release/check_reproducible.sh shows it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
if [ $# -gt 0 ]; then
  [ $# -eq 2 ] && [ "$1" = --jobs ] || { echo "usage: $0 [--jobs N]" >&2; exit 2; }
  jobs=$2
fi

# The DLLs of the release, in build order, as jar folder=preset.
dlls=()
while IFS=$'\t' read -r _name preset folder _machine; do
  dlls+=("$folder=$preset")
done < <(grep -v '^#' scripts/windows-dlls.tsv)

"$root/scripts/install-deps.sh"
# Only the DLLs: the Windows test programs are not released. They are stripped
# at link (cmake/small_module.cmake), so they ship as the linker wrote them.
"$root/scripts/build.sh" --jobs "$jobs" --target zozudu "${dlls[@]#*=}"

version=$("$root/scripts/version.sh")
dist=$root/dist
base=$dist/zozudu-$version
echo "== release $version"
rm -rf "$dist"
mkdir -p "$dist"
resources=()
for dll in "${dlls[@]}"; do
  folder=${dll%%=*}
  mkdir -p "$dist/$folder"
  cp "build/${dll#*=}/zozudu.dll" "$dist/$folder/zozudu.dll"
  resources+=("$folder=$dist/$folder/zozudu.dll")
done
cp LICENSE "$dist/LICENSE"

"$root/scripts/make-jar.sh" "$base.jar" "${resources[@]}"
"$root/scripts/make-sources-jar.sh" "$base-sources.jar" "${resources[@]}"
"$root/scripts/make-javadoc-jar.sh" "$base-javadoc.jar"
# The pom as a public Maven repository asks for it; its url and scm are a
# placeholder until the project's public home is fixed (README: Publishing).
sed "s/@VERSION@/$version/g" scripts/pom.xml.in >"$dist/pom.xml"
"$root/scripts/make-bundle.sh" "$base-bundle.zip" "$base.jar" "$base-sources.jar" "$base-javadoc.jar" \
  "$dist/pom.xml"

(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo "release.sh: dist/ holds"
(cd "$dist" && find . -type f -printf '  %P\n' | LC_ALL=C sort)
