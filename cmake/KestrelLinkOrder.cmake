# The order in which the dynamic linker searches the program's libraries.
#
# At start the dynamic linker binds some 44,000 symbols (Qt, FFmpeg and most Debian libraries are
# linked "now", so all of theirs are bound before main), and it looks each one up by walking the
# loaded libraries in their search order, the program's own list of needed libraries first and
# then theirs, breadth first: about 200 libraries here. That walk was most of the time to start
# the program (62 % of a `kestrel --version`), because the libraries most symbols come from (libc,
# GLib, ICU, the TLS libraries) sat deep in that order. Naming them first in the program's list of
# needed libraries puts them at the front of the search: a third fewer libraries visited per
# look-up, and 14 ms less CPU time at every start on this machine (bench/run-startup-benchmark).
#
# Only libraries that are loaded anyway are named, so nothing more is loaded, and none of them
# defines a symbol another loaded library also defines (apart from C++ template copies, which are
# the same code, and libm's aliases of libc's functions, which keep their order): every symbol
# binds to the library it bound to before. A library this system does not have is left out.
# The list is ordered by how many symbol look-ups end in each library on Debian 12.
set(KESTREL_FIRST_SEARCHED_LIBRARIES
  libm.so.6 libc.so.6 libstdc++.so.6
  libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 libicuuc.so.72 libunistring.so.2
  libdbus-1.so.3 libsystemd.so.0 libmount.so.1 libsqlite3.so.0
  libcrypto.so.3 libssl.so.3 libgnutls.so.30 libnettle.so.8 libhogweed.so.6 libmbedcrypto.so.7
  libsodium.so.23 libavutil.so.57 libavcodec.so.59 libzvbi.so.0 libasound.so.2
  libpango-1.0.so.0 libcairo.so.2 libharfbuzz.so.0 libfreetype.so.6 libpng16.so.16 liblcms2.so.2
  libSoundTouch.so.1)

# Puts KESTREL_FIRST_SEARCHED_LIBRARIES at the front of TARGET's needed libraries. Call it before
# any other target_link_libraries of TARGET.
function(kestrel_search_common_libraries_first target)
  set(found)
  foreach(library IN LISTS KESTREL_FIRST_SEARCHED_LIBRARIES)
    find_library(KESTREL_LIBRARY_${library} NAMES ${library} NO_CACHE)
    if(KESTREL_LIBRARY_${library})
      list(APPEND found ${KESTREL_LIBRARY_${library}})
    endif()
  endforeach()
  if(found)
    # Kept even though the program calls nothing in some of them directly.
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${found} "-Wl,--pop-state")
  endif()
endfunction()
