#pragma once
// Handing a child's history to the grown-up: the one place that decides where the
// export goes. The desktop writes a file into the user's documents folder; the
// browser, which has none, hands the same file over as a download (or to the
// share sheet where it shares files).
#include <string>
#include <vector>

#include "brightleaf/data/PlayHistory.hpp"
#include "brightleaf/data/ProfileRecords.hpp"

namespace brightleaf::clipcontrollers::corner {

struct ExportResult {
  std::string path;   // the file written (the page: its name), "" when it could not be
  std::string words;  // where it went, as the screen says it to a parent
};

ExportResult exportChild(const data::ProfileRecord& profile, const std::vector<data::PlayRecord>& plays);

}  // namespace brightleaf::clipcontrollers::corner
