# Modules, shared by the native build and the browser build. A module is every
# .cpp below its folders; adding a file needs no edit. Its headers are shown
# to it and its dependants through a folder of links in the build tree that
# holds only them, so an include that skips the layers (a game file including
# an app header, an engine file including a game one) does not build.
# Headers in a folder named `internal`, and the PRIVATE libraries, are the
# module's own: only its sources and its tests (through NAME_internal) see them.
#   poseway_module(NAME DIRS dir... [EXCLUDE dir...] [HEADERS file...]
#                  [DEPS target...] [PRIVATE target...])
# EXCLUDE leaves out a folder below DIRS that is a module of its own; HEADERS
# shows a header from elsewhere, a seam the module implements.
# Paths are from POSEWAY_ROOT, the repository; includes keep that spelling.
set(POSEWAY_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)

# Links `files` (paths from the root) into ${POSEWAY_INCLUDE_DIR}/<tree>, made afresh.
function(poseway_header_tree tree)
  set(dir ${POSEWAY_INCLUDE_DIR}/${tree})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(rel ${ARGN})
    get_filename_component(parent ${dir}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${POSEWAY_ROOT}/${rel} ${dir}/${rel} SYMBOLIC)
  endforeach()
endfunction()

# The headers below `dirs`, as paths from the root, into `var`.
function(poseway_glob_headers var)
  set(headers)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found RELATIVE ${POSEWAY_ROOT} CONFIGURE_DEPENDS ${POSEWAY_ROOT}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  set(${var} ${headers} PARENT_SCOPE)
endfunction()

function(poseway_module name)
  cmake_parse_arguments(M "" "" "DIRS;EXCLUDE;HEADERS;DEPS;PRIVATE" ${ARGN})
  set(sources)
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found RELATIVE ${POSEWAY_ROOT} CONFIGURE_DEPENDS ${POSEWAY_ROOT}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  poseway_glob_headers(headers ${M_DIRS})
  foreach(dir ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
    list(FILTER headers EXCLUDE REGEX "^${dir}/")
  endforeach()
  list(APPEND headers ${M_HEADERS})
  set(internal ${headers})
  list(FILTER internal INCLUDE REGEX "(^|/)internal/")
  list(FILTER headers EXCLUDE REGEX "(^|/)internal/")
  poseway_header_tree(${name} ${headers})
  poseway_header_tree(${name}_internal ${internal})
  list(TRANSFORM sources PREPEND ${POSEWAY_ROOT}/)

  set(internal_dir)
  if(internal)
    set(internal_dir ${POSEWAY_INCLUDE_DIR}/${name}_internal)
  endif()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${POSEWAY_INCLUDE_DIR}/${name} PRIVATE ${internal_dir})
    target_link_libraries(${name} PUBLIC poseway_options ${M_DEPS} PRIVATE ${M_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${POSEWAY_INCLUDE_DIR}/${name})
    target_link_libraries(${name} INTERFACE poseway_options ${M_DEPS} ${M_PRIVATE})
  endif()
  # The module as its own tests see it: internals and private libraries included.
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${internal_dir})
  target_link_libraries(${name}_internal INTERFACE ${name} ${M_PRIVATE})
endfunction()
