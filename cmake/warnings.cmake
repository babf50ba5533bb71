# The compiler's warnings, on this tree's own targets only: set per target
# rather than for the directory, so that a project adding this one keeps its
# own flags and its targets get none of ours.
#
# pellandor_add_warning_flags(<folder>): every target made under the folder,
# its subfolders included, gets -Wall -Wextra ahead of its own options (so a
# target's own -Wno-... still wins). Called once every target exists.
function(pellandor_add_warning_flags folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT options)
        set(options "")
      endif()
      set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;${options}")
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    pellandor_add_warning_flags(${sub})
  endforeach()
endfunction()
