# Sourced: where the arm64 Wine lives and whether it is complete.
# The root is Debian's arm64 system with its Wine, unpacked by
# scripts/setup-wine-arm64.sh. It lives outside the source tree, in
# /var/cache/zozudu-arm64 (or $ZOZUDU_ARM64_CACHE), because it depends on
# nothing in the tree: a fresh clone, a second worktree or a wiped build/ on
# the same machine reuse it instead of downloading 90 MB again.
arm64_cache=${ZOZUDU_ARM64_CACHE:-/var/cache/zozudu-arm64}
arm64_root=$arm64_cache/root
arm64_root_ready() { [ -f "$arm64_root/.zozudu-ready" ]; }
