#pragma once
// Linear filtering blends a sprite's edge with its fully transparent neighbours. Those are
// usually transparent black, which darkens every scaled edge; giving them the colour of the
// nearby visible pixels keeps edges clean without premultiplied blending.
#include <cstdint>
#include <vector>

#include "platform/ui/image.h"

namespace tf::sdl {

// The image's pixels with each fully transparent pixel next to a visible one recoloured to
// the alpha-weighted mean of its visible neighbours. Alpha is never changed.
std::vector<std::uint32_t> withEdgeColour(const Image& image);

}  // namespace tf::sdl
