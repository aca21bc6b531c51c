# Project-wide compile options applied through an interface target.
add_library(bl_options INTERFACE)
target_compile_options(bl_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # GCC 12 reports false -Wrestrict overlaps in inlined std::string code at -O2/-O3.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(BRIGHTLEAF_WERROR)
  target_compile_options(bl_options INTERFACE -Werror)
endif()
if(BRIGHTLEAF_SANITIZE)
  target_compile_options(bl_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(bl_options INTERFACE -fsanitize=address,undefined)
endif()
if(BRIGHTLEAF_FUZZ)
  # Every sanitizer finding stops the run, so a fuzzing run that reports no crash printed no error either.
  target_compile_options(bl_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(bl_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
