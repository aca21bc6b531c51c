#include "brightleaf/clipcontrollers/corner/Export.hpp"

#include <filesystem>
#include <system_error>

#include "brightleaf/data/Progress.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"

namespace brightleaf::clipcontrollers::corner {

ExportResult exportChild(const data::ProfileRecord& profile, const std::vector<data::PlayRecord>& plays) {
  auto& pf = platform::Platform::current();
  std::string dir = pf.documentsDir();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) platform::log::warn("history export: cannot make {}: {}", dir, ec.message());
  ExportResult r;
  r.path = data::exportHistoryCsv(dir, profile, plays, pf.clock().wallMillis());
  if (r.path.empty()) return r;
  // A parent looks for a folder by its name, not by its path.
  const std::string folder = std::filesystem::path(dir).filename().string();
  const std::string file = std::filesystem::path(r.path).filename().string();
  r.words = dir == pf.dataDir() ? platform::i18n::trf("Saved in the app's own folder as \u201c{file}\u201d",
                                                      fmt::arg("file", file))
                                : platform::i18n::trf("Saved in your {folder} folder as \u201c{file}\u201d",
                                                      fmt::arg("folder", folder), fmt::arg("file", file));
  return r;
}

}  // namespace brightleaf::clipcontrollers::corner
