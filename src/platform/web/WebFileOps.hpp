#pragma once
// The store's file layer in the browser: the POSIX calls on emscripten's file
// system in memory, with every durable step (an fsync, a rename, a link, an
// unlink) put into IndexedDB from inside that call, in a transaction committed
// at once (web/brightleaf.js). The lock is the page's: held by the first tab
// open on this browser profile; a later one is refused as a second copy is.
// A transaction the browser refuses when it ends (its quota, a private window)
// is `refusedLater()` until a later one has stored its files again.
#include <string>

#include "platform/store/FileOps.hpp"

namespace platform::web {

store::FileOps& browserFileOps();

// Whether this tab holds the data lock (asked for before the app started).
bool holdsDataLock();

// Hands a file the app made to the grown-up: the share sheet where the browser shares files,
// else a download under `name`.
enum class Offered { Not, Downloaded, Shared };
Offered offerFile(const std::string& name, const std::string& mimeType, const std::string& bytes);

}  // namespace platform::web
