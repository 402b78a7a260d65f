#pragma once
// The in-process connection: the service's own logic on a SQLite file in the data folder, handed
// the same requests the HTTP server would hand it, on the client's worker thread. A fresh install
// has a leaderboard with no network at all. It lives with the app, as the engine includes nothing
// of the service.
#include <filesystem>
#include <memory>

#include "platform/net/backend_queue.h"

namespace tf {

std::unique_ptr<BackendTransport> inProcessTransport(const std::filesystem::path& storeFile);

// Every engine of this program reaches the in-process service when no URL is given. Each program
// that runs the game (the game, its verifier, the test suites) calls this once, before its first
// engine connects.
void useTheInProcessService();

}  // namespace tf
