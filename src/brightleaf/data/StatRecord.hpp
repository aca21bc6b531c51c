#pragma once
// One line of a game's end-of-play statistics.
#include <optional>
#include <string>
#include <variant>

namespace brightleaf::data {

struct StatRecord {
  std::optional<std::string> challengeID;  // the challenge this stat can complete
  std::string honour;                      // an identifier nothing reads
  std::optional<std::string> name;         // label on the result screen; none keeps it off
  std::variant<double, std::string> value = 0.0;
};

}  // namespace brightleaf::data
