#include <gtest/gtest.h>

#include <string>

#include "platform/web/WebAudio.hpp"

// The page fetches each sound from beside itself; a language's voice keeps its folder, or a
// French child hears English (or nothing).
TEST(WebSoundUrl, KeepsThePathBelowTheSoundsOrVoiceFolder) {
  const struct {
    const char* path;
    const char* url;
  } cases[] = {
      {"/b/generated/sounds/click.wav", "sounds/click.ogg"},
      {"/b/generated/voice/game1.title.wav", "voice/game1.title.ogg"},
      {"/b/generated/voice/fr/game1.say.tap_it.wav", "voice/fr/game1.say.tap_it.ogg"},
      {"/voice/de/prompt.start.wav", "voice/de/prompt.start.ogg"},
      {"voice/es/x.wav", "voice/es/x.ogg"},
      // The last of them counts when the build folder itself is called so.
      {"/home/voice/generated/sounds/pop.wav", "sounds/pop.ogg"},
      {"/sounds/b/generated/voice/fr/x.wav", "voice/fr/x.ogg"},
      // Elsewhere: the file's own folder, as before.
      {"/a/b/music/theme.wav", "music/theme.ogg"},
      {"theme.wav", "theme.ogg"},
      {"/a.b/theme", "a.b/theme.ogg"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::web::soundUrlFor(c.path), c.url) << c.path;
}
