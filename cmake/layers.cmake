# Which folder below the game may link and include which, bottom to top.
# A folder uses only itself, src/base/ and what its line names; a header
# named alone allows that header and no other of its folder. The libraries
# below the game call one another in cycles, which static libraries allow;
# none of them uses the game (src/ itself and src/kelmor/).
set(KELMOR_LAYERS
  "src/base:"
  "script:"
  "standin:"
  "standin/audio:                standin"
  "standin/movie:                standin"
  "standin/kswap:"
  "standin/baseboard:            src/platform"
  "standin/i2c:                  src/platform"
  "standin/portio:               src/platform"
  "src/platform:                 standin/baseboard standin/i2c standin/portio"
  "src/platform/arcade:          src/platform"
  "src/kernel/tallowmir/ORVAGL:"
  "src/kernel/tallowmir/smpglxh:"
  "src/kernel/tallowmir/smpglxs: src/kernel/tallowmir src/kernel/tallowmir/smpglxh"
  "src/kernel/tallowmir:         src/kernel/tallowmir/ORVAGL src/kernel/tallowmir/smpglxh src/kernel/tallowmir/smpglxs
                                 src/nn src/platform standin/movie src/kernel"
  "src/nn:                       src/kernel/tallowmir"
  "src/kernel/shaders:           src/kernel"
  "src/kernel:                   script standin/audio standin/kswap src/platform src/kernel/tallowmir
                                 src/kernel/tallowmir/smpglxh src/kernel/tallowmir/smpglxs src/kernel/shaders src/nn
                                 src/carcore src/sprite src/netbox src/service/application.h"
  "src/carcore:                  script"
  "src/sprite:                   src/kernel src/kernel/tallowmir"
  "src/netbox:                   src/platform src/kernel"
  "src/service:                  standin/audio src/kernel src/kernel/tallowmir src/nn src/carcore src/sprite src/netbox"
  "sim:                          standin/baseboard src/kernel/tallowmir"
)

# The game's folders: above every line of the table.
function(kelmor_layer_is_game folder out)
  if(folder STREQUAL "src" OR folder MATCHES "^src/kelmor(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The folders of the table (out) and, for each, what it may use
# (KELMOR_LAYER_USES_<folder with _>). Refuses a table that lets a lower
# library reach the game, or anything into src/base/ or src/service/ beyond
# the frame loop's interface header.
function(kelmor_read_layers out)
  set(folders)
  foreach(line IN LISTS KELMOR_LAYERS)
    string(REGEX REPLACE "[ \t\n]+" " " line "${line}")
    string(REGEX MATCH "^([^:]+):(.*)$" m "${line}")
    if(NOT m)
      message(FATAL_ERROR "cmake/layers.cmake: no folder before a colon in \"${line}\"")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" folder)
    string(STRIP "${CMAKE_MATCH_2}" uses)
    separate_arguments(uses UNIX_COMMAND "${uses}")
    foreach(u IN LISTS uses)
      kelmor_layer_is_game("${u}" game)
      if(game OR (folder STREQUAL "src/base") OR
         (u MATCHES "^src/service(/|$)" AND NOT u STREQUAL "src/service/application.h"))
        message(FATAL_ERROR "cmake/layers.cmake: ${folder} may not use ${u}")
      endif()
    endforeach()
    string(REPLACE "/" "_" key "${folder}")
    set(KELMOR_LAYER_USES_${key} ${uses} PARENT_SCOPE)
    list(APPEND folders ${folder})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
