#pragma once
// Sound in the page through Web Audio (web/brightleaf.js): a sound is fetched
// (Ogg Vorbis, encoded at build time from the same WAVs) when it is first played,
// decoded by the browser and started once it is there; the audio starts with the
// first touch, as browsers require. Sounds are made without samples.
#include <string>

namespace platform::web {

// Installs the backend and the sound loader on the current context. A sound file
// `<folder>/<stem>.wav` is fetched from `<folder's name>/<stem>.ogg` beside the page.
void installWebAudio();

// The address of a sound file, relative to the page.
std::string soundUrlFor(const std::string& path);

}  // namespace platform::web
