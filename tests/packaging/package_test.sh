#!/usr/bin/env bash
# Builds the Debian package from the build with CPack, into a temporary
# folder, and checks its contents list and its dependencies: every installed
# file below /usr and nothing elsewhere, and the shared libraries' packages
# found by dpkg-shlibdeps.
#
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack=${1:?usage: package_test.sh CPACK BUILD_DIR}
build=${2:?usage: package_test.sh CPACK BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
package=$(echo "$work"/quillmere_*.deb)

contents=$(dpkg-deb -c "$package" | awk '{ print $6 }')
while read -r file; do
    grep -qxF "./$file" <<<"$contents" || fail "not in the package: $file"
done < <(installed_files)
outside=$(grep -vE '^\./(usr/)?$|^\./usr/' <<<"$contents" || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"

depends=", $(dpkg-deb -f "$package" Depends),"
for library in libvips42 libheif1 libqt6widgets6 libutf8proc2 libjpeg62-turbo libc6; do
    [[ $depends == *", $library "* || $depends == *", $library,"* ]] || fail "Depends has no $library: $depends"
done

finish "package $(basename "$package")"
