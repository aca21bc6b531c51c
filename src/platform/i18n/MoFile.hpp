#pragma once
// A reader of gettext's compiled catalogues (.mo files), so that no libintl is needed (the page
// has none).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::i18n {

// Each translated entry by its key (the English wording; "context\x04wording" with a context;
// the singular for a plural entry), with its forms (one, or one per plural form). The header
// entry and empty translations are left out.
using Catalogue = std::unordered_map<std::string, std::vector<std::string>>;

// The entries of a .mo file's bytes; none for bytes that are no catalogue (a wrong magic number,
// offsets past the end), with the reason in `why`.
std::optional<Catalogue> parseMo(std::string_view bytes, std::string* why = nullptr);
// The file at `path` read and parsed; none when it is missing (silently) or bad (logged).
std::optional<Catalogue> readMoFile(const std::string& path);

}  // namespace platform::i18n
