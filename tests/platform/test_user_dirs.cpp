// The user's documents folder, as the freedesktop user-dirs file sets it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/store/UserDirs.hpp"

namespace {

namespace fs = std::filesystem;

TEST(UserDirs, TheDocumentsFolderComesFromUserDirsElseHomeDocuments) {
  // The process id keeps two runs at once from deleting each other's folder, as every case wipes
  // it.
  const fs::path home = fs::temp_directory_path() / ("bl_user_dirs_" + std::to_string(::getpid()));
  struct Case {
    const char* what;
    const char* file;  // the contents of user-dirs.dirs; null: no file
    std::string expected;
  };
  const std::string h = home.string();
  const Case cases[] = {
      {"no file", nullptr, h + "/Documents"},
      {"under home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       h + "/Dokumente"},
      {"absolute", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers"},
      {"home itself means none", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", h + "/Documents"},
      {"relative is not allowed", "XDG_DOCUMENTS_DIR=\"papers\"\n", h + "/Documents"},
      {"unquoted is not the format", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", h + "/Documents"},
      {"not set", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", h + "/Documents"},
  };
  for (const bool ownConfig : {false, true}) {
    // In the first round documentsDir gets an empty config folder and must find the file in
    // .config under the home; in the second it must read cfg.
    const fs::path config = ownConfig ? home / "cfg" : home / ".config";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ownConfig ? " (XDG_CONFIG_HOME)" : ""));
      // Starting from an empty home leaves no file from an earlier case, so in the second round a
      // lookup in .config would find nothing and fail "under home".
      fs::remove_all(home);
      fs::create_directories(config);
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // documentsDir reads it.
      if (c.file) std::ofstream(config / "user-dirs.dirs") << c.file;
      EXPECT_EQ(platform::store::documentsDir(h, ownConfig ? config.string() : ""), c.expected);
    }
  }
  fs::remove_all(home);
}

}  // namespace
