# What `cmake --install <build> --prefix P` puts under P: the component's
# headers under include/pellandor (so both <pellandor/gif/gifReader.h> and the
# headers' own "gif/..." includes resolve), each layer's library as its own
# target of the CMake package Pellandor (Pellandor::gif, Pellandor::display,
# Pellandor::platform_core, ...), the pkg-config file pellandor.pc, the tools
# and the program with its demo data.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PELLANDOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/pellandor)
set(PELLANDOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pellandor)
set(PELLANDOR_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/pellandor)
set(PELLANDOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pellandor)

# Makes one library installable as Pellandor::<target>: the file becomes
# libpellandor_<target>.a (names such as libgif.a belong to other packages),
# its include path into the source tree counts in the build tree only, and
# it joins the export set. One call per library, in any order; a second
# argument names the target in the package when it differs from the build's.
function(pellandor_install_library target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(name ${target})
  if(ARGC GREATER 1)
    set(name ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME pellandor_${name} EXPORT_NAME ${name})
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    set(buildOnly "")
    foreach(dir IN LISTS includes)
      if(dir STREQUAL PROJECT_SOURCE_DIR)
        list(APPEND buildOnly "$<BUILD_INTERFACE:${dir}>")
      else()
        list(APPEND buildOnly "${dir}")
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${buildOnly}")
  endif()
  # A link written as "this target if the build has it" is decided now that
  # every target is known, so that the installed package names it too.
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    set(decided "")
    foreach(link IN LISTS links)
      if(link MATCHES "^\\$<TARGET_NAME_IF_EXISTS:([A-Za-z0-9_]+)>$")
        if(TARGET ${CMAKE_MATCH_1})
          list(APPEND decided ${CMAKE_MATCH_1})
        endif()
      else()
        list(APPEND decided "${link}")
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${decided}")
  endif()
  install(TARGETS ${target} EXPORT PellandorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${PELLANDOR_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

pellandor_install_library(platform_core)
pellandor_install_library(platform_posix)
pellandor_install_library(platform_software)
pellandor_install_library(platform_headless)
pellandor_install_library(platform_text)
pellandor_install_library(platform_sdl)
pellandor_install_library(platform_resources)
pellandor_install_library(platform_window)
pellandor_install_library(gif)
pellandor_install_library(frames)
pellandor_install_library(display)
pellandor_install_library(pellandorAnimation animation)

# The headers, in the tree's own layout below include/pellandor; the library
# API's own header at its top, as <pellandor/animation.h>.
install(FILES ${PROJECT_SOURCE_DIR}/pellandor/animation.h DESTINATION ${PELLANDOR_INSTALL_INCLUDEDIR})
foreach(layer platform gif frames display)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer} DESTINATION ${PELLANDOR_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
endforeach()

# The CMake package: the targets, and what their own links need found first.
install(EXPORT PellandorTargets NAMESPACE Pellandor:: DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PellandorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PellandorConfig.cmake INSTALL_DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PellandorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PellandorConfig.cmake ${PROJECT_BINARY_DIR}/PellandorConfigVersion.cmake
  DESTINATION ${PELLANDOR_INSTALL_CMAKEDIR})

# pellandor.pc: the library API and the layers it stands on, none of them a
# window system, most dependent first (the order a static link needs). Its
# prefix is found from where the file lies, so an install under any --prefix
# is right.
set(PELLANDOR_PKGCONFIG_LIBRARIES animation display frames gif platform_software platform_posix platform_core)
set(pkgConfigLibs "")
foreach(library IN LISTS PELLANDOR_PKGCONFIG_LIBRARIES)
  string(APPEND pkgConfigLibs " -lpellandor_${library}")
endforeach()
file(RELATIVE_PATH pkgConfigToPrefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pellandor.pc.in ${PROJECT_BINARY_DIR}/pellandor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pellandor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The programs: gifframes on the PATH with its viewer under libexec, where
# gifframes looks for it; pellandorppc with its demo files under share,
# where it looks for its data root.
if(TARGET gifframes)
  install(TARGETS gifframes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS gifframes-play RUNTIME DESTINATION ${PELLANDOR_INSTALL_LIBEXECDIR})
  # The viewer's desktop entry, which also makes it a program for image/gif.
  install(FILES ${PROJECT_SOURCE_DIR}/tools/gifframes/gifframes-play.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
if(TARGET pellandorppc)
  install(TARGETS pellandorppc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Pellandor DESTINATION ${PELLANDOR_INSTALL_DATADIR}/data)
endif()
