# The parts built beside the library, each an option:
#   PELLANDOR_BUILD_TESTS  the GoogleTest suites (GoogleTest is looked for only then)
#   PELLANDOR_BUILD_TOOLS  gifframes and its viewer, installed
#   PELLANDOR_BUILD_APP    pellandorppc with its demo files, installed
#   PELLANDOR_BUILD_BENCH  the benchmarks under bench/
#   PELLANDOR_BUILD_PYTHON the Python module pellandor, installed (and its
#                          tests, with the others')
#   PELLANDOR_BUILD_FUZZ   the fuzz targets' replay runners (PELLANDOR_FUZZ=ON
#                          under clang makes them libFuzzer binaries too)
# Each defaults to on when this is the top-level project and off when another
# project adds it (add_subdirectory, FetchContent), which then gets the
# library alone. A part another part needs is built for it but installed only
# when asked for: the tests run gifframes and the host program's shell.
set(pellandorDefault ${PROJECT_IS_TOP_LEVEL})
set(pellandorTestsDefault ${PROJECT_IS_TOP_LEVEL})
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
  set(pellandorTestsDefault OFF)
endif()
option(PELLANDOR_BUILD_TESTS "Build the test suites (needs GoogleTest)" ${pellandorTestsDefault})
option(PELLANDOR_BUILD_TOOLS "Build and install gifframes and its viewer" ${pellandorDefault})
option(PELLANDOR_BUILD_APP "Build and install pellandorppc and its demo files" ${pellandorDefault})
option(PELLANDOR_BUILD_BENCH "Build the benchmarks" ${pellandorDefault})
option(PELLANDOR_BUILD_PYTHON "Install the Python module pellandor (ctypes, nothing compiled)" ${pellandorDefault})
option(PELLANDOR_FUZZ "Build the fuzz targets as libFuzzer binaries too (needs clang)" OFF)
option(PELLANDOR_BUILD_FUZZ "Build the fuzz targets' replay runners" ${pellandorDefault})
if(PELLANDOR_FUZZ)
  set(PELLANDOR_BUILD_FUZZ ON)
endif()

# What the parts asked for need built.
set(PELLANDOR_NEEDS_TOOLS OFF)
if(PELLANDOR_BUILD_TOOLS OR PELLANDOR_BUILD_TESTS OR PELLANDOR_BUILD_BENCH OR PELLANDOR_BUILD_FUZZ)
  set(PELLANDOR_NEEDS_TOOLS ON)
endif()
set(PELLANDOR_NEEDS_APP OFF)
if(PELLANDOR_BUILD_APP OR PELLANDOR_BUILD_TESTS OR PELLANDOR_BUILD_BENCH OR PELLANDOR_BUILD_FUZZ)
  set(PELLANDOR_NEEDS_APP ON)
endif()
