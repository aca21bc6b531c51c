/*
 * Keeps a table of named symbols and hands out clips built from their timelines, reading SVG files
 * as late as it can. Indexing a folder only scans for symbol names; a later query goes through
 * need, which reads the defining file and then, file by file, whatever its references point to.
 * Once that closure is read, validate reports references nothing defines and empties symbols that
 * are cyclic or too large. Uses and definitions meet in shared slots, so a symbol may be
 * referenced before it is defined. The instancing counters sit in a separate shared object and
 * limit each creation again at run time.
 */
#include "platform/art/ArtLibrary.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/art/ArtLoader.hpp"
#include "platform/core/Platform.hpp"

namespace platform::art {

using detail::Instancing;
using detail::kMaxObjectsPerCreate;
using display::Clip;
using display::Timeline;

namespace detail {

std::shared_ptr<Clip> Instancing::placeholder(const std::string& name) {
  auto tl = std::make_shared<Timeline>();
  tl->symbol = name;
  tl->frames.resize(1);
  return std::make_shared<Clip>(std::move(tl));
}

// If building the Clip comes back here for child objects, those calls see a depth of at least 1,
// so made adds up over the whole tree and restarts only with the next outermost call. Depth is
// given back after construction, made is not.
std::shared_ptr<Clip> Instancing::make(const std::shared_ptr<const Timeline>& tl, const std::string& name) {
  if (depth == 0) made = 0;
  if (depth >= kMaxNesting || made >= kMaxObjectsPerCreate) {
    // The set lets each message through once per symbol; the prefix keeps this kind apart from
    // "missing:" for the same name.
    if (reported.insert("limit:" + name).second) {
      error(
          "art: symbol '{}' nests too deeply or too widely (a symbol inside itself?); an empty clip stands "
          "in",
          name);
    }
    return placeholder(name);
  }
  ++depth;
  ++made;
  auto clip = std::make_shared<Clip>(tl);
  --depth;
  return clip;
}

// The slot's timeline is looked up at the time of the call, so a symbol defined after the slot was
// handed out still resolves.
std::shared_ptr<Clip> Instancing::instantiate(const Slot& s) {
  if (!s.timeline) {
    if (reported.insert("missing:" + s.name).second) {
      error("art: symbol '{}' is used but never drawn; an empty clip stands in", s.name);
    }
    return placeholder(s.name);
  }
  return make(s.timeline, s.name);
}

}  // namespace detail

namespace {

// A whole file in one read (the launch reads every artwork file once to index it).
bool readWhole(const std::string& path, std::string& text) {
  // When the file cannot be opened, text keeps its former contents; the caller must not use it
  // after a false return.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  text.clear();
  char buf[64 * 1024];
  // A count of 0 means either end of file or a read error; ferror below tells them apart.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

std::shared_ptr<detail::Slot> ArtLibrary::Impl::slot(const std::string& name) {
  // The lookup inserts a null entry for a new name, filled at once, so users and the later
  // definition share one slot.
  auto& s = slots[name];
  if (!s) {
    s = std::make_shared<detail::Slot>();
    s->name = name;
  }
  return s;
}

void ArtLibrary::Impl::validate() {
  for (Reference& r : references) {
    // A symbol still listed in unread may yet be defined, so its reference is left for a later
    // pass instead of being reported.
    if (r.reported || r.slot->timeline || unread.count(r.slot->name)) continue;
    r.reported = true;
    error("art: {}:{}: symbol '{}' uses symbol '{}', which no file defines", r.file, r.line, r.fromSymbol,
          r.slot->name);
  }
  checkSizes();
}

// A symbol that contains itself, or whose instances would be huge, is replaced by an
// empty clip at load time, so making it can never hang or exhaust memory.
void ArtLibrary::Impl::checkSizes() {
  constexpr double kCycle = 1e300;
  std::unordered_map<const Timeline*, double> memo;
  std::set<const Timeline*> onStack;
  // The weight is the timeline's own children plus the weights of all it refers to: 3 children
  // with two references to a timeline weighing 10 give 3 + 10 + 10 = 23. Meeting a timeline that
  // is still on the stack means a cycle, and kCycle then carries up to everything that contains
  // it.
  std::function<double(const Timeline*)> weight = [&](const Timeline* tl) -> double {
    if (auto it = memo.find(tl); it != memo.end()) return it->second;
    if (onStack.count(tl)) return kCycle;
    onStack.insert(tl);
    double w = static_cast<double>(tl->children.size());
    if (auto it = childRefs.find(tl); it != childRefs.end()) {
      for (const ChildRef& r : it->second) {
        const Timeline* t = r.slot ? r.slot->timeline.get() : r.inlineTimeline.get();
        if (t) w += weight(t);
        if (w >= kCycle) break;
      }
    }
    onStack.erase(tl);
    memo[tl] = w;
    return w;
  };
  for (auto& [name, slot] : slots) {
    // A name is weighed once, with whatever the slots hold at that moment, which is why
    // readWithUses reads all the used files before it validates.
    if (!slot->timeline || sizeChecked.count(name)) continue;
    const double w = weight(slot->timeline.get());
    if (w >= kCycle) {
      error("art: {}:{}: symbol '{}' contains itself (directly or through other symbols); it is left empty",
            slot->file, slot->line, name);
    } else if (w > kMaxObjectsPerCreate) {
      error("art: {}:{}: symbol '{}' would make {} objects per instance (at most {}); it is left empty",
            slot->file, slot->line, name, static_cast<long long>(w), kMaxObjectsPerCreate);
    } else {
      sizeChecked.insert(name);
      continue;
    }
    auto empty = std::make_shared<Timeline>();
    empty->symbol = name;
    empty->frames.resize(1);
    slot->timeline = std::move(empty);
    sizeChecked.insert(name);
  }
}

void ArtLibrary::Impl::load(const std::string& text, const std::string& file) {
  detail::FileLoader(*this, text, file).run();
}

void ArtLibrary::Impl::loadPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canon = std::filesystem::weakly_canonical(path, ec);
  const std::string key = ec ? path : canon.string();
  // The key is recorded before reading, so an unreadable file gives one error and is not tried
  // again. Canonical keys make two spellings of one path count as the same file.
  if (!loadedFiles.insert(key).second) return;
  std::string text;
  if (!readWhole(path, text)) {
    error("art: cannot read '{}'", path);
    return;
  }
  load(text, std::filesystem::path(path).filename().string());
}

void ArtLibrary::Impl::need(const std::string& symbol) {
  if (unread.empty()) return;
  auto it = unread.find(symbol);
  if (it != unread.end()) readWithUses(it->second);
}

void ArtLibrary::Impl::readWithUses(const std::string& first) {
  // Copy first: callers pass a reference to a string inside unread or unreadFiles, and the erasing
  // below destroys it.
  std::vector<std::string> files{first};
  while (!files.empty()) {
    const std::string file = files.back();
    files.pop_back();
    std::erase_if(unread, [&](const auto& entry) { return entry.second == file; });
    unreadFiles.erase(file);
    // References are only appended, so those from this file start here: with 40 known and 3 added,
    // the loop looks at 40 to 42.
    const std::size_t known = references.size();
    loadPath(file);
    // What the new symbols use from files not read yet.
    for (std::size_t i = known; i < references.size(); ++i) {
      auto u = unread.find(references[i].slot->name);
      if (u != unread.end() && std::find(files.begin(), files.end(), u->second) == files.end())
        files.push_back(u->second);
    }
  }
  validate();
}

// Every round removes at least the file it starts from, so the loop ends.
void ArtLibrary::Impl::readAll() {
  while (!unreadFiles.empty()) readWithUses(*unreadFiles.begin());
}

namespace {

std::unique_ptr<ArtLibrary>& sharedSlot() {
  static std::unique_ptr<ArtLibrary> lib;
  return lib;
}

}  // namespace

ArtLibrary::ArtLibrary() : _impl(std::make_unique<Impl>()) {}
ArtLibrary::~ArtLibrary() = default;

ArtLibrary& ArtLibrary::shared() {
  auto& lib = sharedSlot();
  if (!lib) {
    lib = std::make_unique<ArtLibrary>();
    const std::string dir = Platform::current().assetDir() + "/art";
    lib->indexDirectory(dir);
  }
  return *lib;
}

void ArtLibrary::resetShared() {
  sharedSlot().reset();
}

void ArtLibrary::loadFile(const std::string& path) {
  _impl->loadPath(path);
  _impl->validate();
}

void ArtLibrary::loadDirectory(const std::string& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  }
  if (ec) {
    _impl->error("art: cannot list the artwork folder '{}': {}", dir, ec.message());
    return;
  }
  // Directory order is unspecified, and the first definition of a symbol wins, so sorting keeps
  // the outcome the same everywhere.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) _impl->loadPath(f.string());
  _impl->validate();
}

void ArtLibrary::indexDirectory(const std::string& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  }
  if (ec) {
    _impl->error("art: cannot list the artwork folder '{}': {}", dir, ec.message());
    return;
  }
  std::sort(files.begin(), files.end());
  // A plain text scan for the symbol attribute; the file is parsed (and checked) when read.
  static constexpr std::string_view kMark = "bl:symbol=\"";
  std::string text;
  for (const auto& f : files) {
    // Empty text yields no symbols, which sends an unreadable file to loadPath below, where the
    // error is reported.
    if (!readWhole(f.string(), text)) text.clear();
    bool any = false;
    for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at)) {
      at += kMark.size();
      const std::size_t end = text.find('"', at);
      if (end == std::string::npos) break;
      const std::string name = text.substr(at, end - at);
      auto known = _impl->slots.find(name);
      // emplace keeps the first file for a repeated name. The later file still enters unreadFiles,
      // so readAll reaches it and the duplicate gets reported.
      if (known == _impl->slots.end() || !known->second->timeline) _impl->unread.emplace(name, f.string());
      any = true;
    }
    // A file without symbols is read at once, so whatever it has to say is said.
    if (any) {
      _impl->unreadFiles.insert(f.string());
    } else {
      _impl->loadPath(f.string());
    }
  }
  _impl->validate();
}

void ArtLibrary::loadString(const std::string& svg, const std::string& sourceName) {
  _impl->load(svg, sourceName);
  _impl->validate();
}

// Even const queries may read files and add errors, since constness does not extend through the
// _impl pointer.
bool ArtLibrary::has(const std::string& symbol) const {
  _impl->need(symbol);
  auto it = _impl->slots.find(symbol);
  // A slot can exist merely because something refers to the name; only a timeline proves a
  // definition.
  return it != _impl->slots.end() && it->second->timeline;
}

std::shared_ptr<Clip> ArtLibrary::create(const std::string& symbol) {
  _impl->need(symbol);
  auto it = _impl->slots.find(symbol);
  if (it == _impl->slots.end() || !it->second->timeline) {
    // Unlike the messages in Instancing, this one is logged and counted on every call.
    _impl->error("art: no symbol '{}' in the artwork; an empty clip stands in", symbol);
    return Instancing::placeholder(symbol);
  }
  return _impl->inst->instantiate(*it->second);
}

std::vector<std::string> ArtLibrary::symbols() const {
  _impl->readAll();
  std::vector<std::string> out;
  for (const auto& [name, slot] : _impl->slots)
    if (slot->timeline) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const Timeline> ArtLibrary::timeline(const std::string& symbol) const {
  _impl->need(symbol);
  auto it = _impl->slots.find(symbol);
  return it == _impl->slots.end() ? nullptr : it->second->timeline;
}

std::string ArtLibrary::sourceOf(const std::string& symbol) const {
  _impl->need(symbol);
  auto it = _impl->slots.find(symbol);
  if (it == _impl->slots.end() || !it->second->timeline) return {};
  return it->second->file + ":" + std::to_string(it->second->line);
}

int ArtLibrary::errorCount() const {
  _impl->readAll();
  return _impl->inst->errors;
}

}  // namespace platform::art
