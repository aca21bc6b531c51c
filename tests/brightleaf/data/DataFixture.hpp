/*
 * Gives each data test its own folder and platform, and helpers that read back what the code under
 * test has written. SetUp configures the platform before entering its scope, then installs the
 * analytics client; TearDown leaves the scope, clears the platform's states and removes the folder
 * last. Tests obtain a store through open and check its file through stored, or the analytics
 * through records.
 */
#pragma once
// A fresh platform (manual clock on a fixed date, seeded random, a temporary
// data folder) and a local analytics client whose records the tests read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "brightleaf/AppVersion.hpp"
#include "brightleaf/analytics/Analytics.hpp"
#include "brightleaf/data/UserData.hpp"
#include "cobalt/utils/Sounds.hpp"
#include "platform/core/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/services/analytics/LocalAnalyticsClient.hpp"

namespace bltest {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class DataFixture : public ::testing::Test {
 protected:
  // 2026-03-15 12:00 UTC.
  static constexpr std::int64_t kEpoch = 1773576000000LL;

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bl_data_XXXXXX").string();
    // mkdtemp overwrites the X characters in the buffer it is given, so the template has to be a
    // writable string and not a literal.
    dir = mkdtemp(tmpl.data());
    clock = std::make_shared<platform::ManualClock>(kEpoch);
    plat.setClock(clock);
    plat.setDataDir(dir.string());
    plat.random().reseed(7);
    scope.emplace(plat);
    events = std::make_shared<platform::services::LocalAnalyticsClient>(dir.string());
    platform::services::setAnalyticsClient(events);
    platform::log::setStderr(false);
    platform::log::clearRecent();
  }
  void TearDown() override {
    platform::log::setStderr(true);
    scope.reset();
    plat.clearStates();  // the store, sounds and analytics of this test
    fs::remove_all(dir);
  }

  std::string storePath() const { return (dir / "BrightleafProfilesData.json").string(); }
  // Each call builds a new UserData on the same path, so a test can open the store again to see
  // what was saved.
  std::unique_ptr<brightleaf::data::UserData> open() {
    return std::make_unique<brightleaf::data::UserData>(storePath());
  }
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty text, on
  // which stored throws a parse error.
  std::string fileText(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void writeFile(const fs::path& p, const std::string& text) const {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }
  Json stored() const { return Json::parse(fileText(storePath())); }
  // The order is that of the directory iterator, which is unspecified, so tests should not depend
  // on it.
  std::vector<std::string> filesLike(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path().string());
    return out;
  }
  // Records of one type ("event", "timed_start", ...) in order.
  std::vector<Json> records(const std::string& type) const {
    std::vector<Json> out;
    for (const Json& r : events->records())
      if (r["type"] == type) out.push_back(r);
    return out;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (const Json& r : records("event")) out.push_back(r["name"].get<std::string>());
    return out;
  }

  fs::path dir;
  platform::Platform plat;
  std::shared_ptr<platform::ManualClock> clock;
  // Optional, so that the scope starts only once SetUp has configured plat; declared after plat,
  // so that it is also destroyed before it.
  std::optional<platform::ScopedPlatform> scope;
  std::shared_ptr<platform::services::LocalAnalyticsClient> events;
};

}  // namespace bltest
