#pragma once
// The public page's style sheet and the gold coin, served from the binary itself so the page
// needs no files beside the service and no request ever leaves for another site.
#include <string>

namespace tf::server::web {

struct Asset {
    const char* contentType;
    const char* body;
};

// The asset at a path under /static/, or nullptr.
const Asset* findAsset(const std::string& path);

}  // namespace tf::server::web
