// The artwork contract: every symbol, child and frame label that the code expects.
// Symbols marked drawn must be complete; the others are listed as still to draw.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <string>
#include <vector>

#include "platform/art/ArtLibrary.hpp"
#include "platform/display/TextField.hpp"
#include "platform/log/Log.hpp"

namespace {

using platform::display::Clip;
using platform::display::DisplayObject;
using platform::display::TextField;

// The object at a path; "." is the clip itself.
std::shared_ptr<DisplayObject> at(const std::shared_ptr<Clip>& clip, const std::string& path) {
  // Any other path is looked up among the children and comes back null when nothing is there,
  // which the callers turn into a problem text.
  if (path == ".") return clip;
  return clip->childByPath(path);
}

// Returns one line per unmet expectation, empty when all hold. It goes on after a problem so that
// one run lists everything; only a missing symbol ends it early, as there is no clip to look into.
// Each section of the spec is optional and counts as empty when absent.
std::vector<std::string> problemsOf(platform::art::ArtLibrary& lib, const std::string& symbol,
                                    const nlohmann::json& spec) {
  std::vector<std::string> problems;
  if (!lib.has(symbol)) return {"the symbol is missing"};
  auto clip = lib.create(symbol);
  for (const auto& p : spec.value("children", nlohmann::json::array())) {
    if (!at(clip, p.get<std::string>())) problems.push_back("no child " + p.get<std::string>());
  }
  // Both lists need a text field, and "input" also needs it to be editable. The else-if chain
  // reports at most one problem per path.
  for (const char* key : {"text", "input"}) {
    for (const auto& p : spec.value(key, nlohmann::json::array())) {
      auto obj = at(clip, p.get<std::string>());
      auto tf = std::dynamic_pointer_cast<TextField>(obj);
      if (!obj) problems.push_back("no text field " + p.get<std::string>());
      else if (!tf) problems.push_back(p.get<std::string>() + " is a " + obj->kindName() + ", not a text field");
      else if (std::string(key) == "input" && !tf->isInput())
        problems.push_back(p.get<std::string>() + " is not an input field");
    }
  }
  // Kept in a named variable because items() only refers to the object; a temporary could be gone
  // before the loop reads it.
  const nlohmann::json labelSpec = spec.value("labels", nlohmann::json::object());
  for (const auto& [path, labels] : labelSpec.items()) {
    auto target = std::dynamic_pointer_cast<Clip>(at(clip, path));
    if (!target) {
      problems.push_back("no clip " + path + " for the frame labels");
      // Without a clip there are no labels to ask for, so the path is reported once and not once
      // per label.
      continue;
    }
    for (const auto& l : labels) {
      if (!target->hasLabel(l.get<std::string>()))
        problems.push_back(path + " has no frame label \"" + l.get<std::string>() + "\"");
    }
  }
  return problems;
}

TEST(ArtContract, DrawnSymbolsHaveEveryChildAndLabelTheCodeExpects) {
  // contract.json and every contract-<area>.json beside it; a symbol counts as drawn when any file says so,
  // and then every file's expectations of it must hold.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(BL_ASSET_DIR) + "/art")) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start of the name: "contract-game8.json" is taken,
    // "old-contract.json" is not.
    if (name.rfind("contract", 0) == 0 && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the order of checks and failures the same on
  // every machine.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "assets/art/contract.json is missing";

  std::map<std::string, std::vector<nlohmann::json>> specs;
  std::map<std::string, bool> drawn;
  for (const auto& file : files) {
    std::ifstream in(file);
    // With exceptions turned off, bad input yields a discarded value, so the failure below can
    // name the file.
    const nlohmann::json contract = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(contract.is_discarded()) << file.filename() << " is not valid JSON";
    // Must come before the [] below: on a const object, [] with an absent key is undefined
    // behaviour.
    ASSERT_TRUE(contract.contains("symbols")) << file.filename();
    for (const auto& [symbol, spec] : contract["symbols"].items()) {
      specs[symbol].push_back(spec);
      // A new entry starts as false and, once true, stays true: one file saying drawn outweighs
      // any number that do not.
      drawn[symbol] = drawn[symbol] || spec.value("drawn", false);
    }
  }

  platform::art::ArtLibrary lib;
  lib.loadDirectory(std::string(BL_ASSET_DIR) + "/art");
  EXPECT_EQ(lib.errorCount(), 0) << "the artwork has load errors (see the log above)";

  std::vector<std::string> toDraw;
  for (const auto& [symbol, list] : specs) {
    if (!drawn[symbol]) {
      toDraw.push_back(symbol);
      continue;
    }
    for (const auto& spec : list) {
      // ADD_FAILURE does not leave the test, so every problem of every drawn symbol is reported in
      // one run.
      for (const auto& p : problemsOf(lib, symbol, spec)) ADD_FAILURE() << symbol << ": " << p;
    }
  }
  std::string list;
  for (const auto& s : toDraw) list += (list.empty() ? "" : ", ") + s;
  std::cout << "[ art ] still to draw (" << toDraw.size() << "): " << list << "\n";
  // Also puts the list into the test report, where tools can read it without parsing the console
  // output.
  RecordProperty("still_to_draw", list);
}

// Checks problemsOf itself on a tiny symbol, so that a mistake in the checker cannot make the
// contract test pass unnoticed.
TEST(ArtContract, ReportsWhatIsMissingFromASymbol) {
  platform::art::ArtLibrary lib;
  lib.loadString(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:bl="urn:brightleaf:art">
      <g bl:symbol="Screen"><g bl:name="content_mc"><rect bl:name="title_txt" width="5" height="5"/></g>
        <g bl:name="icon_mc"><g bl:frame="" bl:label="game1"/></g></g></svg>)",
                 "screen.svg");
  // content_mc and the label game1 exist and must yield nothing; each of the other four entries
  // breaks one rule.
  const auto spec = nlohmann::json::parse(R"({"children": ["content_mc", "content_mc/start_btn"],
      "text": ["content_mc/title_txt"], "labels": {"icon_mc": ["game1", "game2"], "nope_mc": ["x"]}})");
  const auto problems = problemsOf(lib, "Screen", spec);
  // The order is part of the check: children, then text, then labels, whose paths come sorted by
  // key, so icon_mc precedes nope_mc.
  const std::vector<std::string> expected{"no child content_mc/start_btn",
                                          "content_mc/title_txt is a shape, not a text field",
                                          "icon_mc has no frame label \"game2\"", "no clip nope_mc for the frame labels"};
  EXPECT_EQ(problems, expected);
  EXPECT_EQ(problemsOf(lib, "Other", spec), std::vector<std::string>{"the symbol is missing"});
}

}  // namespace
