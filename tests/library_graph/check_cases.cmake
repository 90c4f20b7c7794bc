# The library graph's checks refuse each broken rule, and accept a sound graph: the tiny project in
# fixture/ is configured once per case, with the fault the case names, and the configuration must
# fail with the message that names the fault. Then its core sources are read for Qt, and every
# source for includes of libraries it does not link.
#
#   cmake -DFIXTURE=<fixture folder> -DWORK=<build folder> -DCMAKE_DIR=<cmake folder>
#         -DGENERATOR=<generator> -DCXX=<compiler> -P check_cases.cmake
cmake_minimum_required(VERSION 3.25)

# case, then what the configuration must say (a regular expression), or "accepted".
set(cases
  good             "accepted"
  qt_in_core       "accepted"
  include_unlinked "accepted"
  upward_link      "fixture_model \\(layer 1\\) links fixture_engine \\(layer 2\\), which is not below it"
  same_layer       "fixture_model \\(layer 1\\) links fixture_tags \\(layer 1\\), which is not below it"
  core_links_qt    "fixture_engine is a core library and links Qt \\(Qt6::Widgets\\)"
  core_links_ui    "fixture_engine is a core library and links fixture_widgets, a ui library"
  no_row           "fixture_extra has no row in the library graph table"
  stale_row        "the library graph table has a row for fixture_gone, which no kestrel_library\\(\\) makes")

set(wrong "")
file(REMOVE_RECURSE ${WORK})

# Runs `command`; sets `rc` and `said` (its output, blanks and line breaks made single spaces).
macro(run_and_read)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}")
endmacro()

# Reads the fixture's sources, as configured for `case`, with the check `script` (in CMAKE_DIR).
# Without further arguments the check must accept them; otherwise it must fail saying each
# further argument (a regular expression) and naming no file matching `sound`.
function(expect_source_check case script sound)
  run_and_read(${CMAKE_COMMAND} -DMANIFEST=${WORK}/library_sources.txt -DSOURCE_ROOT=${FIXTURE}
               -P ${CMAKE_DIR}/${script})
  if(NOT ARGN)
    if(NOT rc EQUAL 0)
      list(APPEND wrong "${case}: ${script} refused sound sources: ${out}")
    endif()
  else()
    foreach(name IN LISTS ARGN)
      if(rc EQUAL 0 OR NOT said MATCHES "${name}")
        list(APPEND wrong "${case}: ${script} did not refuse with \"${name}\": ${out}")
      endif()
    endforeach()
    if(said MATCHES "${sound}")
      list(APPEND wrong "${case}: ${script} refused a sound file: ${out}")
    endif()
    message(STATUS "${case}: ${script} refused it as it must")
  endif()
  set(wrong "${wrong}" PARENT_SCOPE)
endfunction()

while(cases)
  list(POP_FRONT cases case expected)
  run_and_read(${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
               -DKESTREL_CMAKE_DIR=${CMAKE_DIR} -DCASE=${case})
  if(expected STREQUAL "accepted")
    if(NOT rc EQUAL 0)
      list(APPEND wrong "${case}: a sound graph was refused: ${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND wrong "${case}: the configuration went through")
  elseif(NOT said MATCHES "The library graph breaks its rules")
    list(APPEND wrong "${case}: the configuration failed, not for the graph: ${out}")
  elseif(NOT said MATCHES "${expected}")
    list(APPEND wrong "${case}: the fault is not named (${expected}): ${out}")
  else()
    message(STATUS "${case}: refused as it must be")
  endif()

  if(case STREQUAL "good")
    expect_source_check(good check_core_sources.cmake "")
    expect_source_check(good check_includes.cmake "")
  elseif(case STREQUAL "qt_in_core")
    expect_source_check(qt_in_core check_core_sources.cmake "dialog.cpp|widgets.cpp"
      "Core libraries name Qt"
      "fixture_engine: fixture/engine/owner_window.h includes <QString>"
      "fixture_engine: fixture/engine/owner_window.h declares the Qt class QWidget")
  elseif(case STREQUAL "include_unlinked")
    # A source including a header above it, a header including one of a library beside it, and
    # a core source including a header that its .cpp gives to the ui library.
    expect_source_check(include_unlinked check_includes.cmake "engine_dialog.cpp|uses_leaky.cpp|record.cpp"
      "Libraries include headers of libraries they do not link"
      "fixture_model: fixture/model/reads_engine.cpp includes \"engine/owner_window.h\" of fixture_engine, which fixture_model does not link"
      "fixture_tags: fixture/tags/leaky.h includes \"model/record.h\" of fixture_model, which fixture_tags does not link"
      "fixture_engine: fixture/engine/opens_dialog.cpp includes \"engine/engine_dialog.h\" of fixture_engine_ui, which fixture_engine does not link")
  endif()
endwhile()

if(wrong)
  list(JOIN wrong "\n" lines)
  message(FATAL_ERROR "${lines}")
endif()
