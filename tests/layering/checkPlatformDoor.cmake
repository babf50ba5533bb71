# Fails when a layer reaches the platform past its doors. Every file under
# gif/, frames/, display/, pellandor/ and app/ includes platform headers only
# through the doors, platform/<service>.h; and none of the layers below the
# host program includes a door of the window system (windows, resources) or
# platform/platform.h, which gathers them all. -DROOT=<source tree>.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
set(windowDoors platform/platform.h platform/windowCalls.h platform/resourceCalls.h)
set(offenders)
foreach(layer gif frames display pellandor app)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.c)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"platform/")
    file(RELATIVE_PATH name ${ROOT} ${source})
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^platform/[A-Za-z]+\\.h$")
        list(APPEND offenders "${name}: ${header} is no door")
      elseif(NOT layer STREQUAL "app" AND header IN_LIST windowDoors)
        list(APPEND offenders "${name}: ${header} reaches the window system")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "platform headers reached past their doors:\n  ${text}")
endif()
