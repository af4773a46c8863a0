# Unity batches shaped by what each file costs to compile.
#
# A batch shares its headers and template instantiations, so few large
# batches make the cheapest build; but a batch of several heavy files is a
# unit that runs for a minute, holds back the end of a parallel build and
# recompiles slowly after an edit. So each program's files are cut into
# batches by estimated cost, in the order of the glob (a folder's files,
# which share the most, stay together):
# - a file that costs TAMRIC_UNITY_ALONE_SECONDS or more on its own is a unit
#   of its own: such files (the units that compile a family's readers and
#   writers once) share little with their neighbours;
# - the others fill a batch while its estimate stays under
#   TAMRIC_UNITY_UNIT_SECONDS and it holds at most TAMRIC_UNITY_BATCH files.
#   A batch is estimated as TAMRIC_UNITY_SHARED_SECONDS (the common headers
#   every file pays on its own) plus what each file costs beyond that.
#
# The costs come from cmake/unit-costs.txt, the CPU seconds of every file
# compiled on its own in the release tree ("<seconds> <path>" per line,
# written by `scripts/build-cost --record`). Files not in the table count as
# TAMRIC_UNITY_UNKNOWN_SECONDS. A stale table only changes the shape of the
# batches, never what is built.

# Off: plain batches of TAMRIC_UNITY_BATCH files in glob order. The clang
# tree (sanitizers and fuzzing) uses that: there every extra unit costs about
# twice the release tree's seconds of headers, and its total matters more
# than its longest unit.
option(TAMRIC_UNITY_BY_COST "Cut unity batches by the files' measured costs" ON)
set(TAMRIC_UNITY_UNIT_SECONDS 28 CACHE STRING
    "Estimated compile time (release, CPU seconds) a unity batch stays under")
set(TAMRIC_UNITY_ALONE_SECONDS 13 CACHE STRING
    "Compile time (release, CPU seconds) from which a file is a unit of its own")
set(TAMRIC_UNITY_SHARED_SECONDS 3 CACHE STRING
    "Compile time (release, CPU seconds) of the headers the files of a batch share")
set(TAMRIC_UNITY_UNKNOWN_SECONDS 5 CACHE STRING
    "Estimated compile time of a file missing from cmake/unit-costs.txt")
set(TAMRIC_UNIT_COSTS ${CMAKE_SOURCE_DIR}/cmake/unit-costs.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAMRIC_UNIT_COSTS})

# Costs are kept in tenths of a second, so that CMake's integer arithmetic
# serves.
function(_tamric_tenths seconds out)
  if(NOT seconds MATCHES "^([0-9]+)(\\.([0-9]))?")
    message(FATAL_ERROR "not a number of seconds: '${seconds}'")
  endif()
  set(tenths "${CMAKE_MATCH_3}")
  if(tenths STREQUAL "")
    set(tenths 0)
  endif()
  math(EXPR value "${CMAKE_MATCH_1} * 10 + ${tenths}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

if(EXISTS ${TAMRIC_UNIT_COSTS})
  file(STRINGS ${TAMRIC_UNIT_COSTS} _tamric_cost_lines REGEX "^[0-9]")
  foreach(line IN LISTS _tamric_cost_lines)
    if(NOT line MATCHES "^([0-9.]+) +(.+)$")
      message(FATAL_ERROR "cmake/unit-costs.txt: not '<seconds> <path>': ${line}")
    endif()
    set(_path "${CMAKE_MATCH_2}")
    _tamric_tenths(${CMAKE_MATCH_1} _cost)
    set_property(GLOBAL PROPERTY TAMRIC_UNIT_COST:${_path} ${_cost})
  endforeach()
endif()

# The key of a file in the table: its path below the source tree, or below
# the build tree for generated files.
function(_tamric_cost_key source out)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
  if(generated)
    file(RELATIVE_PATH key ${CMAKE_BINARY_DIR} ${path})
  else()
    file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${path})
  endif()
  set(${out} ${key} PARENT_SCOPE)
endfunction()

function(tamric_unity_batches target)
  if(NOT TAMRIC_UNITY_BUILD OR NOT TAMRIC_UNITY_BY_COST)
    return()
  endif()
  _tamric_tenths(${TAMRIC_UNITY_UNIT_SECONDS} cap)
  _tamric_tenths(${TAMRIC_UNITY_ALONE_SECONDS} alone)
  _tamric_tenths(${TAMRIC_UNITY_SHARED_SECONDS} shared)
  _tamric_tenths(${TAMRIC_UNITY_UNKNOWN_SECONDS} unknown)
  get_target_property(sources ${target} SOURCES)

  set(batches 0)
  set(load ${cap})    # a full batch: the first file opens a new one
  set(count 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    _tamric_cost_key(${source} key)
    get_property(cost GLOBAL PROPERTY TAMRIC_UNIT_COST:${key})
    if("${cost}" STREQUAL "")
      set(cost ${unknown})
    endif()
    # What the file adds to a batch: its cost beyond the shared headers,
    # and at least a tenth of its own.
    math(EXPR own "${cost} - ${shared}")
    math(EXPR least "${cost} / 10")
    if(own LESS least)
      set(own ${least})
    endif()
    if(cost GREATER_EQUAL alone)
      set(group ${batches})
      math(EXPR batches "${batches} + 1")
    else()
      math(EXPR grown "${load} + ${own}")
      if(grown GREATER cap OR count GREATER_EQUAL TAMRIC_UNITY_BATCH)
        set(current ${batches})
        math(EXPR batches "${batches} + 1")
        set(load ${shared})
        set(count 0)
      endif()
      math(EXPR load "${load} + ${own}")
      math(EXPR count "${count} + 1")
      set(group ${current})
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()
