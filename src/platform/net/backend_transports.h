#pragma once
// The two ways the client reaches the service (see backend_connection.h).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/backend_queue.h"

namespace tf {

std::unique_ptr<BackendTransport> httpTransport(const std::string& url, double timeoutSeconds,
                                                const std::string& caFile);
std::unique_ptr<BackendTransport> inProcessTransport(const std::filesystem::path& storeFile);

}  // namespace tf
