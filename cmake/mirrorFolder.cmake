# Makes TARGET a copy of SOURCE: what SOURCE holds is copied over (where
# it differs), and whatever TARGET holds that SOURCE does not, file or folder, is
# removed, so a file renamed or deleted in SOURCE is gone from the copy too.
#   cmake -DSOURCE=dir -DTARGET=dir -P mirrorFolder.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${SOURCE}" OR NOT TARGET)
  message(FATAL_ERROR "mirrorFolder: give -DSOURCE=<existing folder> -DTARGET=<folder>")
endif()
file(GLOB_RECURSE wanted LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
if(IS_DIRECTORY "${TARGET}")
  file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${TARGET}" "${TARGET}/*")
  foreach(entry IN LISTS present)
    if(NOT entry IN_LIST wanted)
      file(REMOVE_RECURSE "${TARGET}/${entry}")
    endif()
  endforeach()
endif()
# By content, not time stamps: a file rewritten within the same second as
# its copy is still copied.
foreach(entry IN LISTS wanted)
  if(IS_DIRECTORY "${SOURCE}/${entry}")
    file(MAKE_DIRECTORY "${TARGET}/${entry}")
  else()
    file(COPY_FILE "${SOURCE}/${entry}" "${TARGET}/${entry}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
