# Helpers that give every deliverable the same shape:
#   <folder>/CMakeLists.txt calls zentact_library() (or zentact_program()),
#   <folder>/tests/*.cpp become one test program run through ctest.
#
# Sources are found by glob (CONFIGURE_DEPENDS), so adding a file to a folder needs
# no edit of a list. Headers live beside their sources.

# zentact_library(<name>
#     [INCLUDE_ROOT <dir>]          # what #include paths are relative to; default: parent folder
#     [PUBLIC <targets...>]         # linked and re-exported
#     [PRIVATE <targets...>]
#     [PCH <headers...>]            # precompiled for this target only
#     [EXCLUDE <regex>])            # sources to leave out of the glob
function(zentact_library name)
  cmake_parse_arguments(A "" "INCLUDE_ROOT;EXCLUDE" "PUBLIC;PRIVATE;PCH" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz|tools)/")
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  add_library(${name} SHARED ${srcs})
  if(NOT A_INCLUDE_ROOT)
    get_filename_component(A_INCLUDE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  endif()
  target_include_directories(${name} PUBLIC ${A_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  if(A_PCH)
    target_precompile_headers(${name} PRIVATE ${A_PCH})
  endif()
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
endfunction()

# zentact_tests(<library> [LINKS <targets...>] [LABELS <labels...>] [PCH <headers...>])
# Builds <folder>/tests/*.cpp into <library>_tests, with the shared test main, and
# registers every test case with ctest.
function(zentact_tests lib)
  if(NOT ZENTACT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LINKS;LABELS;PCH" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${lib} ${A_LINKS} zentact_testmain GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
    ZENTACT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
  if(A_PCH)
    target_precompile_headers(${exe} PRIVATE ${A_PCH})
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${lib};${A_LABELS}" TIMEOUT 300)
endfunction()

# zentact_program(<name> SOURCES <files...> [LINKS <targets...>])
function(zentact_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
endfunction()
