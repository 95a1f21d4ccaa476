# Debian packages by `cpack -G DEB` (run in the build tree):
#   vexil       the programs, desktop entry, icons, metadata, manuals (this architecture)
#   vexil-data  the data pack in /usr/share/vexil (Architecture: all)
# Section games, under /usr; the libraries are named by dpkg-shlibdeps
# (dpkg-dev), ffmpeg is recommended for -record. cmake/deb_staging.cmake
# gives the staged tree what Debian asks of every package: the show in
# /usr/games (where Debian puts games; the asset tool stays in /usr/bin),
# compressed manuals, and a copyright file and changelog in each package's
# doc folder.
string(REPLACE "-" "+" VEXIL_DEB_VERSION "${VEXIL_VERSION}")
string(TIMESTAMP VEXIL_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VEXIL_DEB_MAINTAINER "The vexil port developers <developers@vexil.example.org>")
set(VEXIL_DEB_DIR "${CMAKE_BINARY_DIR}/deb")
file(WRITE "${VEXIL_DEB_DIR}/changelog"
  "vexil (${VEXIL_DEB_VERSION}) unstable; urgency=medium\n\n"
  "  * Built from the vexil sources at version ${VEXIL_VERSION};\n"
  "    the release notes are in CHANGELOG.md beside this file.\n\n"
  " -- ${VEXIL_DEB_MAINTAINER}  ${VEXIL_DEB_DATE}\n")

set(CPACK_PACKAGE_NAME "vexil")
set(CPACK_PACKAGE_VENDOR "The vexil port developers")
set(CPACK_PACKAGE_VERSION "${VEXIL_DEB_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VEXIL_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/deb_staging.cmake")
set(CPACK_VEXIL_DEB_COPYRIGHT "${CMAKE_SOURCE_DIR}/dist/copyright")
set(CPACK_VEXIL_DEB_CHANGELOG "${VEXIL_DEB_DIR}/changelog")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://vexil.example.org")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME "vexil")
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "vexil-data (= ${VEXIL_DEB_VERSION})")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "ffmpeg")
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
  "real-time audiovisual show from 1999 in fourteen scenes\n"
  "A Linux port of a real-time audiovisual show written for MS-DOS in 1999\n"
  "with its own software renderer, qvRender: fourteen timed scenes at 320x200\n"
  "pixels in 256 colours, paced by a 70 Hz tick and timed by the song position\n"
  "of its music module. Every tick's picture and palette is computed as the\n"
  "original computed them.\n"
  "\n"
  "This package holds the show, vexil, and its asset tool, vexil-assets.\n"
  "The show can also record itself to a video file through ffmpeg.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME "vexil-data")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE "all")
string(CONCAT CPACK_DEBIAN_DATA_DESCRIPTION
  "data pack of the vexil audiovisual show\n"
  "The pictures, meshes, camera flights, colour tables and the song of vexil,\n"
  "a real-time audiovisual show from 1999, as its asset tool makes them.")

include(CPack)
