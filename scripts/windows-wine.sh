# Sourced by the scripts that run the Windows programs under Wine: sets up a
# Wine prefix of their own and the environment the programs need there.
#
#   windows_wine_setup <deps-prefix> <wine-prefix>
#
# Afterwards $wine is the 64-bit loader, WINEPREFIX names the prepared prefix
# and WINEPATH the folders holding the DLLs (the libraries and Qt).

# Debian's Wine has no wine64 on the PATH.
readonly wine=/usr/lib/wine/wine64

# A Linux path as the Windows programs see it, through Wine's Z: drive.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

windows_wine_setup() {
    local deps=$1
    export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        printf '[windows-wine] making the Wine prefix %s\n' "$WINEPREFIX" >&2
        "$wine" wineboot --init >/dev/null 2>&1
    fi
    # The stand-in for the one system DLL Wine 8 lacks; never shipped, since
    # Windows 10 and later have it.
    cp "$deps/wine-only/bcryptprimitives.dll" "$WINEPREFIX/drive_c/windows/system32/"
    WINEPATH="$(windows_path "$deps/bin");$(windows_path "$deps/qt/bin")"
    export WINEPATH
}
