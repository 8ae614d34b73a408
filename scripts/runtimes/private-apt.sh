# Sourced: private_apt DIR SUITE [ARCH...] makes an apt configuration of our
# own in DIR for one Debian SUITE from the machine's archive (archive.sh), and
# sets the array `apt_options` that points apt-get at it. The machine's own
# sources, lists and package state stay untouched: another suite is never
# added to them.
private_apt() {
  local dir=$1 suite=$2 uri
  shift 2
  uri=$(debian_archive)
  [ -n "$uri" ] || {
    echo "private-apt: apt names no Debian archive on this machine" >&2
    return 1
  }
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts" "$dir/prefs"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" \
    >"$dir/sources.list"
  : >"$dir/status"
  apt_options=(
    -o "Dir::Etc::sourcelist=$dir/sources.list" -o "Dir::Etc::sourceparts=$dir/parts"
    -o "Dir::Etc::preferencesparts=$dir/prefs" -o "Dir::State::Lists=$dir/lists"
    -o "Dir::State::status=$dir/status" -o "Dir::Cache=$dir/cache"
    -o "APT::Architectures=${*:-amd64}"
    -o Debug::NoLocking=1 -o Acquire::Languages=none -o APT::Sandbox::User=root
  )
}
