# Helpers shared by every module of the build.
#
# velmor_module(NAME DIR DEPS ...) makes the object library velmor_<NAME> from
# every .cpp under DIR. Components register themselves from static objects in
# their own .cpp files, so modules are object libraries: every object is
# linked, none is dropped for being unreferenced. An executable lists every
# module it needs with velmor_link(target lib...), since object files are
# linked only into direct dependents.

function(velmor_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(STATUS "module ${name}: no sources yet, skipped")
    return()
  endif()
  add_library(velmor_${name} OBJECT ${srcs})
  target_include_directories(velmor_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(M_DEPS)
    target_link_libraries(velmor_${name} PUBLIC ${M_DEPS})
  endif()
  # Remember which of our own modules this one needs, so that a test or a
  # tool can link exactly the objects it uses.
  set(own "")
  foreach(d ${M_DEPS})
    if(d MATCHES "^velmor_")
      list(APPEND own ${d})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VELMOR_DEPS_velmor_${name} "${own}")
endfunction()

# velmor_closure(OUT lib...) lists the libs with every module they need.
function(velmor_closure out)
  set(result "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST result)
      continue()
    endif()
    list(APPEND result ${lib})
    get_property(deps GLOBAL PROPERTY VELMOR_DEPS_${lib})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velmor_link target)
  velmor_closure(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# velmor_test_dir(NAME DIR LIBS ...) builds one GoogleTest executable from the
# .cpp files in DIR and registers its tests with ctest.
function(velmor_test_dir name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  velmor_link(test_${name} ${ARGN})
  target_link_libraries(test_${name} PRIVATE velmor_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    VELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 300)
endfunction()
