# The browser build (emscripten; scripts/web-build.sh configures it): the engine and the game from
# the same sources as the desktop, minus what the browser does itself or what was made at build
# time: no cairo (the art comes drawn, tilewise_art_bake), no libcurl (the browser's fetch), no
# SDL_mixer or SDL_image, no fontconfig (the font ships with the page). The C libraries are the
# ones scripts/web-libs.sh built into TILEWISE_WEB_PREFIX; header-only ones come from the desktop's.
set(TILEWISE_WEB_PREFIX "" CACHE PATH "Where scripts/web-libs.sh installed the browser's C libraries")
set(TILEWISE_WEB_HEADERS "" CACHE PATH "A folder holding nlohmann/ and CLI/ (the desktop's header-only libraries)")
if(NOT EXISTS "${TILEWISE_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "TILEWISE_WEB_PREFIX must name the libraries of scripts/web-libs.sh")
endif()
set(TILEWISE_APP_ID "org.tilewise.Tilewise")

set(web_compile -pthread -fexceptions)
add_library(tilewise_web_deps INTERFACE)
target_include_directories(tilewise_web_deps SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/web/compat ${TILEWISE_WEB_PREFIX}/include
    ${TILEWISE_WEB_PREFIX}/include/SDL2 ${TILEWISE_WEB_HEADERS})
target_compile_options(tilewise_web_deps INTERFACE ${web_compile})
target_compile_definitions(tilewise_web_deps INTERFACE TILEWISE_WEB=1)
target_link_libraries(tilewise_web_deps INTERFACE
    ${TILEWISE_WEB_PREFIX}/lib/libSDL2_ttf.a ${TILEWISE_WEB_PREFIX}/lib/libfreetype.a
    ${TILEWISE_WEB_PREFIX}/lib/libSDL2.a ${TILEWISE_WEB_PREFIX}/lib/libsqlite3.a
    ${TILEWISE_WEB_PREFIX}/lib/libcrypto.a ${TILEWISE_WEB_PREFIX}/lib/libz.a)

set(web_sources)
foreach(dir core scene loop routine pool input platform render tween physics particles ui audio store
        backends/sdl backends/web)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/${dir}/*.cpp)
    list(APPEND web_sources ${found})
endforeach()
foreach(dir rules persistence core services board presentation spawn tutorial hint flow scenes sim)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/${dir}/*.cpp)
    list(APPEND web_sources ${found})
endforeach()
# What the browser gives otherwise: sound through its own back end, no picture files, no processes.
list(FILTER web_sources EXCLUDE REGEX "engine/backends/sdl/SdlAudio\\.cpp$")
# The balance simulator's plot is drawn with cairo, which the browser build has not; the page never
# runs the simulator.
list(FILTER web_sources EXCLUDE REGEX "game/sim/BalancePlot\\.cpp$")
list(APPEND web_sources ${PROJECT_SOURCE_DIR}/game/art/BakedArt.cpp ${PROJECT_SOURCE_DIR}/web/src/BakedGameArt.cpp
    ${PROJECT_SOURCE_DIR}/web/src/BrowserFetch.cpp ${PROJECT_SOURCE_DIR}/web/src/NoProcesses.cpp)

add_library(tilewise_web_lib STATIC ${web_sources})
target_include_directories(tilewise_web_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tilewise_web_lib PUBLIC tilewise_web_deps PRIVATE tilewise_options)
target_compile_definitions(tilewise_web_lib PRIVATE TILEWISE_ASSETS_DIR="/assets")
include(TilewiseSecureConfig)
tilewise_secure_config(tilewise_web_lib)

add_executable(tilewise ${PROJECT_SOURCE_DIR}/web/src/WebMain.cpp)
set_target_properties(tilewise PROPERTIES SUFFIX ".js")
target_link_libraries(tilewise PRIVATE tilewise_web_lib tilewise_options)
target_compile_definitions(tilewise PRIVATE TILEWISE_VERSION="${PROJECT_VERSION}" TILEWISE_APP_ID="${TILEWISE_APP_ID}")
set(TILEWISE_WEB_DATA "" CACHE PATH "The folder packed as the site's data (assets, art, fonts)")
# SDL's WebAudio driver calls these from its JavaScript (a file: the shell would read the dollars).
file(WRITE ${CMAKE_BINARY_DIR}/web-js-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
target_link_options(tilewise PRIVATE -pthread -fexceptions -sPTHREAD_POOL_SIZE=4 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=134217728 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXIT_RUNTIME=0 -sENVIRONMENT=web,worker
    "-sEXPORTED_FUNCTIONS=['_main','_tilewise_web_pause','_tilewise_web_wake','_tilewise_web_flush','_tilewise_web_steps','_tilewise_web_skipped','_tilewise_web_step_reasons']"
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap']"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-js-functions.json"
    --preload-file "${TILEWISE_WEB_DATA}@/")
