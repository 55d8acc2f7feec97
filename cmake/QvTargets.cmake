# Libraries see each other's headers only through what they link.
#
# Every library gets an include folder of its own in the build tree holding links to its own
# headers, under their source paths ("model/element/TMsgElement.h"). A target finds a header only
# when it links the library that lists it, so an include that runs against the layers (platform <
# model < engine < the subsystem folders < app; a core library never into a ui/ library) fails to
# compile. tests/layers/check_layers.py states the same rules over the sources.

set(QV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Links each header of the list into the include folder of target.
function(qv_publish_headers target)
  set(root ${QV_INCLUDE_ROOT}/${target})
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${abs} ${root}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# qv_add_library(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
# One static library; its headers (listed among the sources) are what its users may include.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  qv_publish_headers(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# Tests and benchmarks include the shared test helpers as "tests/...".
set(QV_TEST_INCLUDE ${QV_INCLUDE_ROOT}/qvtests)
file(MAKE_DIRECTORY ${QV_TEST_INCLUDE})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${QV_TEST_INCLUDE}/tests SYMBOLIC)
