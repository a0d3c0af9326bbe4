#!/usr/bin/env bash
# Puts real photographs into bench/corpus/real for check_real.py: wallpaper
# photos that Debian ships in its MATE and Plasma wallpaper packages, 4 to 18
# megapixels; and into bench/corpus/real-odd camera photos whose sides are not
# multiples of 8, from the Lomiri wallpaper packages, some trimmed at the
# right and bottom by a few pixels without recoding (jpegtran -crop, from
# libjpeg-turbo-progs). The packages are only downloaded and unpacked here,
# never installed, and nothing of them is kept in the repository.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
real=$bench/corpus/real
odd=$bench/corpus/real-odd
[[ -f $real/.complete && -f $odd/.complete ]] && exit 0

debs=$bench/work/real-debs
rm -rf "$real" "$odd" "$debs"
mkdir -p "$real" "$odd" "$debs"
chmod a+rwx "$debs"  # apt-get fetches as its own user when run as root
(cd "$debs" && apt-get download mate-backgrounds plasma-workspace-wallpapers lomiri-wallpapers-16.04 \
  lomiri-wallpapers-20.04 >/dev/null)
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
odd_take() {  # source-file name width height: the top-left width x height of it
  jpegtran -copy none -crop "$3x$4+0+0" -outfile "$odd/$2.jpg" "$tree/$1"
}
odd_take backgrounds/Kleiber_by_Lukas_Baubkus.jpg kleiber 6028 3391
odd_take backgrounds/Picture_0B_by_freespace.jpg picture0b 2572 1740
odd_take backgrounds/Wine_by_Jakkub_Mede.jpg wine 2560 3837
odd_take backgrounds/seeding_by_Clements_Engelhardt.jpg seeding 5309 2985
odd_take backgrounds/Dragonfly_by_Bolly.jpg dragonfly 4221 3165
odd_take backgrounds/sunset_by_Aitzol_Berasategi.jpg sunset 4271 2847
odd_take backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg picos 3261 2445
odd_take backgrounds/life_by_Aitzol_Berasategi.jpg life 3087 2053
odd_take backgrounds/Bridge_by_Sander_Klootwijk.jpg bridge 4349 2445
odd_take backgrounds/greentock_by_Peter_Nerlich.jpg greentock 2877 2157
odd_take backgrounds/mate/nature/Aqua.jpg aqua 2551 1593
odd_take backgrounds/mate/nature/Wood.jpg wood 2557 1917
odd_take backgrounds/mate/nature/LadyBird.jpg ladybird 2553 1599
odd_take wallpapers/Volna/contents/images/5120x2880.jpg volna 5117 2877
odd_take wallpapers/Kite/contents/images/2560x1600.jpg kite 2559 1597
odd_take wallpapers/Path/contents/images/2560x1600.jpg path 2555 1595
rm -rf "$debs"
touch "$real/.complete" "$odd/.complete"
echo "real photos: $(find "$real" -name '*.jpg' | wc -l) in $real, $(find "$odd" -name '*.jpg' | wc -l) in $odd"
