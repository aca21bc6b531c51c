// The artwork contract: every symbol, child and frame label that the code expects.
// Symbols marked drawn must be complete; the others are listed as still to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "brightleaf/ArtContract.hpp"
#include "brightleaf/data/GameRegistry.hpp"
#include "platform/art/ArtLibrary.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

using bltest::loadContract;

namespace {

using platform::display::Clip;
using platform::display::DisplayObject;
using platform::display::TextField;

// The object at a path; "." is the clip itself.
std::shared_ptr<DisplayObject> at(const std::shared_ptr<Clip>& clip, const std::string& path) {
  if (path == ".") return clip;
  return clip->childByPath(path);
}

// Compares one symbol with its contract entry and returns every mismatch as text; an empty result
// means the symbol is complete. Problems are collected in a fixed order (children, text and input
// fields, labels) so that one run reports them all. A missing symbol returns at once, as there is
// no clip to look into.
std::vector<std::string> problemsOf(platform::art::ArtLibrary& lib, const std::string& symbol,
                                    const nlohmann::json& wants) {
  std::vector<std::string> problems;
  if (!lib.has(symbol)) return {"the symbol is missing"};
  auto clip = lib.create(symbol);
  // Names ending in _mc or _btn are clips by convention: the code shows their frames.
  const auto clipByName = [](const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the leaf.
    // "content_mc/play_btn" gives "play_btn".
    const std::string leaf = path.substr(path.rfind('/') + 1);
    auto endsWith = [&](const std::string& e) {
      // The length is compared first because the subtraction is unsigned and would wrap for a leaf
      // shorter than the ending.
      return leaf.size() >= e.size() && leaf.compare(leaf.size() - e.size(), e.size(), e) == 0;
    };
    return endsWith("_mc") || endsWith("_btn");
  };
  // A key missing from the entry counts as an empty list, so an entry names just what it needs.
  for (const auto& p : wants.value("children", nlohmann::json::array())) {
    const std::string path = p.get<std::string>();
    auto obj = at(clip, path);
    if (!obj)
      problems.push_back("no child " + path);
    else if (clipByName(path) && !std::dynamic_pointer_cast<Clip>(obj))
      problems.push_back(path + " is a " + obj->kindName() + ", not a clip");
  }
  // Both lists ask for a text field; those under "input" must also accept typing.
  for (const char* key : {"text", "input"}) {
    for (const auto& p : wants.value(key, nlohmann::json::array())) {
      auto obj = at(clip, p.get<std::string>());
      auto tf = std::dynamic_pointer_cast<TextField>(obj);
      if (!obj)
        problems.push_back("no text field " + p.get<std::string>());
      else if (!tf)
        problems.push_back(p.get<std::string>() + " is a " + obj->kindName() + ", not a text field");
      else if (std::string(key) == "input" && !tf->isInput())
        problems.push_back(p.get<std::string>() + " is not an input field");
    }
  }
  // Kept in a named variable because items() refers to the object it is called on, and a temporary
  // would be gone before the loop body ran.
  const nlohmann::json labelWants = wants.value("labels", nlohmann::json::object());
  for (const auto& [path, labels] : labelWants.items()) {
    // Casting a null pointer gives null, so a missing object and one that is not a clip end in the
    // same message, and their labels are skipped.
    auto target = std::dynamic_pointer_cast<Clip>(at(clip, path));
    if (!target) {
      problems.push_back("no clip " + path + " for the frame labels");
      continue;
    }
    for (const auto& l : labels) {
      if (!target->hasLabel(l.get<std::string>()))
        problems.push_back(path + " has no frame label \"" + l.get<std::string>() + "\"");
    }
  }
  return problems;
}

}  // namespace

namespace bltest {
// Every assets/art/contract*.json, contract.json first; a symbol listed again in a later
// file (an area's own contract) replaces the earlier entry. The registered games' scenes
// and instruction pages that no file lists come from their descriptors.
nlohmann::json loadContract() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(std::string(BL_ASSET_DIR) + "/art")) {
    const std::string n = e.path().filename().string();
    if (n.rfind("contract", 0) == 0 && e.path().extension() == ".json") files.push_back(e.path());
  }
  // Directory order is unspecified, and later files override earlier ones, so the order has to be
  // fixed here. contract.json needs its own rule: by plain comparison a name such as
  // "contract-a.json" would come before it, as '-' sorts ahead of '.'.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    const bool am = a.filename() == "contract.json", bm = b.filename() == "contract.json";
    return am != bm ? am : a < b;
  });
  nlohmann::json merged = {{"symbols", nlohmann::json::object()}};
  for (const auto& f : files) {
    std::ifstream in(f);
    // With exceptions switched off, a broken file yields a discarded value. It fails the test by
    // name, and the remaining files are still merged.
    const nlohmann::json part = nlohmann::json::parse(in, nullptr, false);
    if (part.is_discarded() || !part.contains("symbols")) {
      ADD_FAILURE() << f.filename() << " is not a valid contract";
      continue;
    }
    // The later entry replaces the earlier one whole; children or labels listed only in the
    // earlier file are not carried over.
    for (const auto& [symbol, wants] : part["symbols"].items()) merged["symbols"][symbol] = wants;
  }
  const auto games = nlohmann::json::parse(brightleaf::data::registry().artContractJson());
  for (const auto& [symbol, wants] : games["symbols"].items()) {
    // Indexing creates a null entry for an unknown symbol, which is how an unlisted one is
    // recognised. A listed entry keeps its own wishes, and the registry can raise its drawn mark
    // to true but never lower it.
    auto& entry = merged["symbols"][symbol];
    if (entry.is_null()) {
      entry = wants;
    } else if (wants.value("drawn", false)) {
      entry["drawn"] = true;  // a game that is played needs its artwork drawn
    }
  }
  return merged;
}
}  // namespace bltest

namespace {

TEST(ArtContract, DrawnSymbolsHaveEveryChildAndLabelTheCodeExpects) {
  const nlohmann::json contract = loadContract();
  // An empty contract would let the loop below pass without checking anything, so the test stops
  // here.
  ASSERT_FALSE(contract["symbols"].empty()) << "no assets/art/contract*.json";

  platform::art::ArtLibrary lib;
  lib.loadDirectory(std::string(BL_ASSET_DIR) + "/art");
  EXPECT_EQ(lib.errorCount(), 0) << "the artwork has load errors (see the log above)";

  std::vector<std::string> toDraw;
  for (const auto& [symbol, wants] : contract["symbols"].items()) {
    // Symbols not marked drawn, or without the mark, do not fail the test. They are gathered for
    // the printed list and for the property in the test report.
    if (!wants.value("drawn", false)) {
      toDraw.push_back(symbol);
      continue;
    }
    const auto problems = problemsOf(lib, symbol, wants);
    for (const auto& p : problems) ADD_FAILURE() << symbol << ": " << p;
  }
  std::string list;
  for (const auto& s : toDraw) list += (list.empty() ? "" : ", ") + s;
  std::cout << "[ art ] still to draw (" << toDraw.size() << "): " << list << "\n";
  RecordProperty("still_to_draw", list);
}

TEST(ArtContract, ReportsWhatIsMissingFromASymbol) {
  platform::art::ArtLibrary lib;
  lib.loadString(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:bl="urn:brightleaf:art">
      <g bl:symbol="Screen"><g bl:name="content_mc"><rect bl:name="title_txt" width="5" height="5"/>
        <rect bl:name="play_btn" width="48" height="48"/></g>
        <g bl:name="icon_mc"><g bl:frame="" bl:label="game1"/></g></g></svg>)",
                 "screen.svg");
  const auto wants =
      nlohmann::json::parse(R"({"children": ["content_mc", "content_mc/start_btn", "content_mc/play_btn"],
      "text": ["content_mc/title_txt"], "labels": {"icon_mc": ["game1", "game2"], "nope_mc": ["x"]}})");
  const auto problems = problemsOf(lib, "Screen", wants);
  // The order is that of the checks in problemsOf. The two rectangles exist under the right names
  // but load as shapes, so they are reported by kind and not as missing. content_mc and the label
  // "game1" are fine and leave no line.
  const std::vector<std::string> expected{
      "no child content_mc/start_btn", "content_mc/play_btn is a shape, not a clip",
      "content_mc/title_txt is a shape, not a text field", "icon_mc has no frame label \"game2\"",
      "no clip nope_mc for the frame labels"};
  EXPECT_EQ(problems, expected);
  EXPECT_EQ(problemsOf(lib, "Other", wants), std::vector<std::string>{"the symbol is missing"});
}

}  // namespace
