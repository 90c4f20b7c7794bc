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
#     may use Qt.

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

# kestrel_write_core_sources(TABLE cells... FILE path): writes, one a line, "library|source" for
# every source of every core library, for cmake/check_core_sources.cmake to read.
function(kestrel_write_core_sources)
  cmake_parse_arguments(ARG "" "FILE" "TABLE" ${ARGN})
  kestrel_read_library_graph("${ARG_TABLE}")
  set(lines "")
  foreach(library IN LISTS KESTREL_GRAPH_ROWS)
    if(NOT KESTREL_KIND_${library} STREQUAL "core" OR NOT TARGET ${library})
      continue()
    endif()
    get_target_property(folder ${library} SOURCE_DIR)
    get_target_property(sources ${library} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
      string(APPEND lines "${library}|${source}\n")
    endforeach()
  endforeach()
  file(WRITE ${ARG_FILE} "${lines}")
endfunction()
