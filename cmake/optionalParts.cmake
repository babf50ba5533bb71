# The build's optional parts, each a named option, and the summary configure
# prints of what it found. Everything not named here is required: a missing
# required part stops configure with a message that says what to install.
#
# An option that is ON means "use it where it is installed": a wanted part
# that is missing is left out and the summary says so; OFF leaves it out
# without looking. scripts/setup installs every part (the peers with --bench).
option(PELLANDOR_SDL2 "The desktop screen backend, through SDL2 (libsdl2-dev)" ON)
option(PELLANDOR_SDL2_TTF "Text on the emulated screen, through SDL2_ttf (libsdl2-ttf-dev)" ON)
option(PELLANDOR_BENCHMARKS "The Google Benchmark suites under bench/ (libbenchmark-dev)" ON)
option(PELLANDOR_PEERS "The peer decoders that peerBench compares with (scripts/setup --bench)" ON)

# pellandor_report_part(<option> <found> <what was found or why not>)
# Records one line of the summary; `found` is a true or false value.
function(pellandor_report_part option found detail)
  if(NOT ${option})
    set(state "OFF")
  elseif(found)
    set(state "found")
  else()
    set(state "MISSING")
  endif()
  set_property(GLOBAL APPEND PROPERTY PELLANDOR_PARTS "${option}|${state}|${detail}")
endfunction()

# Prints the summary; called once, at the end of the top-level CMakeLists.
function(pellandor_print_summary)
  get_property(parts GLOBAL PROPERTY PELLANDOR_PARTS)
  message(STATUS "")
  message(STATUS "Optional parts (-D<option>=OFF leaves one out):")
  foreach(part IN LISTS parts)
    string(REPLACE "|" ";" fields "${part}")
    list(GET fields 0 option)
    list(GET fields 1 state)
    list(GET fields 2 detail)
    string(LENGTH "${option}" length)
    math(EXPR padding "22 - ${length}")
    string(REPEAT " " ${padding} pad)
    string(LENGTH "${state}" length)
    math(EXPR padding "8 - ${length}")
    string(REPEAT " " ${padding} pad2)
    message(STATUS "  ${option}${pad}${state}${pad2}${detail}")
  endforeach()
  message(STATUS "")
endfunction()
