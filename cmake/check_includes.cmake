# Reads every source of every library, and every project header they include (followed through
# the headers that include others), for a project header of a library the file's own library does
# not link. Such an include compiles, since every library sees the whole of src/, but the code
# behind the header is missing when a program links the lower library without the other: the
# fault then shows only when some test program fails to link. Fails naming each one found.
#
#   cmake -DMANIFEST=<library_sources.txt> -DSOURCE_ROOT=<src folder> -P check_includes.cmake
#
# The manifest is written by kestrel_write_library_sources() (cmake/KestrelLibraries.cmake) when
# the build is configured: "library|kind|source" for every source, "library|links|a b ..." for
# what each library links, directly or through others.
#
# Which library a file belongs to:
#   - a source belongs to the library that lists it (each library listing it, if several do);
#   - a header "folder/name.h" belongs to the library that lists it or "folder/name.cpp" among its
#     sources;
#   - otherwise to the library of its folder: the lowest-layer library with sources in that folder,
#     that is the folder's core library where it has one (engine/ -> kestrel_engine).
# A project header is one that exists under SOURCE_ROOT by the name it is included with.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST OR NOT SOURCE_ROOT)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=file -DSOURCE_ROOT=folder -P check_includes.cmake")
endif()

# The manifest into: sources (library|file pairs to read), lister_<file> (the libraries listing a
# file), links_<library>, and folder_library_<folder> (the first library with sources in the
# folder: the manifest lists the lowest layers first).
file(STRINGS ${MANIFEST} rows)
set(sources "")
foreach(row IN LISTS rows)
  if(row MATCHES "^([^|]+)\\|links\\|(.*)$")
    string(REPLACE " " ";" links_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(row MATCHES "^([^|]+)\\|[a-z]+\\|(.+)$")
    set(library ${CMAKE_MATCH_1})
    file(RELATIVE_PATH file ${SOURCE_ROOT} ${CMAKE_MATCH_2})
    list(APPEND sources "${library}|${file}")
    list(APPEND lister_${file} ${library})
    cmake_path(GET file PARENT_PATH folder)
    if(NOT DEFINED folder_library_${folder})
      set(folder_library_${folder} ${library})
    endif()
  endif()
endforeach()

# The library a project header belongs to, into `out` (empty when none does).
function(header_library header out)
  set(owner "")
  string(REGEX REPLACE "\\.[a-z]+$" ".cpp" same_name "${header}")
  cmake_path(GET header PARENT_PATH folder)
  if(DEFINED lister_${header})
    list(GET lister_${header} 0 owner)
  elseif(DEFINED lister_${same_name})
    list(GET lister_${same_name} 0 owner)
  elseif(DEFINED folder_library_${folder})
    set(owner ${folder_library_${folder}})
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

cmake_path(GET SOURCE_ROOT FILENAME root_name)
set(found "")
set(read "")
set(pending ${sources})
while(pending)
  list(POP_FRONT pending entry)
  if(entry IN_LIST read)
    continue()
  endif()
  list(APPEND read ${entry})
  string(REPLACE "|" ";" cells "${entry}")
  list(GET cells 0 library)
  list(GET cells 1 file)
  file(STRINGS ${SOURCE_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    if(NOT EXISTS ${SOURCE_ROOT}/${included} OR IS_DIRECTORY ${SOURCE_ROOT}/${included})
      continue()  # a system or test header
    endif()
    header_library(${included} owner)
    if(NOT owner)
      list(APPEND found "${root_name}/${included}, included by ${root_name}/${file}, belongs to no library: "
                        "no library has sources in its folder")
      continue()
    endif()
    if(NOT owner STREQUAL library AND NOT owner IN_LIST links_${library})
      list(APPEND found
           "${library}: ${root_name}/${file} includes \"${included}\" of ${owner}, which ${library} does not link")
    endif()
    # The header itself is read as its own library's file: what it includes, its library must link.
    list(APPEND pending "${owner}|${included}")
  endforeach()
endwhile()

if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "Libraries include headers of libraries they do not link "
                      "(see docs/architecture.md):\n  ${lines}")
endif()
list(LENGTH read count)
message(STATUS "Every library includes only its own headers and those of libraries it links "
               "(${count} files read)")
