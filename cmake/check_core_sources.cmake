# Reads every source of the core libraries, and every project header they include (followed
# through the headers that include others), for Qt: an included Qt header, or a Qt class declared
# to be named in an interface ("class QWidget;"). Fails naming each one found.
#
#   cmake -DMANIFEST=<library_sources.txt> -DSOURCE_ROOT=<src folder> -P check_core_sources.cmake
#
# The manifest is written by kestrel_write_library_sources() (cmake/KestrelLibraries.cmake) when
# the build is configured; its "library|core|source" lines name the sources read here.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST OR NOT SOURCE_ROOT)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=file -DSOURCE_ROOT=folder -P check_core_sources.cmake")
endif()

# Qt's headers are QString, QtWidgets/QWidget and the like; none of the system's or ours is.
set(qt_include "^(Q[A-Za-z0-9]*|Qt[A-Za-z]+/.*)$")
set(qt_class "^[ \t]*class[ \t]+(Q[A-Z][A-Za-z0-9]*)[ \t]*;")

file(STRINGS ${MANIFEST} rows)
set(found "")
set(read "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^([^|]+)\\|core\\|(.+)$")
    continue()
  endif()
  set(library ${CMAKE_MATCH_1})
  set(source ${CMAKE_MATCH_2})
  set(pending ${source})
  while(pending)
    list(POP_FRONT pending file)
    if("${library}|${file}" IN_LIST read)
      continue()
    endif()
    list(APPEND read "${library}|${file}")
    file(RELATIVE_PATH shown ${SOURCE_ROOT}/.. ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*(#[ \t]*include|class[ \t]+Q)")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(included ${CMAKE_MATCH_1})
        if(included MATCHES "${qt_include}")
          list(APPEND found "${library}: ${shown} includes <${included}>")
        elseif(EXISTS ${SOURCE_ROOT}/${included} AND NOT IS_DIRECTORY ${SOURCE_ROOT}/${included})
          list(APPEND pending ${SOURCE_ROOT}/${included})
        endif()
      elseif(line MATCHES "${qt_class}")
        list(APPEND found "${library}: ${shown} declares the Qt class ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endwhile()
endforeach()

if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "Core libraries name Qt (only ui libraries and the program may):\n  ${lines}")
endif()
list(LENGTH read count)
message(STATUS "Core libraries name no Qt (${count} files read)")
