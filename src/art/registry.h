#pragma once
// How the themed art files hand their pictures to the catalogue: each adds named drawers.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "art/paint.h"
#include "platform/ui/image.h"

namespace tf::art::detail {

struct Picture {
    ImagePtr image;
    float pixelsPerUnit = 1;
    std::array<float, 4> border{0, 0, 0, 0};  // left, bottom, right, top
    bool usesText = false;

    Picture sliced(float left, float bottom, float right, float top) && {
        border = {left, bottom, right, top};
        return std::move(*this);
    }
    Picture sliced(float all) && { return std::move(*this).sliced(all, all, all, all); }
};

// Drawers run with the catalogue locked, so they draw shared parts through the figures, never
// by asking the catalogue for another sprite.
using Drawer = std::function<Picture()>;

struct Registry {
    std::vector<std::pair<std::string, Drawer>> entries;
    void add(std::string name, Drawer draw) { entries.emplace_back(std::move(name), std::move(draw)); }
};

// A transparent w x h picture painted by `paint`.
Picture draw(int w, int h, float pixelsPerUnit, const std::function<void(Painter&)>& paint);

void addTileArt(Registry& r);
void addFieldArt(Registry& r);
void addBirdArt(Registry& r);
void addIconArt(Registry& r);
void addUiArt(Registry& r);
void addBackgroundArt(Registry& r);
void addWarningArt(Registry& r);
void addMelodyArt(Registry& r);
void addInstrumentArt(Registry& r);
void addSheetArt(Registry& r);

}  // namespace tf::art::detail
