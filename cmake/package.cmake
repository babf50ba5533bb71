# scripts/package: the install as one Debian package, pellandor_<version>_<arch>.deb,
# made by CPack. Its Depends come from dpkg-shlibdeps (the Debian packages of
# the shared libraries the programs load), plus the font the screen's text
# is drawn in. The development files come with it: the window layers'
# -dev packages are only suggested, needed by programs that link those layers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellandor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pellandor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GIF89a decoding and animation component, gifframes and PellandorPPC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The component's headers, static libraries, CMake package and pkg-config file;\n"
  "gifframes, the command-line tool and desktop GIF viewer; and PellandorPPC, the\n"
  "emulated handheld program, with its demo files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pellandor developers <pellandor@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake, pkg-config, libsdl2-dev, libsdl2-ttf-dev, libx11-dev")
include(CPack)
