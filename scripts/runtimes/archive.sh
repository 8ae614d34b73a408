# Sourced: debian_archive prints the URI of the machine's own Debian archive,
# the one apt fetches bookworm from here (deb822 .sources files first, then
# sources.list), so that the other suites we need come from the same place.
# Nothing when apt names none.
debian_archive() {
  local uri=
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    # The stanza whose Suites hold bookworm itself (not bookworm-security).
    uri=$(awk -v RS= '
      /Suites:/ {
        n = split($0, line, "\n"); uris = ""; hit = 0
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^URIs:/) { split(line[i], f, /[ \t]+/); uris = f[2] }
          if (line[i] ~ /^Suites:/ && line[i] ~ /[ \t]bookworm([ \t]|$)/) hit = 1
        }
        if (hit && uris != "") { print uris; exit }
      }' /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -r /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 ~ /[ \t]bookworm[ \t]/ {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit }
    }' /etc/apt/sources.list)
  fi
  echo "$uri"
}
