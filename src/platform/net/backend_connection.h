#pragma once
// Which game-backend service the game talks to, and the client that talks to it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/backend_client.h"

namespace tf {

struct BackendConnection {
    // "" for the in-process service; otherwise an http:// or https:// URL, optionally with a base
    // path ("https://scores.example.org/tilefall").
    std::string url;
    // In-process: the service's SQLite file. "" puts it in the data folder as backend.sqlite.
    std::filesystem::path storeFile;
    double timeoutSeconds = BackendClient::kTimeoutSeconds;
    // Headless runs only: each frame's delivery point waits for the answers in flight (up to their
    // time-out), so a run on the fixed frame clock sees every answer in the same frame whatever
    // the machine's speed. A window never waits.
    bool waitForAnswers = false;
    // https: a CA bundle to trust instead of the system's (a private deployment's own CA).
    std::string caFile;
};

// The URL of the environment variable TILEFALL_BACKEND, "" when it is not set.
std::string backendUrlFromEnvironment();

class BackendTransport;
// Opens the in-process service on its SQLite file. The engine knows no service: the program that
// carries one hands this over (the game's app does, see Engine::setInProcessTransport).
using InProcessTransportFactory =
    std::function<std::unique_ptr<BackendTransport>(const std::filesystem::path& storeFile)>;

// Throws std::invalid_argument for a URL that is neither http:// nor https://, and for the
// in-process service when `inProcess` is empty.
std::unique_ptr<BackendClient> connectBackend(const BackendConnection& connection,
                                              const InProcessTransportFactory& inProcess);

}  // namespace tf
