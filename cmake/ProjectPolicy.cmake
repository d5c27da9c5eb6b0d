# Build policy shared by every target of the project: link lookout_policy.
add_library(lookout_policy INTERFACE)
target_compile_features(lookout_policy INTERFACE cxx_std_20)
target_compile_options(lookout_policy INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
  -Wno-sign-conversion)
target_compile_definitions(lookout_policy INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH
  LOOKOUT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  LOOKOUT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  LOOKOUT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(LOOKOUT_WERROR)
  target_compile_options(lookout_policy INTERFACE -Werror)
endif()
# Checked string and memory calls of the C library where the size is known,
# in optimised builds (the sanitizer builds check every access already).
if(NOT LOOKOUT_SANITIZE AND NOT LOOKOUT_FUZZ)
  target_compile_options(lookout_policy INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endif()

# lookout_add_test(NAME SOURCES... LIBS ... [X11] [RELAY_SIM] [TIMEOUT s] [LABELS l...])
# One Qt Test executable per unit. Widget tests run offscreen; X11 tests are
# labelled so scripts/test can run them under xvfb-run. RELAY_SIM tests talk
# to the relay simulator: they get its path as RELAY_SIM and are left out
# when it is not built. LABELS adds CTest labels (e2e, faults, ...) so a group
# can be run on its own with ctest -L.
function(lookout_add_test name)
  # WRAPPER: a program and its arguments that run the test (dbus-run-session --).
  cmake_parse_arguments(T "X11;RELAY_SIM" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
  if(T_RELAY_SIM AND NOT TARGET relay-sim)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  if(LOOKOUT_SANITIZE)
    # The sanitizers make a test run about three times as long.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE lookout_policy Qt6::Test ${T_LIBS})
  # Helpers shared by several tests live in tests/common.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    LOOKOUT_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    LOOKOUT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_RELAY_SIM)
    target_compile_definitions(${name} PRIVATE RELAY_SIM="$<TARGET_FILE:relay-sim>")
    add_dependencies(${name} relay-sim)
  endif()
  if(T_WRAPPER)
    add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime")
  set(labels ${T_LABELS})
  if(T_X11)
    list(APPEND labels x11)
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/xdg-runtime)
file(CHMOD ${PROJECT_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Sanitizer builds. LOOKOUT_SANITIZE builds everything with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (float-cast-overflow too, which
# g++ leaves out of "undefined"); the first report ends the program.
# LOOKOUT_FUZZ (clang only) adds libFuzzer's coverage to the same sanitizers
# and builds the fuzz targets under fuzz/. Each wants its own build tree.
option(LOOKOUT_SANITIZE "Build with ASan, LSan and UBSan" OFF)
option(LOOKOUT_FUZZ "Build the libFuzzer targets (clang) with ASan and UBSan" OFF)
if(LOOKOUT_SANITIZE OR LOOKOUT_FUZZ)
  set(lookout_sanitizers -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${lookout_sanitizers})
  add_link_options(${lookout_sanitizers})
  add_compile_definitions(LOOKOUT_SANITIZE=1)
endif()
if(LOOKOUT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LOOKOUT_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
