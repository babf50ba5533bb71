# What `cmake --install <build> --prefix P` puts under P: the library API's
# two headers as <pellandor/animation.h> and <pellandor/pellandor.h>, the
# shared library libpellandor.so.1 (with its libpellandor.so link) and the
# static libpellandor.a, the CMake package Pellandor (Pellandor::pellandor,
# the shared library, and Pellandor::pellandor_static), the pkg-config file
# pellandor.pc; and, when built, the tools and the program with its demo data.
# Nothing else of the tree is installed: its layers are this build's own.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Folders the install makes are 0755 and files keep their own modes,
# whatever the umask of whoever installs (or packages) them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PELLANDOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pellandor)
set(PELLANDOR_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/pellandor)
set(PELLANDOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pellandor)

# Components, for the packages made from one install: runtime (the shared
# library), development (headers, static library, CMake package, pkg-config),
# tools (gifframes) and viewer (gifframes play, pellandorppc and its data).
install(TARGETS pellandor pellandor_static EXPORT PellandorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PELLANDOR_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pellandor COMPONENT development)

# The CMake package: the two targets, and the threads the static one needs.
install(EXPORT PellandorTargets NAMESPACE Pellandor:: DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PellandorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PellandorConfig.cmake INSTALL_DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PellandorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PellandorConfig.cmake ${PROJECT_BINARY_DIR}/PellandorConfigVersion.cmake
  DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR} COMPONENT development)

# pellandor.pc: the shared library by default; `pkg-config --static` adds
# what the static library needs beside it (the C++ runtime, for a C program,
# and threads). Its prefix is found from where the file lies, so an install
# under any --prefix is right.
file(RELATIVE_PATH pkgConfigToPrefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pellandor.pc.in ${PROJECT_BINARY_DIR}/pellandor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pellandor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# The programs: gifframes on the PATH with its viewer under libexec, where
# gifframes looks for it; pellandorppc with its demo files under share,
# where it looks for its data root.
if(PELLANDOR_BUILD_TOOLS AND TARGET gifframes)
  install(TARGETS gifframes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(TARGETS gifframes-play RUNTIME DESTINATION ${PELLANDOR_INSTALL_LIBEXECDIR} COMPONENT viewer)
  # The viewer's desktop entry, which also makes it a program for image/gif.
  install(FILES ${PROJECT_SOURCE_DIR}/tools/gifframes/gifframes-play.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT viewer)
endif()
if(PELLANDOR_BUILD_APP AND TARGET pellandorppc)
  install(TARGETS pellandorppc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT viewer)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Pellandor DESTINATION ${PELLANDOR_INSTALL_DATADIR}/data
    COMPONENT viewer FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
endif()
