#!/usr/bin/env bash
# Puts real photographs into bench/corpus/real for check_real.py: wallpaper
# photos that Debian ships in its MATE and Plasma wallpaper packages, 4 to 18
# megapixels. The packages are only downloaded and unpacked here, never
# installed, and nothing of them is kept in the repository.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
real=$bench/corpus/real
[[ -f $real/.complete ]] && exit 0

debs=$bench/work/real-debs
rm -rf "$real" "$debs"
mkdir -p "$real" "$debs"
chmod a+rwx "$debs"  # apt-get fetches as its own user when run as root
(cd "$debs" && apt-get download mate-backgrounds plasma-workspace-wallpapers >/dev/null)
for deb in "$debs"/*.deb; do
  dpkg-deb -x "$deb" "$debs/tree"
done

tree=$debs/tree/usr/share
take() {  # source-file name
  cp "$tree/$1" "$real/$2.jpg"
}
take backgrounds/mate/abstract/Elephants_5640x3172.jpg elephants
for name in Aqua Garden LadyBird TwoWings Wood YellowFlower; do
  take "backgrounds/mate/nature/$name.jpg" "$name"
done
for name in SafeLanding Flow Shell Volna; do
  take "wallpapers/$name/contents/images/5120x2880.jpg" "$name"
done
for name in Autumn BytheWater ColdRipple DarkestHour EveningGlow FallenLeaf Kite OneStandsOut Path summer_1am \
            ColorfulCups; do
  take "wallpapers/$name/contents/images/2560x1600.jpg" "$name"
done
rm -rf "$debs"
touch "$real/.complete"
echo "real photos: $(find "$real" -name '*.jpg' | wc -l) in $real"
