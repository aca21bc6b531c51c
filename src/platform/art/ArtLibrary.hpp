#pragma once
// The artwork library: symbols drawn as SVG files under assets/art, turned into
// timeline clips by name. Files are read once; each symbol's timeline and
// drawings are built once and shared by all of its instances.
//
// Problems in the artwork (malformed files, duplicate or missing symbols, frame
// actions that name no frame) are written to the debug log with file and line,
// and the app goes on: an unknown symbol gives an empty placeholder clip.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Clip.hpp"

namespace platform::art {

class ArtLibrary {
 public:
  ArtLibrary();
  ~ArtLibrary();
  ArtLibrary(const ArtLibrary&) = delete;
  ArtLibrary& operator=(const ArtLibrary&) = delete;

  // The app's library over the *.svg files under the platform's asset directory + "/art"; a file is
  // read when one of its symbols is first asked for (see indexDirectory).
  static ArtLibrary& shared();
  // Drops the shared library so the next shared() loads afresh (tests).
  static void resetShared();

  // Reads one file; a file already read is skipped.
  void loadFile(const std::string& path);
  // Reads every *.svg directly in `dir` (sorted by name), then checks references.
  void loadDirectory(const std::string& dir);
  // Notes which *.svg file directly in `dir` defines each symbol (the first by name, as
  // loadDirectory would) without reading them yet: a file is read, with the files its symbols use,
  // when one of its symbols is first asked for. symbols() and errorCount() read them all.
  void indexDirectory(const std::string& dir);
  // Reads SVG text held in memory; `sourceName` names it in messages.
  void loadString(const std::string& svg, const std::string& sourceName);

  bool has(const std::string& symbol) const;
  // A new instance every call; an unknown symbol logs an error and gives an empty clip.
  std::shared_ptr<display::Clip> create(const std::string& symbol);
  // All symbol names, sorted.
  std::vector<std::string> symbols() const;
  // The shared timeline of a symbol, or null.
  std::shared_ptr<const display::Timeline> timeline(const std::string& symbol) const;
  // "file:line" where a symbol is defined; empty when unknown.
  std::string sourceOf(const std::string& symbol) const;

  // Errors written while loading (and by create for unknown symbols) so far.
  int errorCount() const;

  // Opaque state, declared here so the loader's helpers can reach it.
  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform::art
