#pragma once
// Inside the profile store (the UserData*.cpp files): reading the typed fields of
// its stored records.
#include <nlohmann/json.hpp>

namespace brightleaf::data::detail {

using Json = nlohmann::ordered_json;

// Reads typed fields of a stored record; a value of the wrong type reads as the
// default and is counted, so the caller can keep a copy of the original file.
// In a record whose fields are all `required` (every field this app writes), a
// missing field is damage too (a flipped bit turns "xp" into "zp") and is counted.
struct FieldReader {
  const Json& obj;
  int& wrong;
  bool required = false;

  bool present(const char* key) const;
  void bad(const char* key) const;
  std::string text(const char* key, std::string def = {}) const;
  bool flag(const char* key, bool def) const;
  int integer(const char* key, int def = 0) const;
};

}  // namespace brightleaf::data::detail
