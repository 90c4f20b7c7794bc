# Kestrel's libraries and the rules of the graph they form. The graph itself is one table, in
# src/CMakeLists.txt: a row per library giving its layer and its kind. docs/architecture.md draws
# it and says what each library owns.
#
# The rules, checked once every library is defined:
#   - every library made by kestrel_library() has a row, and every row names such a library;
#   - a library links only libraries of a lower layer, so the graph has no cycle;
#   - a "core" library links no Qt and only core libraries. Its sources are then compiled without
#     any Qt include path, and the test LibraryGraph.CoreLibrariesNameNoQt reads them (and the
#     project headers they include) for a Qt include or a Qt class named in their interfaces;
#   - "ui" libraries (the Qt side of a subsystem, and the shared Qt helpers) and the "program"
#     may use Qt;
#   - a file of a library includes project headers ("folder/file.h" under src/) only of that
#     library or of libraries it links, directly or through others. A header belongs to the
#     library that lists it or the .cpp of the same name among its sources; otherwise to the
#     library of its folder (the lowest-layer library with sources there: the folder's core
#     library). The test LibraryGraph.IncludesFollowLinks reads every source, and every project
#     header they reach, with cmake/check_includes.cmake: a library that includes a header of one
#     it does not link compiles, but fails to link in a program that needs the code behind it.

# kestrel_library(name SOURCES files... DEPS libs...): one static library of Kestrel, entered in
# the graph under its name.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KESTREL_LIBRARIES ${name})
endfunction()

# Reads the table (a flat list: library, layer, kind, ...) into KESTREL_LAYER_<library> and
# KESTREL_KIND_<library> in the caller's scope, and the library names into KESTREL_GRAPH_ROWS.
# A malformed table stops the configuration.
macro(kestrel_read_library_graph table)
  set(KESTREL_GRAPH_ROWS "")
  set(_graph_cells ${table})
  list(LENGTH _graph_cells _graph_cell_count)
  math(EXPR _graph_rest "${_graph_cell_count} % 3")
  if(NOT _graph_rest EQUAL 0)
    message(FATAL_ERROR "The library graph table needs three cells a row (library, layer, kind)")
  endif()
  while(_graph_cells)
    list(POP_FRONT _graph_cells _graph_name _graph_layer _graph_kind)
    if(NOT _graph_layer MATCHES "^[0-9]+$" OR NOT _graph_kind MATCHES "^(core|ui|program)$")
      message(FATAL_ERROR "The library graph row \"${_graph_name} ${_graph_layer} ${_graph_kind}\" "
                          "needs a layer number and a kind: core, ui or program")
    endif()
    list(APPEND KESTREL_GRAPH_ROWS ${_graph_name})
    set(KESTREL_LAYER_${_graph_name} ${_graph_layer})
    set(KESTREL_KIND_${_graph_name} ${_graph_kind})
  endwhile()
endmacro()

# kestrel_check_library_graph(TABLE cells...): stops the configuration, naming every broken rule,
# when the libraries defined so far do not keep to the table.
function(kestrel_check_library_graph)
  cmake_parse_arguments(ARG "" "" "TABLE" ${ARGN})
  kestrel_read_library_graph("${ARG_TABLE}")
  get_property(libraries GLOBAL PROPERTY KESTREL_LIBRARIES)
  set(broken "")
  foreach(library IN LISTS libraries)
    if(NOT DEFINED KESTREL_LAYER_${library})
      list(APPEND broken "${library} has no row in the library graph table")
      continue()
    endif()
    set(layer ${KESTREL_LAYER_${library}})
    set(kind ${KESTREL_KIND_${library}})
    get_target_property(links ${library} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^Qt[0-9]*::")
        if(kind STREQUAL "core")
          list(APPEND broken "${library} is a core library and links Qt (${link})")
        endif()
      elseif(DEFINED KESTREL_LAYER_${link})
        if(NOT KESTREL_LAYER_${link} LESS layer)
          list(APPEND broken
               "${library} (layer ${layer}) links ${link} (layer ${KESTREL_LAYER_${link}}), which is not below it")
        endif()
        if(kind STREQUAL "core" AND NOT KESTREL_KIND_${link} STREQUAL "core")
          list(APPEND broken "${library} is a core library and links ${link}, a ${KESTREL_KIND_${link}} library")
        endif()
      endif()
    endforeach()
  endforeach()
  foreach(row IN LISTS KESTREL_GRAPH_ROWS)
    if(NOT row IN_LIST libraries)
      list(APPEND broken "the library graph table has a row for ${row}, which no kestrel_library() makes")
    endif()
  endforeach()
  if(broken)
    list(JOIN broken "\n  " lines)
    message(FATAL_ERROR "The library graph breaks its rules (see docs/architecture.md):\n  ${lines}")
  endif()
endfunction()

# kestrel_write_library_sources(TABLE cells... FILE path): writes the manifest the source checks
# read (cmake/check_core_sources.cmake, cmake/check_includes.cmake), one fact a line:
#   library|kind|source     for every source of every library in the table (an absolute path);
#   library|links|a b ...   for every library, the libraries of the table it links, directly or
#                           through others.
# Libraries come lowest layer first, so a reader meets a folder's core library before its ui one.
function(kestrel_write_library_sources)
  cmake_parse_arguments(ARG "" "FILE" "TABLE" ${ARGN})
  kestrel_read_library_graph("${ARG_TABLE}")
  set(by_layer "")
  foreach(library IN LISTS KESTREL_GRAPH_ROWS)
    list(APPEND by_layer "${KESTREL_LAYER_${library}}|${library}")
  endforeach()
  list(SORT by_layer COMPARE NATURAL)
  set(lines "")
  foreach(row IN LISTS by_layer)
    string(REGEX REPLACE "^[0-9]+\\|" "" library "${row}")
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(folder ${library} SOURCE_DIR)
    get_target_property(sources ${library} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      string(APPEND lines "${library}|${KESTREL_KIND_${library}}|${source}\n")
    endforeach()
    # What it links, followed through every library of the table it reaches.
    set(linked "")
    set(pending ${library})
    while(pending)
      list(POP_FRONT pending current)
      get_target_property(links ${current} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(DEFINED KESTREL_LAYER_${link} AND TARGET ${link} AND NOT link IN_LIST linked)
          list(APPEND linked ${link})
          list(APPEND pending ${link})
        endif()
      endforeach()
    endwhile()
    list(SORT linked)
    list(JOIN linked " " linked)
    string(APPEND lines "${library}|links|${linked}\n")
  endforeach()
  file(WRITE ${ARG_FILE} "${lines}")
endfunction()
