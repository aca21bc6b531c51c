// A field added to a stored record in a later version, with a default: every store written
// before it lacks it, and reading one must not count that as damage (which would keep a
// copy of every older store aside), while a missing older field still is.
#include <gtest/gtest.h>

#include <string>

#include "brightleaf/data/UserDataRecords.hpp"

namespace {

using brightleaf::data::detail::Field;
using brightleaf::data::detail::FieldReader;
using brightleaf::data::detail::Json;
using brightleaf::data::detail::readFields;

struct Child {
  std::string id;
  int xp = 0;
  bool likesStars = false;
};

// The record as this version stores it: "likesStars" is new, on unless switched off.
const Field<Child> kChildFields[] = {
    {"id", &Child::id},
    {"xp", &Child::xp},
    {"likesStars", &Child::likesStars, true, false},
};

TEST(StoredFields, ANewFieldWithADefaultReadsAnOlderStoreWithoutDamage) {
  struct Case {
    const char* what;
    const char* stored;
    int damaged;
    bool likesStars;
    int xp;
  };
  const Case cases[] = {
      {"written before the field existed", R"({"id": "c1", "xp": 30})", 0, true, 30},
      {"written with it", R"({"id": "c1", "xp": 30, "likesStars": false})", 0, false, 30},
      {"the new field damaged", R"({"id": "c1", "xp": 30, "likesStars": "no"})", 1, true, 30},
      {"an older field missing", R"({"id": "c1", "likesStars": false})", 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json stored = Json::parse(c.stored);
    int wrong = 0;
    Child child;
    readFields(FieldReader{stored, wrong, true}, kChildFields, child);
    EXPECT_EQ(wrong, c.damaged);
    EXPECT_EQ(child.id, "c1");
    EXPECT_EQ(child.likesStars, c.likesStars);
    EXPECT_EQ(child.xp, c.xp);
  }
}

}  // namespace
