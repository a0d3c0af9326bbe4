# The files an installation with prefix /usr must hold, relative to the root,
# one a line. Sourced by the install and package tests.
installed_files()
{
    local id=example.ostravel.Quillmere size
    printf '%s\n' \
        usr/bin/quillmere \
        usr/bin/quillmere-batch \
        usr/share/applications/$id.desktop \
        usr/share/metainfo/$id.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/$id.svg \
        usr/share/man/man1/quillmere.1 \
        usr/share/man/man1/quillmere-batch.1 \
        usr/share/bash-completion/completions/quillmere-batch
    for size in 16 24 32 48 64 128 256 512; do
        echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
}
