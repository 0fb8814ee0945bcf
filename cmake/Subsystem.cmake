# One static library per subsystem folder, made of every .cpp in it.
# Usage: kelvix_subsystem(<name> [DEPS <lib>...])
function(kelvix_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The program's entry point and its global objects belong to the executable.
  list(FILTER sources EXCLUDE REGEX "/(main|globals)\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A test or benchmark program that runs on a build of the stand-in CAN
# library: built after it, and told its file name by KELVIX_SIM_CANLIB, the
# file the program would load in place of the vendor's library.
# Usage: kelvix_sim_canlib(<target> <library>)
function(kelvix_sim_canlib target lib)
  add_dependencies(${target} ${lib})
  target_compile_definitions(${target} PRIVATE KELVIX_SIM_CANLIB="$<TARGET_FILE_NAME:${lib}>")
endfunction()

# One GoogleTest executable per test folder, made of every .cpp in it.
# WINDOWS: the tests open real windows; they get the window layer's entry
# point, which starts wxWidgets before the tests run.
# CANLIB: the stand-in CAN library that the tests run on (kelvix_sim_canlib),
# linked for its test controls.
# APP_GLOBALS: the program's global single objects, for tests that run the
# application library in-process; the settings file is put beside them.
# Usage: kelvix_tests(<name> LIBS <lib>... [LABELS <label>...] [WINDOWS] [CANLIB <lib>] [APP_GLOBALS])
function(kelvix_tests name)
  cmake_parse_arguments(ARG "WINDOWS;APP_GLOBALS" "CANLIB" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_WINDOWS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/wx/wx_test_main.cpp)
    list(APPEND ARG_LIBS kelvix_wx)
  endif()
  if(ARG_APP_GLOBALS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/app_globals.cpp)
  endif()
  add_executable(test_${name} ${sources})
  if(ARG_APP_GLOBALS)
    # The program's code reads kelvix.ini beside it, also in a test built on
    # its own.
    add_dependencies(test_${name} kelvix_settings_file)
  endif()
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock Threads::Threads)
  # The settings file as it ships: the copy beside the program is the user's
  # to edit, so tests never read that one.
  target_compile_definitions(test_${name} PRIVATE KELVIX_SHIPPED_SETTINGS="${PROJECT_SOURCE_DIR}/resources/kelvix.ini")
  if(ARG_CANLIB)
    target_link_libraries(test_${name} PRIVATE ${ARG_CANLIB})
    kelvix_sim_canlib(test_${name} ${ARG_CANLIB})
  endif()
  # One label per suite (a list does not survive test discovery): the suite's
  # name, with "_threads" for suites that also run under ThreadSanitizer.
  set(label ${name})
  if("threads" IN_LIST ARG_LABELS)
    set(label ${name}_threads)
  endif()
  # Window tests share one X display: simulated mouse and keys must reach
  # the window of the test that sent them, so they run one at a time.
  set(lock "")
  if(ARG_WINDOWS)
    set(lock RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label} ${lock})
endfunction()
