#pragma once
// The engine's own way for the client to reach the service: HTTP(S). The in-process one belongs to
// the program that carries the service (see backend_connection.h).
#include <memory>
#include <string>

#include "platform/net/backend_queue.h"

namespace tf {

std::unique_ptr<BackendTransport> httpTransport(const std::string& url, double timeoutSeconds,
                                                const std::string& caFile);

}  // namespace tf
