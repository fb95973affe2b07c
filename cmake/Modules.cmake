# Every source folder is one static library built from the files it holds, so
# adding a file needs no edit here.
function(ws_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(WS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(ws_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${ARGN})
  target_compile_definitions(${name} ${scope} GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL)
  if(srcs)
    ws_warnings(${name})
  endif()
endfunction()

# One test binary per folder of tests/, every case registered with ctest.
function(ws_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    WS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    WS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  ws_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
               ENVIRONMENT_MODIFICATION
                 "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
endfunction()
