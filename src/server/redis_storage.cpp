#include "storage.h"

namespace tf::server {
std::unique_ptr<Storage> openRedisStorage(const std::string&, int, const std::string&, int) {
    throw std::runtime_error("redis: not built yet");
}
}  // namespace tf::server
