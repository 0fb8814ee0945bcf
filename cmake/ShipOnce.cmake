# A file that ships beside the program and that the user edits there (the
# settings file): a build puts the shipped one there where none exists, and
# replaces only a copy that nobody changed since the build put it there. A
# changed copy stays as the user left it, whatever the build ships.
#
# Usage: kelvix_ship_once(<target> <shipped file> <file beside the program>)
# The target runs at every build, so that a deleted copy comes back.
#
# The same file is the script that the target runs:
#   cmake -DSHIPPED=<file> -DINSTALLED=<file> -DRECORD=<file> -P ShipOnce.cmake
# RECORD keeps what the build put there last.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${SHIPPED}" shipped HEX)
  set(replace TRUE)
  if(EXISTS "${INSTALLED}")
    file(READ "${INSTALLED}" installed HEX)
    # Without a record (a build folder older than this rule) a copy equal to
    # the shipped file is taken as unchanged.
    set(recorded "${shipped}")
    if(EXISTS "${RECORD}")
      file(READ "${RECORD}" recorded HEX)
    endif()
    if(NOT installed STREQUAL recorded AND NOT installed STREQUAL shipped)
      set(replace FALSE)
    endif()
  endif()
  if(replace)
    foreach(file "${INSTALLED}" "${RECORD}")
      get_filename_component(folder "${file}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      file(COPY_FILE "${SHIPPED}" "${file}" ONLY_IF_DIFFERENT)
    endforeach()
  else()
    message(STATUS "${INSTALLED} holds changes of its own and is kept; the shipped file is ${SHIPPED}")
  endif()
  return()
endif()

set(KELVIX_SHIP_ONCE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kelvix_ship_once target shipped installed)
  get_filename_component(name "${installed}" NAME)
  add_custom_target(${target} ALL
                    COMMAND ${CMAKE_COMMAND} -DSHIPPED=${shipped} -DINSTALLED=${installed}
                            -DRECORD=${CMAKE_CURRENT_BINARY_DIR}/shipped/${name} -P ${KELVIX_SHIP_ONCE_SCRIPT}
                    VERBATIM)
endfunction()
