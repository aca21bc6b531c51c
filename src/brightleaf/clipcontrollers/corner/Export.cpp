/*
 * Turns one child's plays into a CSV and reports back a path and a sentence for the parent, with
 * one of two bodies of the same function compiled in by platform. An empty path is the sign of
 * failure in both, and the sentence is then empty too, so callers test the path before showing
 * anything.
 */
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
  using platform::web::Offered;
  const std::string file =
      data::exportFileName(profile.displayName, platform::Platform::current().clock().wallMillis());
  const Offered offered = platform::web::offerFile(file, "text/csv", data::historyCsv(profile, plays));
  if (offered == Offered::Not) return {};
  return ExportResult{
      file, offered == Offered::Shared
                ? platform::i18n::trf("Ready to share as \u201c{file}\u201d", fmt::arg("file", file))
                : platform::i18n::trf("Downloaded as \u201c{file}\u201d", fmt::arg("file", file))};
}

#else

ExportResult exportChild(const data::ProfileRecord& profile, const std::vector<data::PlayRecord>& plays) {
  auto& pf = platform::Platform::current();
  std::string dir = pf.documentsDir();
  if (dir.empty()) dir = ".";
  // With an error code the call does not throw, and a folder that already exists is no error. A
  // real failure is only logged: the write below is still tried, and its returned path decides the
  // outcome.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) platform::log::warn("history export: cannot make {}: {}", dir, ec.message());
  ExportResult r;
  r.path = data::exportHistoryCsv(dir, profile, plays, pf.clock().wallMillis());
  if (r.path.empty()) return r;
  // A parent looks for a folder by its name, not by its path.
  const std::string folder = std::filesystem::path(dir).filename().string();
  // Taken from the returned path, so the parent reads the name the writer reported: "a/b.csv"
  // gives "b.csv".
  const std::string file = std::filesystem::path(r.path).filename().string();
  // When the documents folder is the data folder itself, its name would mean nothing to a parent,
  // so the sentence leaves it out.
  r.words = dir == pf.dataDir() ? platform::i18n::trf("Saved in the app's own folder as \u201c{file}\u201d",
                                                      fmt::arg("file", file))
                                : platform::i18n::trf("Saved in your {folder} folder as \u201c{file}\u201d",
                                                      fmt::arg("folder", folder), fmt::arg("file", file));
  return r;
}

#endif

}  // namespace brightleaf::clipcontrollers::corner
