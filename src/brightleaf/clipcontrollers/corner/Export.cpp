#include "brightleaf/clipcontrollers/corner/Export.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "brightleaf/data/Progress.hpp"
#include "platform/core/Platform.hpp"
#include "platform/i18n/Messages.hpp"
#include "platform/log/Log.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebFileOps.hpp"
#endif

namespace brightleaf::clipcontrollers::corner {

#ifdef __EMSCRIPTEN__

// The page has no folder of the grown-up's: the file is their download (or, on a phone, the share sheet).
ExportResult exportChild(const data::ProfileRecord& profile, const std::vector<data::PlayRecord>& plays) {
  using platform::i18n::tr;
  using platform::web::Offered;
  const std::string file =
      data::exportFileName(profile.displayName, platform::Platform::current().clock().wallMillis());
  const Offered offered = platform::web::offerFile(file, "text/csv", data::historyCsv(profile, plays));
  if (offered == Offered::Not) return {};
  return ExportResult{
      file, fmt::format(fmt::runtime(tr(offered == Offered::Shared ? "Ready to share as \u201c{}\u201d"
                                                                   : "Downloaded as \u201c{}\u201d")),
                        file)};
}

#else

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
  r.words = dir == pf.dataDir() ? "Saved in the app's own folder as \u201c" + file + "\u201d"
                                : "Saved in your " + folder + " folder as \u201c" + file + "\u201d";
  return r;
}

#endif

}  // namespace brightleaf::clipcontrollers::corner
