#pragma once
// The stars of a song's best SONG mode result, on its row of the song list: lit for each star
// earned, dark for the rest. Read each time the list is shown.
#include <array>

#include "platform/core/object.h"

namespace tf::ui {
class Image;
}

namespace tf::results {

class SongStars : public ComponentOf<SongStars> {
public:
    int song = 0;
    std::array<ui::Image*, 3> stars{};

    void onEnable() override;
    void remap(const CloneMap& m) override {
        for (auto*& s : stars) m(s);
    }
};

}  // namespace tf::results
