# The browser build (Debian's emscripten, the `web` preset). SDL2, Bullet and
# Dear ImGui come from Debian's source packages built once by
# scripts/web-libs.sh into a cache outside the build folder; Recast/Detour is
# compiled from source as in every build (cmake/Recast.cmake); glm,
# nlohmann/json and stb are header-only and linked into a private include folder, because -I/usr/include would shadow
# the web toolchain's own system headers. The targets carry the names the
# native build gets from its find_package and pkg-config calls.
set(WS_WEB_LIBS "" CACHE PATH
    "Prefix of SDL2, Bullet and Dear ImGui built for the web (empty: build or reuse the cache of scripts/web-libs.sh)")

if(NOT WS_WEB_LIBS)
  message(STATUS "Web libraries: scripts/web-libs.sh (the first run builds them, a few minutes)")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web-libs.sh
                  OUTPUT_VARIABLE libs_out RESULT_VARIABLE libs_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT libs_rc EQUAL 0)
    message(FATAL_ERROR "scripts/web-libs.sh failed (exit ${libs_rc}); its logs are in the folder it names above")
  endif()
  string(REGEX REPLACE ".*\n" "" libs_out "${libs_out}")
  set(WS_WEB_LIBS "${libs_out}" CACHE PATH "" FORCE)
endif()
foreach(f lib/libSDL2.a lib/libBulletDynamics.a lib/libimgui.a include/imgui/imgui.h)
  if(NOT EXISTS "${WS_WEB_LIBS}/${f}")
    message(FATAL_ERROR "WS_WEB_LIBS=${WS_WEB_LIBS}: ${f} is missing (run scripts/web-libs.sh)")
  endif()
endforeach()

# The private include folder (links to the header-only libraries), and our shims.
set(web_inc "${PROJECT_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_inc}")
foreach(d glm nlohmann stb)
  if(NOT EXISTS "${web_inc}/${d}")
    file(CREATE_LINK "/usr/include/${d}" "${web_inc}/${d}" SYMBOLIC)
  endif()
endforeach()

set(web_shims "${PROJECT_SOURCE_DIR}/web/include")
# Shims first: <coroutine> and <epoxy/gl.h> as the web toolchain has them.
# The coroutine shim is what clang 14 warns about as "experimental".
add_compile_options(-fexceptions "SHELL:-isystem ${web_shims}" "SHELL:-isystem ${web_inc}"
                    -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# emcc's optimiser runs node scripts that need Debian's node modules.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Imported targets named as the native build's; ws_web_target(NAME PROP VALUE ...).
function(ws_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(args "${ARGV}")
  list(REMOVE_AT args 0)
  while(args)
    list(POP_FRONT args prop value)
    string(REPLACE "|" ";" value "${value}")
    set_property(TARGET ${name} PROPERTY ${prop} "${value}")
  endwhile()
endfunction()
set(L "${WS_WEB_LIBS}")
ws_web_target(glm::glm)
ws_web_target(nlohmann_json::nlohmann_json)
ws_web_target(Threads::Threads)
ws_web_target(PkgConfig::BULLET
  INTERFACE_INCLUDE_DIRECTORIES "${L}/include/bullet"
  INTERFACE_LINK_LIBRARIES "${L}/lib/libBulletDynamics.a|${L}/lib/libBulletCollision.a|${L}/lib/libLinearMath.a")
ws_web_target(SDL2::SDL2
  INTERFACE_INCLUDE_DIRECTORIES "${L}/include/SDL2"
  INTERFACE_LINK_LIBRARIES "${L}/lib/libSDL2.a")
# WebGL2 is OpenGL ES 3.0: the shaders' ES dialect.
ws_web_target(PkgConfig::EPOXY INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2|-sMAX_WEBGL_VERSION=2")
ws_web_target(PkgConfig::IMGUI
  INTERFACE_INCLUDE_DIRECTORIES "${L}/include/imgui|${L}/include/imgui/backends"
  INTERFACE_COMPILE_DEFINITIONS "IMGUI_IMPL_OPENGL_ES3"
  INTERFACE_LINK_LIBRARIES "${L}/lib/libimgui.a")
add_library(ws_web_stb STATIC ${PROJECT_SOURCE_DIR}/web/stb_image_write.cpp)
target_include_directories(ws_web_stb SYSTEM PUBLIC "${web_inc}/stb")
ws_web_target(PkgConfig::STB INTERFACE_LINK_LIBRARIES ws_web_stb)
