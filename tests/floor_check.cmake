# Fails when a source file includes a header of a folder above its own floor, or Qt outside a ui
# folder or apps/. The floors are the folders of CORVEX_SOURCE_FOLDERS in the root CMakeLists.txt,
# bottom first; a file belongs to the longest floor its path starts with, and tests/<floor> to
# that floor.
#
# cmake -DROOT=<source folder> -DFLOORS="platform;engine/model;..." -P floor_check.cmake

function(floor_of path out)
  set(best -1)
  set(bestLength 0)
  set(index 0)
  foreach(floor IN LISTS FLOORS)
    string(LENGTH "${floor}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${floor}/" AND length GREATER bestLength)
      set(best ${index})
      set(bestLength ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/*.h ${ROOT}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  set(path ${source})
  if(path MATCHES "^build/|^bench/|^tests/support/|^tests/tools/|^cmake/")
    continue()
  endif()
  # Qt stays in the ui folders and the programs, so that the core builds without it.
  if(NOT source MATCHES "(^|/)ui/|^apps/")
    file(STRINGS ${ROOT}/${source} qtIncludes REGEX "^#include <Q")
    if(qtIncludes)
      string(APPEND faults "  ${source} includes Qt outside a ui folder\n")
    endif()
  endif()
  string(REGEX REPLACE "^tests/" "" path "${path}")
  floor_of("${path}" own)
  if(own EQUAL -1)
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "^tests/" "" header "${header}")
    floor_of("${header}" floor)
    if(floor GREATER own)
      list(GET FLOORS ${floor} upper)
      string(APPEND faults "  ${source} includes ${header} (floor ${upper} is above it)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run up the floors or bring Qt into the core:\n${faults}")
endif()
