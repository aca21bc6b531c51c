#pragma once
// Inside the profile store (the UserData*.cpp files): reading the typed fields of
// its stored records.
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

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

// A stored field of a record: its key and the member it is read into and written from.
// A field added after stores were written (`required` false) reads its default when
// missing without counting as damage: every store written before it lacks it.
template <class R>
struct Field {
  const char* key;
  std::variant<std::string R::*, int R::*, bool R::*> member;
  bool flagDefault = false;  // what a missing or damaged flag reads as
  bool required = true;
};

template <class R, std::size_t N>
void readFields(const FieldReader& r, const Field<R> (&fields)[N], R& record) {
  for (const Field<R>& f : fields) {
    const FieldReader fr{r.obj, r.wrong, r.required && f.required};
    if (auto* text = std::get_if<std::string R::*>(&f.member)) {
      record.*(*text) = fr.text(f.key);
    } else if (auto* number = std::get_if<int R::*>(&f.member)) {
      record.*(*number) = fr.integer(f.key);
    } else {
      record.*std::get<bool R::*>(f.member) = fr.flag(f.key, f.flagDefault);
    }
  }
}

}  // namespace brightleaf::data::detail
