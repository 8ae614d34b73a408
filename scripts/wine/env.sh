# Sourced: wine_env PREFIX
# The environment every Wine run of the project shares, 32-bit, 64-bit and
# arm64 alike: its prefix, no debug chatter, no Mono/Gecko download prompts
# or desktop menu entries, and a locale: C.UTF-8, which gives the ANSI code
# page 1252, or $ZOZUDU_WINE_LANG (ja_JP.UTF-8 gives 932). Wine takes its
# Unix file-name charset and its code page from the locale, which must exist
# on the host: C.UTF-8 always does, install-deps.sh makes ja_JP.UTF-8.
wine_env() {
  export WINEPREFIX=$1
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
  export LANG=${ZOZUDU_WINE_LANG:-C.UTF-8}
  unset LC_ALL LC_CTYPE
}
