#pragma once
// Sound in the page through Web Audio (web/brightleaf.js): a sound is fetched
// (Ogg Vorbis, encoded at build time from the same WAVs) when it is first played,
// decoded by the browser and started once it is there; the audio starts with the
// first touch, as browsers require. Sounds are made without samples.
#include <string>

namespace platform::web {

// Installs the backend and the sound loader on the current context. A sound file is fetched
// from beside the page as soundUrlFor names it.
void installWebAudio();

// The address of a sound file, relative to the page: `<dir>/sounds/<stem>.wav` is
// `sounds/<stem>.ogg`, `<dir>/voice/<lang>/<stem>.wav` is `voice/<lang>/<stem>.ogg`; a file
// under neither keeps its own folder's name (`<dir>/<folder>/<stem>.wav`: `<folder>/<stem>.ogg`).
std::string soundUrlFor(const std::string& path);

}  // namespace platform::web
