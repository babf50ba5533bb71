# scripts/package: the install as Debian splits a library and its programs,
# five packages made by CPack from the install's components:
#   libpellandor1      the shared library (component runtime)
#   libpellandor-dev   headers, static library, CMake package, pkg-config
#   pellandor-tools    gifframes, without the viewer: no SDL
#   pellandor-viewer   gifframes play's viewer and pellandorppc with its data
#   python3-pellandor  the Python module (component python; plain Python, so
#                      Architecture: all)
# Each has the copyright file and changelog Debian policy asks for under
# /usr/share/doc/<package>; pellandor-tools has gifframes's manual page,
# pellandor-viewer pellandorppc's. Programs and the shared library are
# stripped; the shared library comes with its shlibs (what a package built
# against it depends on) and the ldconfig trigger; python3-pellandor
# compiles its module when installed and removes the byte code again when
# removed, as Debian's Python packages do (cmake/debian/<package>/ has
# those scripts, named as they go into the package).
# scripts/check-packages installs them on a fresh Debian 12.
# Depends come from dpkg-shlibdeps (the packages of the shared libraries each
# one's programs load), plus the packages of our own they run or need.
# Installed folders are 0755 whatever the builder's umask (install.cmake,
# and scripts/package sets its own umask too).
# The maintainer is the team's own identity, the one its commits carry; a
# distributor sets theirs.
set(PELLANDOR_MAINTAINER "Pellandor maintainers <maintainers@users.noreply.c-seed-7c14af08.example>" CACHE STRING
  "The Debian packages' Maintainer field")

set(pellandorPackages runtime libpellandor1 development libpellandor-dev tools pellandor-tools viewer pellandor-viewer python python3-pellandor)

# The copyright file (machine-readable, the MIT licence indented as the
# format asks) and the changelog, gzipped as policy wants (-n: no name or
# time stamp, so the package is the same from build to build).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenseText)
string(REGEX REPLACE "\n\n" "\n.\n" licenseText "${licenseText}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licenseText "\n${licenseText}")
string(STRIP "${licenseText}" licenseText)
set(PELLANDOR_LICENSE_TEXT " ${licenseText}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
find_program(PELLANDOR_GZIP gzip REQUIRED)
execute_process(COMMAND ${PELLANDOR_GZIP} -9nf ${PROJECT_BINARY_DIR}/debian/changelog)
foreach(page gifframes.1 pellandorppc.1)
  execute_process(COMMAND ${PELLANDOR_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/${page}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/${page}.gz)
endforeach()

while(pellandorPackages)
  list(POP_FRONT pellandorPackages component package)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endwhile()
if(PELLANDOR_BUILD_TOOLS)
  install(FILES ${PROJECT_BINARY_DIR}/debian/gifframes.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  # The desktop entry runs gifframes, which pellandor-tools has: lintian is
  # told so, as it looks at one package alone.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/pellandor-viewer/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pellandor-viewer COMPONENT viewer)
endif()
if(PELLANDOR_BUILD_APP)
  install(FILES ${PROJECT_BINARY_DIR}/debian/pellandorppc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT viewer)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(PELLANDOR_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL tools viewer)
endif()
if(PELLANDOR_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_PACKAGE_NAME pellandor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pellandor")
set(CPACK_PACKAGE_CONTACT "${PELLANDOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELLANDOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Only libpellandor1 holds a shared library, so only it gets a shlibs file:
# "libpellandor 1 libpellandor1 (>= <version>)", any later 1.x serving.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(pellandorExact "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The loader's cache is remade through dpkg's ldconfig trigger (CPack also
# writes a postinst and postrm calling ldconfig for a library in /usr/lib).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/libpellandor1/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "GIF decoding and animation library
libpellandor decodes GIF87a and GIF89a animations as browsers show them (or as
the Pellandor handheld did), frame by frame or whole, from files, memory or
bytes as they arrive, with seeking, premultiplied BGRA frames and the
rectangle each frame changed. This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libpellandor1 ${pellandorExact}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake, pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "GIF decoding and animation library (development files)
The headers <pellandor/pellandor.h> (C) and <pellandor/animation.h> (C++), the
static library (position-independent, so it may go into a plugin), the CMake
package Pellandor and the pkg-config file pellandor.pc.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "pellandor-viewer")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "GIF animation inspector and renderer
gifframes prints a GIF's structure and frames, writes its frames as PNG files
or its images' colour indices, and times decoding. Needs no display: the
viewer behind 'gifframes play' is in pellandor-viewer.")

set(CPACK_DEBIAN_VIEWER_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "pellandor-tools ${pellandorExact}, fonts-dejavu-core")
set(CPACK_COMPONENT_VIEWER_DESCRIPTION "GIF animation viewer and the PellandorPPC program
The desktop window of 'gifframes play', and PellandorPPC, the emulated
handheld program, with its demo files.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libpellandor1 ${pellandorExact}, python3, python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/python3-pellandor/postinst
  ${PROJECT_SOURCE_DIR}/cmake/debian/python3-pellandor/prerm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "GIF decoding and animation library (Python 3 module)
The module pellandor: a GIF's frames as NumPy arrays, from files, bytes or
bytes as they arrive, with seeking, the rectangle each frame changed and
the animation's description, over libpellandor through ctypes. Threads
decode in parallel.")
include(CPack)
