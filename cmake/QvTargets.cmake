# Libraries see each other's headers only through what they link.
#
# Every library gets an include folder of its own in the build tree holding links to its own
# headers, under their source paths ("model/element/TMsgElement.h"). A target finds a header only
# when it links the library that lists it, so an include that runs against the layers (platform <
# model < engine < profileview < libraries < the subsystem folders {editor, messaging, publishing,
# viewer, data} < app; editor, messaging, publishing and viewer never link one another; inside
# messaging compare, datalinks < capture < sending, service; inside publishing export < reports; a
# core library never into a ui/ library) fails to compile. tests/layers/check_layers.py states the
# same rules over the sources, and also catches what a build cannot: a quoted include of a header
# beside the file, a Qt Widgets header reached through Qt's common include folder.
#
# A library publishes only headers of its own folder, and none that another library publishes. One
# declared in platform/widgets/ or in a ui/ folder is a ui library; every other is a core library,
# which publishes no ui header and links no ui library, Qt Widgets, Qt Gui or Qt Print Support
# (checked when the configuration is done).

set(QV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(QV_GUI_MODULES Qt6::Widgets Qt6::Gui Qt6::PrintSupport)

# Sets out to TRUE when the path (from the source root) lies in platform/widgets/ or a ui/ folder.
function(qv_is_ui_path path out)
  if(path MATCHES "(^|/)ui(/|$)" OR path MATCHES "^platform/widgets(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Links each header of the list into the include folder of target. The folder is made afresh on
# every configuration: a header taken off the list must stop being visible at once.
function(qv_publish_headers target)
  set(root ${QV_INCLUDE_ROOT}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    # A header from another folder would be seen by whoever links this library, past the layers.
    file(RELATIVE_PATH own ${CMAKE_CURRENT_SOURCE_DIR} ${abs})
    if(own MATCHES "^\\.\\./")
      message(FATAL_ERROR "${target} may publish only headers of its own folder, not ${rel}")
    endif()
    # Published twice, a header would reach the users of a library that does not own it.
    get_property(owner GLOBAL PROPERTY QV_HEADER_OWNER:${rel})
    if(owner AND NOT owner STREQUAL target)
      message(FATAL_ERROR "${target} may not publish ${rel}: ${owner} publishes it")
    endif()
    set_property(GLOBAL PROPERTY QV_HEADER_OWNER:${rel} ${target})
    qv_is_ui_path(${rel} ui_header)
    get_target_property(ui_library ${target} QV_UI_LIBRARY)
    if(ui_header AND NOT ui_library)
      message(FATAL_ERROR "${target} is a core library and may not publish the ui header ${rel}")
    endif()
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${abs} ${root}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Unity builds: a target's sources are compiled in batches, each batch one translation unit that
# includes its sources. Most of a compile here is reading Qt's and the standard library's headers
# and instantiating their templates, which a batch does once instead of once per source. The batch
# files include their sources by paths relative to the build folder, never by the checkout's
# absolute path, so that the compiler cache serves another clone with the same layout too.
# File-local names (anonymous namespaces, statics) must therefore be unique within a target.
option(QV_UNITY "Compile each target's sources in batches" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

function(qv_unity target)
  if(NOT QV_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unity_dir ${binary_dir}/${target}_unity)
  set(batch)
  set(files)
  set(index 0)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    list(APPEND batch ${abs})
    list(LENGTH batch size)
    if(size EQUAL QV_UNITY_BATCH)
      qv_write_unity_batch(${unity_dir} ${index} file ${batch})
      list(APPEND files ${file})
      math(EXPR index "${index} + 1")
      set(batch)
    endif()
  endforeach()
  if(batch)
    qv_write_unity_batch(${unity_dir} ${index} file ${batch})
    list(APPEND files ${file})
  endif()
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$")
      set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${files})
  # A batch includes .cpp files, which GCC's check for anonymous types in headers mistakes for
  # headers; the types it names are still local to the one translation unit.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Writes batch number index of the folder (only when its text changes) and names it in out.
function(qv_write_unity_batch unity_dir index out)
  set(text "// Generated by the build: one translation unit for these sources.\n")
  foreach(abs IN LISTS ARGN)
    file(RELATIVE_PATH rel ${unity_dir} ${abs})
    string(APPEND text "#include \"${rel}\"\n")
  endforeach()
  set(file ${unity_dir}/unity_${index}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# qv_add_library(<name> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
# One static library; its headers (listed among the sources) are what its users may include.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  qv_is_ui_path(${folder} ui_library)
  set_target_properties(${name} PROPERTIES QV_UI_LIBRARY ${ui_library})
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
  qv_publish_headers(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  qv_unity(${name})
endfunction()

# Refuses a core library that links a ui library or a Qt GUI module: its users would see their
# headers. Runs once every library is declared, whatever the order of the folders.
function(qv_check_core_links)
  get_property(libraries GLOBAL PROPERTY QV_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_target_property(ui_library ${library} QV_UI_LIBRARY)
    if(ui_library)
      continue()
    endif()
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      set(ui_link FALSE)
      if(link IN_LIST QV_GUI_MODULES)
        set(ui_link TRUE)
      elseif(TARGET ${link})
        get_target_property(ui_link ${link} QV_UI_LIBRARY)
      endif()
      if(ui_link)
        message(FATAL_ERROR "${library} is a core library and may not link ${link}")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_check_core_links)

# Tests and benchmarks include the shared test helpers as "tests/...".
set(QV_TEST_INCLUDE ${QV_INCLUDE_ROOT}/qvtests)
file(MAKE_DIRECTORY ${QV_TEST_INCLUDE})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${QV_TEST_INCLUDE}/tests SYMBOLIC)
