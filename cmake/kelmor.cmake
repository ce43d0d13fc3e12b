# Build helpers shared by every folder.

# External libraries every part of the program may use.
macro(kelmor_dependencies)
  find_package(Threads REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_package(X11 REQUIRED)
  find_package(Boost REQUIRED COMPONENTS filesystem thread date_time)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libswscale libswresample libavutil)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
  find_package(PNG REQUIRED)

  add_library(kelmor_deps INTERFACE)
  target_include_directories(kelmor_deps INTERFACE
    ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/gen)
  target_link_libraries(kelmor_deps INTERFACE
    Threads::Threads OpenGL::GL OpenGL::GLX OpenGL::GLU
    X11::X11 X11::Xext X11::Xxf86vm
    Boost::filesystem Boost::thread Boost::date_time
    PkgConfig::FFMPEG PkgConfig::OPENAL PNG::PNG dl)
  if(KELMOR_CABINET_HARDWARE)
    target_compile_definitions(kelmor_deps INTERFACE KELMOR_CABINET_HARDWARE=1)
  endif()
  if(KELMOR_DEVELOPMENT)
    target_compile_definitions(kelmor_deps INTERFACE KELMOR_DEVELOPMENT=1)
  endif()
  set(KELMOR_LIBS "" CACHE INTERNAL "")
endmacro()

# The library a folder of sources is built into.
function(kelmor_library_name dir out)
  string(REPLACE "/" "_" name "${dir}")
  string(REPLACE "-" "_" name "${name}")
  set(${out} "kelmor_${name}" PARENT_SCOPE)
endfunction()

# One static library from the .cpp files of one folder (not its sub-folders).
# A folder that needs more (generated sources) has its own CMakeLists.txt,
# which calls kelmor_library itself.
function(kelmor_library dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/src/main\\.cpp$")
  if(NOT srcs AND NOT ARGN)
    return()
  endif()
  kelmor_library_name(${dir} name)
  add_library(${name} STATIC ${srcs} ${ARGN})
  set_property(TARGET ${name} PROPERTY KELMOR_FOLDER ${dir})
  target_link_libraries(${name} PUBLIC kelmor_deps)
  set(KELMOR_LIBS ${KELMOR_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# Every folder under the program's source roots that holds sources.
function(kelmor_collect_libraries)
  set(dirs)
  foreach(root src script standin sim)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${root})
      list(APPEND dirs ${root})
      file(GLOB_RECURSE subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*)
      foreach(s ${subs})
        if(IS_DIRECTORY ${s})
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${s})
          list(APPEND dirs ${rel})
        endif()
      endforeach()
    endif()
  endforeach()
  list(SORT dirs)
  foreach(d ${dirs})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${d})
    else()
      kelmor_library(${d})
    endif()
  endforeach()
endfunction()

# Each library below the game links what its line of cmake/layers.cmake
# names, so the target dependencies show the layers; a library below the game
# without a line is refused.
function(kelmor_link_layers)
  include(${CMAKE_SOURCE_DIR}/cmake/layers.cmake)
  kelmor_read_layers(folders)
  set(listed)
  foreach(folder IN LISTS folders)
    kelmor_library_name(${folder} lib)
    if(NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND listed ${lib})
    string(REPLACE "/" "_" key "${folder}")
    set(deps)
    foreach(u IN ITEMS src/base ${KELMOR_LAYER_USES_${key}})
      if(u MATCHES "\\.h$")
        get_filename_component(u ${u} DIRECTORY)
      endif()
      kelmor_library_name(${u} dep)
      if(TARGET ${dep} AND NOT dep STREQUAL lib)
        list(APPEND deps ${dep})
      endif()
    endforeach()
    target_link_libraries(${lib} PUBLIC ${deps})
  endforeach()
  foreach(lib IN LISTS KELMOR_LIBS)
    get_property(folder TARGET ${lib} PROPERTY KELMOR_FOLDER)
    kelmor_layer_is_game(${folder} game)
    if(NOT game AND NOT lib IN_LIST listed)
      message(FATAL_ERROR "${folder} is below the game but has no line in cmake/layers.cmake")
    endif()
  endforeach()
  set(KELMOR_LOWER_LIBS ${listed} CACHE INTERNAL "")
endfunction()

# Links every library of the program into one target.
function(kelmor_link_all target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${KELMOR_LIBS}>" kelmor_deps)
endfunction()

# The tests' support library (rigs, windows, pictures), for the tests and
# the benchmarks that run on a test rig.
function(kelmor_test_support)
  if(TARGET kelmor_testsupport)
    return()
  endif()
  find_package(GTest REQUIRED)
  file(GLOB support_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_library(kelmor_testsupport STATIC ${support_srcs})
  target_include_directories(kelmor_testsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kelmor_testsupport PUBLIC kelmor_deps kelmor_datawriter GTest::gtest)
  # The two folders are compiled into one file only (see support/test_paths.h).
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/test_paths.cpp PROPERTIES COMPILE_DEFINITIONS
    "KELMOR_TEST_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\";KELMOR_TEST_BINARY_DIR=\"${CMAKE_BINARY_DIR}\"")
  target_compile_options(kelmor_testsupport PUBLIC "SHELL:-include support/test_paths.h")
endfunction()
