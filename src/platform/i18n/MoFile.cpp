/*
 * Decodes a compiled gettext catalogue held in memory into a map from key to translated forms.
 * readMoFile loads the whole file and passes it to parseMo, which checks the header, then both
 * string tables, then each text's bounds before copying it. A single bad offset rejects the entire
 * catalogue, so callers never get a partial one.
 */
#include "platform/i18n/MoFile.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/log/Log.hpp"

namespace platform::i18n {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;

}  // namespace

std::optional<Catalogue> parseMo(std::string_view bytes, std::string* why) {
  const auto fail = [why](const char* what) -> std::optional<Catalogue> {
    if (why) *why = what;
    return std::nullopt;
  };
  if (bytes.size() < 20) return fail("shorter than a catalogue's header");
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Bytes are combined by position, so the result is the same whatever the byte order of the
  // running machine.
  const auto le = [b](std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  };
  // The file is written in the byte order of the machine that made it; its magic number tells which.
  bool swap = false;
  if (le(0) != kMagic) {
    if (le(0) != __builtin_bswap32(kMagic)) return fail("not a catalogue (wrong magic number)");
    swap = true;
  }
  const auto word = [&](std::size_t at) { return swap ? __builtin_bswap32(le(at)) : le(at); };
  // The major revision is in the upper 16 bits; 0 and 1 are accepted with any minor revision.
  if (word(4) >> 16 > 1) return fail("a catalogue revision this reader does not know");
  // Held in 64 bits so that the sums of 32-bit file values in the bounds checks cannot wrap round.
  const std::uint64_t count = word(8), originals = word(12), translations = word(16);
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
    return fail("its tables run past the end");
  const auto string = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
    const std::uint64_t length = word(table + i * 8), offset = word(table + i * 8 + 4);
    if (offset + length > bytes.size()) return false;
    out = bytes.substr(offset, length);
    return true;
  };
  Catalogue c;
  // The table check above limits count to an eighth of the file's size, which bounds this
  // allocation too.
  c.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (!string(originals, i, key) || !string(translations, i, value))
      return fail("a text runs past the end");
    if (key.empty() || value.empty()) continue;  // the header, or an untranslated entry
    // A plural entry's key is "one\0many"; its forms are joined by \0 as well.
    key = key.substr(0, key.find('\0'));
    std::vector<std::string> forms;
    // "point" and "points" joined by a zero byte split at 5, then the second form starts at 6. At
    // least one form is always stored, so callers may use front().
    for (std::size_t at = 0;;) {
      const std::size_t end = value.find('\0', at);
      forms.emplace_back(value.substr(at, end == std::string_view::npos ? value.size() - at : end - at));
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
    // If two entries share a key, the first one stays.
    c.emplace(std::string(key), std::move(forms));
  }
  return c;
}

std::optional<Catalogue> readMoFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string why;
  auto c = parseMo(ss.str(), &why);
  if (!c) log::error("i18n: {} is not read: {}", path, why);
  return c;
}

}  // namespace platform::i18n
