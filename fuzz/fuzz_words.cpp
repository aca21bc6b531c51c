// Feeds arbitrary bytes to the word-list readers as a list file (Zedozuv's
// vocabulary and Redodedarado's words). Whatever the bytes, the lists read are
// well formed and every word read is found again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "brightleaf/data/Vocabulary.hpp"
#include "brightleaf/games/Game5.hpp"
#include "platform/log/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    platform::log::setStderr(false);
    platform::log::setCapacity(16);
    return "/tmp/bl_fuzz_words_" + std::to_string(::getpid()) + ".txt";
  }();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
  const auto words = brightleaf::data::Vocabulary::readList(path);
  const brightleaf::data::Vocabulary::WordSet set(words);
  for (const std::string& w : words) {
    if (w.empty() || w.size() > brightleaf::data::Vocabulary::MAX_WORD_LENGTH) std::abort();
    for (char c : w) {
      if (c < 'a' || c > 'z') std::abort();
    }
    if (!set.contains(w)) std::abort();
  }
  brightleaf::data::Vocabulary both(path, path);
  for (const std::string& w : words) {
    if (!both.lookup(w) || !both.lookupResctricted(w)) std::abort();
  }
  const auto five = brightleaf::games::Game5::loadWordList(path);
  for (const std::string& w : five) {
    if (w.empty()) std::abort();
  }
  return 0;
}
