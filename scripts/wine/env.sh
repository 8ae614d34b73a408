# Sourced: wine_env PREFIX
# The environment every Wine run of the project shares, 32-bit, 64-bit and
# arm64 alike: its prefix, no debug chatter, no Mono/Gecko download prompts
# or desktop menu entries, and a locale that gives the ANSI code page 1252
# the tests rely on (Wine takes its Unix file-name charset and its code page
# from the locale, which must exist: C.UTF-8 always does).
wine_env() {
  export WINEPREFIX=$1
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
  export LANG=C.UTF-8
  unset LC_ALL LC_CTYPE
}
