/*
 * Gives each text a child can hear a key, collects the shown texts under those keys, and loads and
 * plays the recording a key names. lines() walks the registered games and the artwork, with
 * caption() and spokenWords() picking the text that stands for a clip. On the playing side
 * readAloud() hands keys to the sound player, and create() turns a key into a file, choosing
 * between the language's bank and the English one. Both sides build keys with the same functions,
 * so changing how a key is formed orphans the recordings already named by it.
 */
#include "brightleaf/data/VoiceData.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "brightleaf/data/GameRegistry.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "generated/build_config.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/core/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/TextField.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::data {

namespace {

using platform::display::Container;
using platform::display::DisplayObject;
using platform::display::TextField;

// The voice folder, and the keys each language's bank holds (its manifest.txt, read once):
// kept by the app context, fresh for each run and test.
struct VoiceSlot {
  std::string dir = std::string(build_config::kGeneratedDir) + "/voice";
  // The transparent comparator lets a string_view be looked up without building a string. A
  // language without a manifest is kept as an empty set.
  std::map<std::string, std::set<std::string>, std::less<>> banks;
};

VoiceSlot& slot() {
  return platform::Platform::current().state<VoiceSlot>();
}

std::string& dirSetting() {
  return slot().dir;
}

// The keys of a language's bank, from the first field of its manifest's lines; none when the
// language has no bank. The page holds the manifests but not the recordings' WAVs, so the
// manifest, not the file, says what the bank has.
const std::set<std::string>& bankKeys(std::string_view language) {
  auto& banks = slot().banks;
  // A failed read is remembered too, so each language's manifest is opened once until
  // setVoiceDir() clears the map.
  if (auto it = banks.find(language); it != banks.end()) return it->second;
  std::set<std::string> keys;
  std::ifstream in(dirSetting() + "/" + std::string(language) + "/manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    // Without a tab, find() gives npos and the whole line is the key.
    keys.insert(line.substr(0, line.find('\t')));
  }
  return banks.emplace(std::string(language), std::move(keys)).first->second;
}

// The screens whose prompt is read, and the clip of each that holds the prompt.
struct PromptSource {
  const char* key;
  const char* symbol;
  const char* clip;
};
constexpr PromptSource kPrompts[] = {
    {VoiceData::PROMPT_START, "StartScreen", "content_mc"},
    {VoiceData::PROMPT_AVATAR, "NewProfileScreen", "avatars_mc"},
    {VoiceData::PROMPT_NAME, "NewProfileScreen", "name_mc"},
    {VoiceData::RESULT_NEW_BEST, "ResultScreen", "game_summary_mc/new_best_mc"},
    {VoiceData::RESULT_CHALLENGE, "ResultScreen", "challenge_complete_mc"},
};

// The length is tested first because the unsigned subtraction would wrap around for a name shorter
// than the ending.
bool endsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Gathers depth first in child order, which decides the winner when caption() finds equals.
// Skipping a button skips everything below it.
void collectTexts(const Container& c, std::vector<const TextField*>& out) {
  for (const auto& child : c.children()) {
    if (!child || endsWith(child->name(), "_btn")) continue;
    if (const auto* t = dynamic_cast<const TextField*>(child.get())) {
      if (!t->isInput()) out.push_back(t);
    } else if (const auto* k = dynamic_cast<const Container*>(child.get())) {
      collectTexts(*k, out);
    }
  }
}

// The key becomes part of a file path, so slashes and ".." are refused and the file stays inside
// the voice folder: "game8.page2" passes, "../page2" does not.
bool validKey(const std::string& key) {
  if (key.empty() || key.front() == '.') return false;
  for (char ch : key) {
    const auto u = static_cast<unsigned char>(ch);
    if (!std::isalnum(u) && ch != '.' && ch != '_' && ch != '-') return false;
  }
  return key.find("..") == std::string::npos;
}

}  // namespace

std::string VoiceData::titleKey(const std::string& gameId) {
  return gameId + ".title";
}
std::string VoiceData::instructionsKey(const std::string& gameId) {
  return gameId + ".instructions";
}
std::string VoiceData::pageKey(const std::string& gameId, int page) {
  return gameId + ".page" + std::to_string(page);
}

// Leading signs add nothing and trailing ones are trimmed: "Tap the drum!" for game6 gives
// "game6.say.tap_the_drum". Texts that differ only in case or punctuation share one key.
std::string VoiceData::promptKey(const std::string& gameId, const std::string& text) {
  std::string slug;
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u))
      slug += static_cast<char>(std::tolower(u));
    else if (!slug.empty() && slug.back() != '_')
      slug += '_';
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return gameId + ".say." + slug;
}

bool VoiceData::hasLetter(std::string_view text) {
  for (char ch : text) {
    // The cast matters: the <cctype> functions are undefined for negative char values. Bytes from
    // 0xC0 up begin a multi-byte UTF-8 character, so a word made only of accented letters still
    // counts.
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalpha(u) || u >= 0xC0) return true;
  }
  return false;
}

int VoiceData::spokenWords(std::string_view text) {
  int words = 0;
  int letters = 0;
  int digits = 0;
  auto endWord = [&] {
    // Rounds up: 8 letters give 1 word, 9 give 2.
    if (letters > 0) words += (letters + 7) / 8;
    // A number is said in words: "7" one, "42" two, "123" one hundred and twenty-three.
    if (digits > 0) words += std::max(1, 2 * digits - 2);
    letters = digits = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    // Only white space ends a word, so "3/10" is counted as one run of three digits, 4 words.
    if (std::isspace(u)) {
      endWord();
    } else if (std::isdigit(u)) {
      ++digits;
    } else if (std::isalpha(u) || u >= 0xC0) {
      // A letter; a multi-byte character counts once, by its lead byte (the
      // typographic apostrophe, E2 80 99, counts as a letter of its word).
      ++letters;
    }
  }
  // The last word has no space after it to close it.
  endWord();
  return words;
}

std::string VoiceData::caption(const Container& clip) {
  std::vector<const TextField*> texts;
  collectTexts(clip, texts);
  const TextField* best = nullptr;
  int bestWords = 0;
  for (const TextField* t : texts) {
    // The named field wins at once, even when it is empty or has no letter.
    if (t->name() == "caption_txt") return t->text();
    if (!hasLetter(t->text())) continue;  // numbers and signs of the picture
    const int w = spokenWords(t->text());
    // Strictly more, so the first of equals stays.
    if (w > bestWords) {
      best = t;
      bestWords = w;
    }
  }
  return best ? best->text() : std::string{};
}

// Null fails both casts and gives an empty string, so lines() need not test whether the child was
// found.
std::string VoiceData::shownText(const DisplayObject* shown) {
  if (const auto* field = dynamic_cast<const TextField*>(shown)) return field->text();
  if (const auto* c = dynamic_cast<const Container*>(shown)) return caption(*c);
  return {};
}

std::vector<VoiceLine> VoiceData::lines(platform::art::ArtLibrary& art) {
  std::vector<VoiceLine> out;
  for (const data::GameDescriptor& g : data::registry().games()) {
    const std::string& id = g.id;
    out.push_back({titleKey(id), g.title});
    out.push_back({instructionsKey(id), g.instructions});
    for (const std::string& text : g.prompts) out.push_back({promptKey(id, text), text});
    if (!g.scenePrompts.empty() && art.has(g.sceneSymbol)) {
      auto scene = art.create(g.sceneSymbol);
      for (const std::string& path : g.scenePrompts) {
        // shownText() returns a copy, and the key below is built before the text is moved, since
        // braced initialisers are evaluated left to right.
        std::string text = shownText(scene->childByPath(path).get());
        if (text.empty())
          platform::log::error("VoiceData: {} shows no prompt at {}", g.sceneSymbol, path);
        else
          out.push_back({promptKey(id, text), std::move(text)});
      }
    }
    const std::string symbol = instructionsSymbol(g.number);
    if (!art.has(symbol)) continue;
    auto pages = art.create(symbol);
    for (int p = 1; p <= pages->totalFrames(); ++p) {
      // caption() reads the clip as it stands, so the frame must be set first. A frame without
      // words leaves a gap: captions on frames 1 and 3 give page1 and page3.
      pages->gotoAndStop(p);
      std::string text = caption(*pages);
      if (!text.empty()) out.push_back({pageKey(id, p), std::move(text)});
    }
  }
  for (const PromptSource& s : kPrompts) {
    if (!art.has(s.symbol)) continue;
    auto screen = art.create(s.symbol);
    // A missing child and one that is no container both give null, and are logged like an empty
    // caption.
    auto holder = std::dynamic_pointer_cast<Container>(screen->childByPath(s.clip));
    std::string text = holder ? caption(*holder) : std::string{};
    if (text.empty()) {
      platform::log::error("VoiceData: {} shows no prompt in {}", s.symbol, s.clip);
      continue;
    }
    out.push_back({s.key, std::move(text)});
  }
  return out;
}

const std::string& VoiceData::voiceDir() {
  return dirSetting();
}
void VoiceData::setVoiceDir(std::string dir) {
  // Replacing the whole slot also drops the key sets read from the old folder. References obtained
  // from bankKeys() do not survive this.
  slot() = VoiceSlot{std::move(dir), {}};
}

platform::audio::SoundPtr VoiceData::create(const std::string& key) {
  if (!validKey(key)) {
    platform::log::error("VoiceData: \"{}\" is not a voice key", key);
    return nullptr;
  }
  // The player's language's recording when its bank has one; else (English, or a text that
  // language leaves untranslated) the English one.
  const std::string_view language = platform::i18n::language();
  // English has no folder of its own, so its manifest is never looked for.
  if (language != "en" && bankKeys(language).count(key))
    return platform::audio::loadSoundFile(key,
                                          dirSetting() + "/" + std::string(language) + "/" + key + ".wav");
  return platform::audio::loadSoundFile(key, dirSetting() + "/" + key + ".wav");
}

void VoiceData::installResolver() {
  // create() asks for the folder and language on each call, so changing either needs no new
  // installation.
  cobalt::utils::Sounds::resolveVoices(&VoiceData::create);
}

void VoiceData::readAloud(const std::string& key) {
  readAloud(std::vector<std::string>{key});
}

void VoiceData::readAloud(const std::vector<std::string>& keys) {
  // The setting is read on every call; the single-key overload comes through here too.
  if (UserData::instance().getReadAloudEnabled()) cobalt::utils::Sounds::sharedInstance().playVoices(keys);
}

}  // namespace brightleaf::data
