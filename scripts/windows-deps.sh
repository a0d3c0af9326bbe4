#!/usr/bin/env bash
# Prepares everything the Windows x64 build needs, on this Debian machine:
# the mingw-w64 toolchain, Wine, and one prefix holding libvips (the npm
# registry's prebuilt DLL and headers), the libraries the engine calls
# directly (built from Debian's source packages), nlohmann-json, googletest
# and a Qt 6 built for x86_64-w64-mingw32.
#
# The prefix is kept under the user's cache folder, named after the pinned
# versions below, so a second run only checks and returns. It prints the
# prefix on its last line.
#
#   QUILLMERE_WIN64_QT   a folder or a .tar.xz holding a Qt 6 prefix built for
#                        x86_64-w64-mingw32 (bin/, lib/cmake/, plugins/);
#                        default: ../shared/win64/qt6-6.4.2-mingw-x86_64.tar.xz
#                        beside the source tree, when it is there
set -euo pipefail

# --- Pinned versions: the only place they are written -----------------------
readonly SHARP_LIBVIPS_VERSION=1.3.3          # libvips 8.18.6; the -dev package at the same version
readonly LIBJPEG_TURBO_VERSION=1:2.1.5-2
readonly LCMS2_VERSION=2.14-2+deb12u1
readonly UTF8PROC_VERSION=2.8.0-1
readonly LIBDE265_VERSION=1.0.11-1+deb12u2
readonly LIBHEIF_VERSION=1.15.1-1+deb12u1
readonly NLOHMANN_JSON_VERSION=3.11.2-2
readonly GOOGLETEST_VERSION=1.12.1-0.2
readonly RECIPE_REVISION=1                    # raise when a build step below changes
# -----------------------------------------------------------------------------

readonly host=x86_64-w64-mingw32
source_root=$(cd "$(dirname "$0")/.." && pwd)
readonly source_root
readonly toolchain_file="$source_root/cmake/mingw-w64-x86_64.cmake"

log() { printf '[windows-deps] %s\n' "$*" >&2; }
fail() { printf '[windows-deps] error: %s\n' "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

qt_input() {
    if [ -n "${QUILLMERE_WIN64_QT:-}" ]; then
        printf '%s\n' "$QUILLMERE_WIN64_QT"
    elif [ -f "$source_root/../shared/win64/qt6-6.4.2-mingw-x86_64.tar.xz" ]; then
        printf '%s\n' "$source_root/../shared/win64/qt6-6.4.2-mingw-x86_64.tar.xz"
    else
        fail "QUILLMERE_WIN64_QT must name a folder or a .tar.xz holding a Qt 6 built for $host"
    fi
}

# What identifies the Qt given: a tarball by its content, a folder by its path.
qt_identity() {
    local qt=$1
    if [ -f "$qt" ]; then sha256sum "$qt" | cut -d' ' -f1; else realpath "$qt"; fi
}

install_toolchain() {
    local packages=(g++-mingw-w64-x86-64-posix wine64 nasm mingw-w64-tools libz-mingw-w64-dev
                    dpkg-dev cmake ninja-build pkg-config autoconf automake libtool
                    qt6-base-dev qt6-base-dev-tools xz-utils)
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    # npm may come from elsewhere than Debian; any will do.
    command -v npm >/dev/null || missing+=(npm)
    if [ ${#missing[@]} -gt 0 ]; then
        log "installing ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# apt-get source needs a deb-src line for Debian's main archive.
ensure_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local codename
    codename=$(. /etc/os-release && printf '%s' "$VERSION_CODENAME")
    log "adding Debian's source archive for $codename"
    as_root tee /etc/apt/sources.list.d/quillmere-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
}

# Unpacks a Debian source package at its pinned version; prints its folder.
debian_source() {
    local package=$1 version=$2
    local folder="$work/src-$package"
    if [ ! -d "$folder" ]; then
        mkdir -p "$folder"
        (cd "$folder" && apt-get source -qq --only-source "$package=$version" >/dev/null 2>&1) \
            || fail "apt-get source $package=$version failed"
    fi
    find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$work/build-$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name.log" 2>&1 \
        || fail "configuring $name failed: see $work/$name.log"
    nice -n 15 cmake --build "$work/build-$name" --target install >>"$work/$name.log" 2>&1 \
        || fail "building $name failed: see $work/$name.log"
}

# Runs a step once: its stamp in the prefix says it is done.
step() {
    local name=$1
    shift
    if [ -f "$prefix/.done/$name" ]; then return; fi
    log "$name"
    "$@"
    mkdir -p "$prefix/.done"
    touch "$prefix/.done/$name"
}

build_libvips() {
    local npm_dir="$work/npm"
    mkdir -p "$npm_dir"
    (cd "$npm_dir" && npm pack --silent "@img/sharp-libvips-win32-x64@$SHARP_LIBVIPS_VERSION" \
        "@img/sharp-libvips-dev@$SHARP_LIBVIPS_VERSION" >/dev/null)
    mkdir -p "$npm_dir/dll" "$npm_dir/dev"
    tar xzf "$npm_dir/img-sharp-libvips-win32-x64-$SHARP_LIBVIPS_VERSION.tgz" -C "$npm_dir/dll"
    tar xzf "$npm_dir/img-sharp-libvips-dev-$SHARP_LIBVIPS_VERSION.tgz" -C "$npm_dir/dev"
    local dll="$npm_dir/dll/package/lib" dev="$npm_dir/dev/package"

    # Only libvips' and glib's headers: the others in the package are of other
    # versions than the libraries built below and must not shadow them.
    mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/lib/glib-2.0/include"
    cp "$dll/libvips-42.dll" "$prefix/bin/"
    cp -r "$dev/include/vips" "$dev/include/glib-2.0" "$prefix/include/"
    cp "$dll/glib-2.0/include/glibconfig.h" "$prefix/lib/glib-2.0/include/"

    # The DLL comes without an import library for the GNU linker.
    (cd "$work" && gendef - "$dll/libvips-42.dll" >libvips-42.def 2>/dev/null)
    "$host-dlltool" -d "$work/libvips-42.def" -D libvips-42.dll -l "$prefix/lib/libvips.dll.a"

    # libvips' C++ binding, compiled here (vips-operators.cpp is included by VImage.cpp).
    local objects=()
    for source in "$dev"/cplusplus/V*.cpp; do
        local object="$work/vips-cpp-$(basename "$source" .cpp).o"
        nice -n 15 "$host-g++-posix" -std=c++17 -O2 -c "$source" -o "$object" \
            -I"$prefix/include" -I"$prefix/include/glib-2.0" -I"$prefix/lib/glib-2.0/include"
        objects+=("$object")
    done
    rm -f "$prefix/lib/libvips-cpp.a"
    "$host-ar" rcs "$prefix/lib/libvips-cpp.a" "${objects[@]}"

    cat >"$prefix/lib/pkgconfig/vips-cpp.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: vips-cpp
Description: libvips' C++ binding over the prebuilt Windows DLL
Version: $(sed -n 's/.*"vips": *"\([^"]*\)".*/\1/p' "$dev/versions.json")
Libs: -L\${libdir} -lvips-cpp -lvips
Cflags: -I\${includedir} -I\${includedir}/glib-2.0 -I\${libdir}/glib-2.0/include
EOF
}

build_libjpeg_turbo() {
    cmake_build libjpeg-turbo "$(debian_source libjpeg-turbo "$LIBJPEG_TURBO_VERSION")" \
        -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
}

build_lcms2() {
    local source
    source=$(debian_source lcms2 "$LCMS2_VERSION")
    local build="$work/build-lcms2"
    mkdir -p "$build"
    (cd "$build" && "$source/configure" --host="$host" --prefix="$prefix" --enable-shared --disable-static \
        --without-jpeg --without-tiff CC="$host-gcc-posix" >"$work/lcms2.log" 2>&1 \
        && nice -n 15 make -j2 install >>"$work/lcms2.log" 2>&1) \
        || fail "building lcms2 failed: see $work/lcms2.log"
}

build_utf8proc() {
    local source
    source=$(debian_source utf8proc "$UTF8PROC_VERSION")
    cmake_build utf8proc "$source" -DBUILD_SHARED_LIBS=ON -DUTF8PROC_ENABLE_TESTING=OFF
    local version=${UTF8PROC_VERSION%-*}
    cat >"$prefix/lib/pkgconfig/libutf8proc.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libutf8proc
Description: UTF-8 processing
Version: $version
Libs: -L\${libdir} -lutf8proc
Cflags: -I\${includedir}
EOF
}

build_libde265() {
    cmake_build libde265 "$(debian_source libde265 "$LIBDE265_VERSION")" \
        -DBUILD_SHARED_LIBS=ON -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
}

build_libheif() {
    cmake_build libheif "$(debian_source libheif "$LIBHEIF_VERSION")" \
        -DBUILD_SHARED_LIBS=ON -DWITH_LIBDE265=ON -DWITH_X265=OFF -DWITH_AOM_DECODER=OFF \
        -DWITH_AOM_ENCODER=OFF -DWITH_DAV1D=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF \
        -DWITH_FFMPEG_DECODER=OFF -DWITH_EXAMPLES=OFF -DWITH_GDK_PIXBUF=OFF \
        -DENABLE_PLUGIN_LOADING=OFF -DBUILD_TESTING=OFF
}

build_nlohmann_json() {
    cmake_build nlohmann-json "$(debian_source nlohmann-json3 "$NLOHMANN_JSON_VERSION")" \
        -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_googletest() {
    cmake_build googletest "$(debian_source googletest "$GOOGLETEST_VERSION")" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
}

unpack_qt() {
    local qt=$1
    rm -rf "$prefix/qt"
    if [ -d "$qt" ]; then
        cp -a "$qt" "$prefix/qt"
    else
        local unpacked="$work/qt"
        mkdir -p "$unpacked"
        tar xJf "$qt" -C "$unpacked"
        # The tarball holds one folder, the Qt prefix.
        local top
        top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
        [ "$(printf '%s\n' "$top" | wc -l)" -eq 1 ] || fail "$qt holds more than one folder"
        mv "$top" "$prefix/qt"
    fi
    [ -d "$prefix/qt/lib/cmake/Qt6" ] && [ -d "$prefix/qt/plugins/platforms" ] \
        || fail "$qt holds no Qt 6 prefix (lib/cmake/Qt6, plugins/platforms)"
}

# The DLLs mingw's runtime brings, which every program built with it needs.
copy_runtime_dlls() {
    local gcc_dir
    gcc_dir=$(dirname "$("$host-g++-posix" -print-libgcc-file-name)")
    mkdir -p "$prefix/bin"
    cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" "$prefix/bin/"
    cp "/usr/$host/lib/libwinpthread-1.dll" "/usr/$host/lib/zlib1.dll" "$prefix/bin/"
}

# Wine 8 has no bcryptprimitives.dll, which the libvips DLL imports for
# ProcessPrng; Windows 10 and later have it. This stand-in goes only into the
# Wine prefixes of the test scripts, never beside the programs.
build_wine_bcryptprimitives() {
    mkdir -p "$prefix/wine-only"
    cat >"$work/bcryptprimitives.c" <<'EOF'
#include <windows.h>
BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);
__declspec(dllexport) BOOL WINAPI ProcessPrng(PBYTE data, SIZE_T length)
{
    while (length > 0) {
        const ULONG part = length > 0x10000000 ? 0x10000000 : (ULONG)length;
        if (!SystemFunction036(data, part))
            return FALSE;
        data += part;
        length -= part;
    }
    return TRUE;
}
EOF
    "$host-gcc-posix" -shared -O2 -o "$prefix/wine-only/bcryptprimitives.dll" "$work/bcryptprimitives.c" \
        -ladvapi32 -Wl,--kill-at
}

main() {
    install_toolchain
    local qt
    qt=$(qt_input)
    [ -e "$qt" ] || fail "QUILLMERE_WIN64_QT names $qt, which does not exist"

    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillmere
    local hash
    hash=$( { sed -n '/^# --- Pinned versions/,/^# ---------/p' "$0"; qt_identity "$qt"; } \
            | sha256sum | cut -c1-12)
    prefix="$cache/win64-$hash"
    work="$cache/work-$hash"
    export QUILLMERE_WIN64_PREFIX="$prefix"

    if [ ! -f "$prefix/.done/all" ]; then
        ensure_deb_src
        mkdir -p "$prefix" "$work"
        step runtime-dlls copy_runtime_dlls
        step libvips build_libvips
        step libjpeg-turbo build_libjpeg_turbo
        step lcms2 build_lcms2
        step utf8proc build_utf8proc
        step libde265 build_libde265
        step libheif build_libheif
        step nlohmann-json build_nlohmann_json
        step googletest build_googletest
        step qt unpack_qt "$qt"
        step wine-bcryptprimitives build_wine_bcryptprimitives
        touch "$prefix/.done/all"
        rm -rf "$work"
    fi
    # The toolchain file finds the current prefix through this link.
    ln -sfn "$prefix" "$cache/win64"
    printf '%s\n' "$prefix"
}

main "$@"
