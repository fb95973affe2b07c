# Recast/Detour, compiled from the recastnavigation sources in WS_RECAST_DIR
# (by default beside the repository) as static libraries, for every build:
# the native builds then inline across the game's calls into it and use the
# project's release flags, and the browser build cannot link a binary library
# anyway. The libraries carry the names Debian gives its package's, and one
# target `recast` stands for all three.
set(WS_RECAST_DIR "${PROJECT_SOURCE_DIR}/../shared/third_party/recastnavigation" CACHE PATH
    "Recast/Detour sources (Recast/, Detour/, DetourCrowd/)")
foreach(d Recast Detour DetourCrowd)
  if(NOT IS_DIRECTORY "${WS_RECAST_DIR}/${d}/Source" OR NOT IS_DIRECTORY "${WS_RECAST_DIR}/${d}/Include")
    message(FATAL_ERROR "WS_RECAST_DIR=${WS_RECAST_DIR}: ${d}/Source or ${d}/Include is missing "
                        "(set WS_RECAST_DIR to a recastnavigation source folder of commit e75adf8)")
  endif()
endforeach()

foreach(d Recast Detour DetourCrowd)
  file(GLOB srcs CONFIGURE_DEPENDS ${WS_RECAST_DIR}/${d}/Source/*.cpp)
  add_library(${d} STATIC ${srcs})
  target_include_directories(${d} SYSTEM PUBLIC "${WS_RECAST_DIR}/${d}/Include")
  # Someone else's code: no warnings of ours. Debug builds still optimise it (as
  # Debian's -O2 package did), so the debug and sanitizer test runs keep their pace.
  target_compile_options(${d} PRIVATE -w $<$<CONFIG:Debug>:-O2>)
endforeach()
# The release build optimises across Detour's files at link time: the crowd's
# calls into the mesh queries and the small geometry helpers get inlined.
if(NOT EMSCRIPTEN)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ws_recast_ipo LANGUAGES CXX)
  if(ws_recast_ipo)
    set_target_properties(Recast Detour DetourCrowd PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()
target_link_libraries(DetourCrowd PUBLIC Detour)
add_library(recast INTERFACE)
target_link_libraries(recast INTERFACE DetourCrowd Detour Recast)
