# The page: the app built to WebAssembly with the browser backend (platform/web), included by
# CMakeLists.txt in this folder for the `web` preset. See docs/web.md.

# Every file sees the pieces of C++20 this emscripten's library lacks.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/LibcxxCompat.hpp")

# The platform runtime as on the desktop, with web requests through the browser's fetch instead of libcurl.
bl_library(bl_platform DIRS platform EXCLUDE "/platform/sdl/" "/platform/web/" "/http/HttpClient.cpp"
  "/http/CurlApi.cpp" "/http/CurlUrlParse.cpp" "/http/CurlTransport.cpp")
target_link_libraries(bl_platform PUBLIC PkgConfig::CAIRO PkgConfig::PANGO PkgConfig::PNG PkgConfig::JPEG
  nlohmann_json::nlohmann_json pugixml::pugixml fmt::fmt)
# The libraries are static: what each needs in turn comes from pkg-config --static.
target_link_libraries(bl_platform PUBLIC ${PANGO_STATIC_LDFLAGS} ${CAIRO_STATIC_LDFLAGS} ${PNG_STATIC_LDFLAGS}
  ${JPEG_STATIC_LDFLAGS})

# The window's event translation and device services serve the page as well; the main loop is the browser's.
add_library(bl_platform_sdl STATIC platform/sdl/Input.cpp platform/sdl/SdlDevice.cpp platform/sdl/SdlRuntime.cpp
            platform/sdl/DataFolder.cpp)
target_link_libraries(bl_platform_sdl PUBLIC bl_platform PkgConfig::SDL2 ${SDL2_STATIC_LDFLAGS})

bl_library(bl_platform_web DIRS platform/web)
target_link_libraries(bl_platform_web PUBLIC bl_platform_sdl)

bl_library(bl_cobalt DIRS cobalt)
target_link_libraries(bl_cobalt PUBLIC bl_platform)

bl_library(bl_quokka DIRS quokka)
target_link_libraries(bl_quokka PUBLIC bl_platform bl_cobalt)

bl_library(bl_brightleaf DIRS brightleaf)
target_link_libraries(bl_brightleaf PUBLIC bl_quokka bl_cobalt bl_platform)

set(BL_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
# What the page reads at start: the artwork, the word lists and the fonts, in one preloaded package.
# Sounds are not in it (see web/brightleaf.js).
set(BL_WEB_FONTS "/usr/share/fonts/truetype/andika" CACHE PATH "Folder of the app's font files")

# Link settings the dependency build asks for, written beside its libraries (docs/web.md).
find_file(BL_WEB_DEPS_FLAGS emscripten-flags.txt PATHS ${CMAKE_PREFIX_PATH} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(BL_WEB_DEPS_LINK_OPTIONS "")
if(BL_WEB_DEPS_FLAGS)
  file(READ "${BL_WEB_DEPS_FLAGS}" flags)
  separate_arguments(BL_WEB_DEPS_LINK_OPTIONS UNIX_COMMAND "${flags}")
endif()

add_executable(brightleaf web_main.cpp)
set_target_properties(brightleaf PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_link_libraries(brightleaf PRIVATE bl_brightleaf bl_platform_web)
target_link_options(brightleaf PRIVATE
  ${BL_WEB_DEPS_LINK_OPTIONS}
  "-sALLOW_MEMORY_GROWTH=1"
  "-sINITIAL_MEMORY=134217728"
  "-sFETCH=1"
  "-sFORCE_FILESYSTEM=1"
  # The page is small; Debian's emscripten cannot run its HTML minifier.
  "-sMINIFY_HTML=0"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','IDBFS','addRunDependency','removeRunDependency','UTF8ToString']"
  "-sEXPORTED_FUNCTIONS=['_main','_brightleaf_drive','_brightleaf_repaint','_malloc','_free']"
  "-lidbfs.js"
  "--shell-file=${BL_WEB_DIR}/shell.html"
  "--pre-js=${BL_WEB_DIR}/brightleaf.js"
  "--pre-js=${BL_WEB_DIR}/offline.js"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets/words@/assets/words"
  "--preload-file=${BRIGHTLEAF_GENERATED_DIR}/po@/assets/po"
  "--preload-file=${BL_WEB_FONTS}@/fonts"
  "--preload-file=${BL_WEB_DIR}/fonts.conf@/etc/fonts/fonts.conf")
set_property(TARGET brightleaf APPEND PROPERTY LINK_DEPENDS "${BL_WEB_DIR}/shell.html" "${BL_WEB_DIR}/brightleaf.js"
  "${BL_WEB_DIR}/offline.js" "${BL_WEB_DIR}/fonts.conf")
# The key list of each language's voice bank (its manifest.txt, put here by scripts/web before the
# page is built), at /voice/<lang>/ where the app reads it; the recordings are fetched.
file(GLOB BL_WEB_VOICE_KEYS "${BRIGHTLEAF_GENERATED_DIR}/voice/*/manifest.txt")
if(BL_WEB_VOICE_KEYS)
  target_link_options(brightleaf PRIVATE "--preload-file=${BRIGHTLEAF_GENERATED_DIR}/voice@/voice")
  set_property(TARGET brightleaf APPEND PROPERTY LINK_DEPENDS ${BL_WEB_VOICE_KEYS})
endif()
