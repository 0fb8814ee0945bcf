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
  # Every file is replaced as the program saves its own: written beside it
  # and renamed over it, so that a build killed at any moment leaves the old
  # file or the new one, whole.
  function(replace_whole from to)
    get_filename_component(folder "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}" "${to}.new")
    file(RENAME "${to}.new" "${to}")
  endfunction()

  # The record of a replacement under way: it names the new file as the
  # build's own before the copy is replaced, and becomes RECORD after, so
  # that a kill between the two never makes a copy nobody changed look like
  # the user's, nor the user's like the build's.
  set(pending "${RECORD}.pending")
  # What a killed build left half written.
  file(REMOVE "${INSTALLED}.new" "${pending}.new")

  file(READ "${SHIPPED}" shipped HEX)
  set(installed "")
  if(EXISTS "${INSTALLED}")
    file(READ "${INSTALLED}" installed HEX)
  endif()
  # A replacement that a kill cut short: done when the copy is the new file.
  if(EXISTS "${pending}")
    file(READ "${pending}" pendingText HEX)
    if(EXISTS "${INSTALLED}" AND installed STREQUAL pendingText)
      file(RENAME "${pending}" "${RECORD}")
    else()
      file(REMOVE "${pending}")
    endif()
  endif()
  # Without a record (a build folder older than this rule) a copy equal to
  # the shipped file is taken as unchanged.
  set(recorded "${shipped}")
  if(EXISTS "${RECORD}")
    file(READ "${RECORD}" recorded HEX)
  endif()

  if(EXISTS "${INSTALLED}" AND NOT installed STREQUAL recorded AND NOT installed STREQUAL shipped)
    message(STATUS "${INSTALLED} holds changes of its own and is kept; the shipped file is ${SHIPPED}")
  elseif(NOT EXISTS "${INSTALLED}" OR NOT EXISTS "${RECORD}" OR NOT installed STREQUAL shipped
         OR NOT recorded STREQUAL shipped)
    replace_whole("${SHIPPED}" "${pending}")
    if(NOT EXISTS "${INSTALLED}" OR NOT installed STREQUAL shipped)
      replace_whole("${SHIPPED}" "${INSTALLED}")
    endif()
    file(RENAME "${pending}" "${RECORD}")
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
