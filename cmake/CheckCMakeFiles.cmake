# cmake -DROOT=<source tree> -P CheckCMakeFiles.cmake
#
# Fails when a CMake file of the tree looks as if a C++ formatter had been
# run over it: a path such as ${PROJECT_SOURCE_DIR}/src split around its
# slash (the compiler then gets -I/ and a folder that does not exist), or a
# comment glued to its "#". clang-format is for the C++ files only
# (scripts/format).
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not set")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false
  ${ROOT}/CMakeLists.txt ${ROOT}/*/CMakeLists.txt ${ROOT}/*.cmake)
set(found "")
set(checked 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  # Build trees hold CMake files of their own.
  if(rel MATCHES "^build" OR rel MATCHES "/CMakeFiles/" OR rel MATCHES "^\\.")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${f} lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "}[ \t]+/|}/[ \t]+[A-Za-z_$]")
      string(APPEND found "\n  ${rel}:${n}: a path split around its slash: ${line}")
    elseif(line MATCHES "^[ \t]*#[A-Za-z(]")
      string(APPEND found "\n  ${rel}:${n}: a comment glued to its #: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "CMake files run through a C++ formatter:${found}")
endif()
message(STATUS "${checked} CMake files checked")
