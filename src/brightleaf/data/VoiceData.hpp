#pragma once
// The voice bank: one spoken recording per text that a child meets (every game's
// title, rules and instruction-page captions, the prompts each game shows in play,
// the prompts of the start and new-profile screens and the result screen's
// headlines), each named by a stable key such as "game8.title", "game8.instructions",
// "game8.page2", "game6.say.tap_the_missing_instrument" or "prompt.name".
//
// The texts are taken from where the screens take them (the registered games'
// descriptors and the artwork), so what is read is what is shown. The build renders them with
// tools/voice into <generated>/voice/<key>.wav, said as assets/voice/spoken.txt gives them
// (SpokenForms); a recording is loaded the first time it is spoken.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Audio.hpp"

namespace platform::art {
class ArtLibrary;
}
namespace platform::display {
class Container;
class DisplayObject;
}  // namespace platform::display

namespace brightleaf::data {

struct VoiceLine {
  std::string key;
  std::string text;  // exactly as shown, line breaks included
};

class VoiceData {
 public:
  static constexpr const char* PROMPT_START = "prompt.start";
  static constexpr const char* PROMPT_AVATAR = "prompt.avatar";
  static constexpr const char* PROMPT_NAME = "prompt.name";
  // The result screen's headlines.
  static constexpr const char* RESULT_NEW_BEST = "result.new_best";
  static constexpr const char* RESULT_CHALLENGE = "result.challenge_complete";

  static std::string titleKey(const std::string& gameId);
  static std::string instructionsKey(const std::string& gameId);
  // Pages count from 1, like the frames of the instruction animation.
  static std::string pageKey(const std::string& gameId, int page);
  // A line a game shows during play: "game6.say.tap_the_missing_instrument" (its letters
  // and digits in lower case, every other run of characters one "_").
  static std::string promptKey(const std::string& gameId, const std::string& text);
  // Whether a text has a letter (a text without one, "3/10" or "+10", is never read).
  static bool hasLetter(std::string_view text);

  // Every key and its text, from every registered game and the artwork in `art`.
  static std::vector<VoiceLine> lines(platform::art::ArtLibrary& art);

  // The caption of a drawn clip, as it shows now: its text field named
  // "caption_txt" if it has one, else its text of most words (the first of
  // equals). Input fields, texts inside buttons (`_btn`) and texts without a
  // letter (the numbers and signs of a picture) are never captions.
  // Empty when it shows no words.
  static std::string caption(const platform::display::Container& clip);
  // The words an object shows: a text field's text, a clip's caption, else none.
  static std::string shownText(const platform::display::DisplayObject* shown);

  // How many words a text takes to say: a word counts once per 8 letters begun
  // (long made-up names take as long as two words), a number as it is said
  // (1 digit one word, 2 digits two, 3 digits four); signs count nothing.
  static int spokenWords(std::string_view text);

  // Where the recordings are read from (the generated bank unless set).
  static const std::string& voiceDir();
  static void setVoiceDir(std::string dir);

  // A new playable recording of a key in the player's language (platform::i18n::language()):
  // <voiceDir>/<language>/<key>.wav when that language's bank lists the key in its manifest.txt,
  // else the English <voiceDir>/<key>.wav (a text it leaves untranslated); null (logged) when
  // neither exists.
  static platform::audio::SoundPtr create(const std::string& key);
  // Installs create() as the sound player's voice resolver.
  static void installResolver();

  // Speaks a key when the player's read-aloud setting is on.
  static void readAloud(const std::string& key);
  // Speaks keys one after another when the setting is on.
  static void readAloud(const std::vector<std::string>& keys);
};

}  // namespace brightleaf::data
