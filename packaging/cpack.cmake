# The Debian package: `cpack --preset release` after a release build
# (scripts/package.sh does all of it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR Ostravel)
set(CPACK_PACKAGE_CONTACT "Ostravel <quillmere@ostravel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn folders of photographs into grid collages")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quillmere makes grid collages from folders of photographs, hundreds at a\n"
  "time: tall JPEG images of 2, 4, 6 or 8 equal cells in two rows, saved in an\n"
  "output tree that mirrors the input tree, with an optional watermark of its\n"
  "own on every grid. It has a desktop window, quillmere, and a command for\n"
  "scripts, quillmere-batch.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUILLMERE_MAIN_SITE_URL})
# The shared libraries the programs load, and so the packages that provide
# them, are read off the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
