# Fails when one of BINARIES (a list) loads SDL or X11, as ldd (LDD) lists
# what each one loads.
foreach(binary ${BINARIES})
  execute_process(COMMAND ${LDD} ${binary} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd could not read ${binary}")
  endif()
  string(REGEX MATCHALL "lib(SDL2[^ ]*|X11)[^ ]*\\.so[^ ]*" screen "${loaded}")
  if(screen)
    message(FATAL_ERROR "${binary} loads ${screen}")
  endif()
endforeach()
