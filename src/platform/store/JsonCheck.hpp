#pragma once
// Checks JSON text before it is turned into a tree: nesting no deeper than a
// limit (everything that walks a tree recurses, so a deeply nested file would
// crash the app at every launch) and no key twice in one object (the parser
// would keep the last one and silently drop the others).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::store {

inline constexpr int kMaxJsonDepth = 64;

struct JsonCheck {
  bool ok = false;
  std::string reason;  // why the text was refused; empty when accepted
  explicit operator bool() const { return ok; }
};

// Accepts only one JSON object that parses, nests at most `maxDepth` levels and repeats no key.
JsonCheck checkJsonObject(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace platform::store
