# Turns a binary file into a C++ source defining it as a const byte array:
#   cmake -DINPUT=file.res -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=include/path.h
#         -P embedResources.cmake
# defines `const unsigned char name[]` and `const size_t nameSize`. The array
# is 4-byte aligned, as the resource image's own layout expects.
foreach(var INPUT OUTPUT SYMBOL HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embedResources.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")

# Sixteen bytes to a line, each as 0xNN.
string(REPEAT "[0-9a-f]" 32 lineOfHex)
string(REGEX REPLACE "(${lineOfHex})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPLACE "\n" "\n    " bytes "${bytes}")
if(size EQUAL 0)
  set(bytes "0")  # an array cannot be empty; the size says 0
endif()

get_filename_component(inputName "${INPUT}" NAME)
set(text "// Generated from ${inputName} by cmake/embedResources.cmake; do not edit.
#include \"${HEADER}\"

alignas(4) extern const unsigned char ${SYMBOL}[] = {
    ${bytes}
};
extern const size_t ${SYMBOL}Size = ${size};
")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
