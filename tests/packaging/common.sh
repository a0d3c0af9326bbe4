# Sourced by the install and package tests: a temporary folder removed at
# exit, failures counted rather than stopping at the first, and the files an
# installation with prefix /usr must hold.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Exits 1 after any failure; else says that what $1 names passed.
finish()
{
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}

# The name of the launcher, the metadata and the icon.
app_id=example.ostravel.Quillmere

# One path a line, relative to the root.
installed_files()
{
    local size
    printf '%s\n' \
        usr/bin/quillmere \
        usr/bin/quillmere-batch \
        usr/share/applications/$app_id.desktop \
        usr/share/metainfo/$app_id.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/$app_id.svg \
        usr/share/man/man1/quillmere.1 \
        usr/share/man/man1/quillmere-batch.1 \
        usr/share/bash-completion/completions/quillmere-batch
    for size in 16 24 32 48 64 128 256 512; do
        echo "usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
}
