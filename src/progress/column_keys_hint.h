#pragma once
// A line that names the player's column keys (D F J K unless rebound in the settings), filled in
// each time it shows, so a rebinding made since is what it says.
#include <string>

#include "platform/core/object.h"

namespace tf {

namespace ui {
class Text;
}

class ColumnKeysHint : public ComponentOf<ColumnKeysHint> {
public:
    ui::Text* label = nullptr;
    std::string before;  // the words before the keys
    std::string after;   // and after them

    void onEnable() override;
    void remap(const CloneMap& m) override { m(label); }
};

}  // namespace tf
