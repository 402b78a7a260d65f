/*
 * Picks the transport, in-process for an empty URL and HTTP(S) otherwise, and wraps it in a queued
 * client that owns it and calls it from a worker thread.
 */
#include "platform/net/backend_connection.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/paths.h"
#include "platform/net/backend_transports.h"

namespace tf {

std::string backendUrlFromEnvironment() {
    const char* v = std::getenv("TILEFALL_BACKEND");
    return v ? v : "";
}

std::unique_ptr<BackendClient> connectBackend(const BackendConnection& c,
                                              const InProcessTransportFactory& inProcess) {
    // Checked before the choice below, since calling an empty std::function would throw
    // std::bad_function_call instead.
    if (c.url.empty() && !inProcess)
        throw std::invalid_argument("this program carries no in-process service; give a backend URL");
    std::unique_ptr<BackendTransport> transport =
        c.url.empty() ? inProcess(c.storeFile.empty() ? paths::dataDir() / "backend.sqlite" : c.storeFile)
                      : httpTransport(c.url, c.timeoutSeconds, c.caFile);
    return std::make_unique<QueuedBackendClient>(std::move(transport), c.timeoutSeconds, c.waitForAnswers);
}

}  // namespace tf
