# Rooms: each folder of src/ is a library of its own, and the layering is kept by the compiler.
#
# A room's headers are not found through src/ but through an include root of the room's own under
# build/rooms/ (one symbolic link a header, at its path under src/). A target sees the roots of
# the rooms it links, so the headers of the rooms below it; a header of a room above or beside it
# is simply not there, and including it stops the build with "No such file or directory".
#
# Where a room must reach one above it (the engine's core owning its facilities, and the game's
# class-wide values), the header is named in REACH: it is linked into a second root that only that
# room compiles with, and docs/architecture.md lists every such arrow.

# The quoted includes of a header that name a header of src/, followed to the end.
function(tf_header_closure out)
  set(todo ${ARGN})
  set(done "")
  while(todo)
    list(POP_FRONT todo h)
    if(h IN_LIST done)
      continue()
    endif()
    list(APPEND done ${h})
    file(STRINGS ${CMAKE_SOURCE_DIR}/src/${h} lines REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
      if(EXISTS ${CMAKE_SOURCE_DIR}/src/${inc} AND NOT inc IN_LIST done)
        list(APPEND todo ${inc})
      endif()
    endforeach()
  endwhile()
  set(${out} ${done} PARENT_SCOPE)
endfunction()

function(tf_link_headers root)
  file(REMOVE_RECURSE ${root})
  foreach(h IN LISTS ARGN)
    get_filename_component(dir ${root}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${h} ${root}/${h} SYMBOLIC)
  endforeach()
endfunction()

# tf_room(<target> [OBJECT] DIRS <folders under src/> [DEPS <rooms and libraries below>]
#         [REACH <headers of rooms above>] [PUBLIC_REACH <those the room's own headers include>])
# A room that reaches up gets the code it reached from a group linked around it (tf_platform,
# tf_game): linking the room above would hand it that room's whole include root.
# OBJECT rooms are gathered whole into one library by the caller (the game's rooms, whose files
# register themselves from static initialisers).
function(tf_room target)
  cmake_parse_arguments(PARSE_ARGV 1 R "OBJECT" "" "DIRS;DEPS;REACH;PUBLIC_REACH")
  set(sources "")
  set(headers "")
  foreach(dir IN LISTS R_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    file(GLOB h CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND sources ${s})
    list(APPEND headers ${h})
  endforeach()
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(sources AND R_OBJECT)
    add_library(${target} OBJECT ${sources})
    set(scope PUBLIC)
  elseif(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  tf_link_headers(${CMAKE_BINARY_DIR}/rooms/${target} ${headers})
  target_include_directories(${target} ${scope} ${CMAKE_BINARY_DIR}/rooms/${target})
  target_link_libraries(${target} ${scope} ${R_DEPS})
  if(R_REACH)
    tf_header_closure(reached ${R_REACH})
    tf_link_headers(${CMAKE_BINARY_DIR}/rooms/${target}.reach ${reached})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/rooms/${target}.reach)
  endif()
  if(R_PUBLIC_REACH)
    tf_header_closure(reached ${R_PUBLIC_REACH})
    tf_link_headers(${CMAKE_BINARY_DIR}/rooms/${target}.public-reach ${reached})
    target_include_directories(${target} ${scope} ${CMAKE_BINARY_DIR}/rooms/${target}.public-reach)
  endif()
endfunction()
