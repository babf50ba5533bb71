cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks the viewer's desktop
# entry there: an application that runs `gifframes play` on the files it is
# given and is offered for image/gif.
#   cmake -DBUILD=<build> -DWORK=<scratch> -P desktopEntryTest.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}" RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install failed (${status}):\n${err}")
endif()
set(entry "${WORK}/share/applications/gifframes-play.desktop")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "share/applications/gifframes-play.desktop was not installed")
endif()
file(STRINGS "${entry}" lines)
foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=gifframes play %F" "MimeType=image/gif;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line '${wanted}'")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/bin/gifframes")
  message(FATAL_ERROR "the entry's program bin/gifframes was not installed")
endif()
file(REMOVE_RECURSE "${WORK}")
