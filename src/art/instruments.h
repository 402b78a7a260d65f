#pragma once
// The six instruments of the melody maker, as colourful silhouettes in a 100 x 100 design box.
#include "art/paint.h"

namespace tf::art::figures {

inline constexpr int kInstrumentCount = 6;  // piano, guitar, violin, flute, harp, marimba

void instrument(Painter& p, int index);

}  // namespace tf::art::figures
