#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
# Safe to run again: it says nothing and changes nothing when everything is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libvips-dev libheif-dev liblcms2-dev libheif-examples libutf8proc-dev qt6-base-dev nlohmann-json3-dev zlib1g-dev
  fonts-dejavu-core fontconfig
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  time
  python3-yaml python3-kubernetes
  slurm-wlm munge
  librsvg2-bin
  desktop-file-utils appstream groff-base bash-completion file dpkg-dev
)

# Grids saved as AVIF need an AV1 encoder. Debian 12's libheif1, which
# libvips brings in, has aom's built in; later releases ship it as a plugin.
if apt-cache show libheif-plugin-aomenc >/dev/null 2>&1; then
  packages+=(libheif-plugin-aomenc)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
