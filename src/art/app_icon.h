#pragma once
// The game's desktop icon: what a launcher, a task bar and a software centre show.
#include <span>

#include "platform/ui/image.h"

namespace tf::art {

// The sizes a desktop looks for under icons/hicolor/NxN/apps.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// The icon drawn at size x size pixels: falling tiles over a hit line on a rounded square.
ImagePtr appIcon(int size);

}  // namespace tf::art
