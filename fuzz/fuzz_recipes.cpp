// Feeds arbitrary text to the sound-recipe reader of the synthesiser as a
// recipe file. Whatever the text, it is read or refused with a message naming
// the line; nothing may crash. The synthesiser is one file; it is built here
// with its entry point renamed, so that the fuzzer can call its reader.
#define main synth_main
#include "../tools/synth/synth.cpp"
#undef main

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Parser parser{"fuzz.txt", 0, {}};
  try {
    auto recipes = parser.parse(in);
    for (const auto& r : recipes) {
      if (r.name.empty()) std::abort();
    }
  } catch (const RecipeError& e) {
    if (std::string(e.what()).find("fuzz.txt:") != 0) std::abort();
  }
  return 0;
}
