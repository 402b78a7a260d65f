#pragma once
// The column picker shared by both tile spawners.
#include "platform/object.h"

namespace tf {

// Walks the spawner's columns in order and counts the free ones (a column is free while its tile's
// own flag is off). The count carries over between searches: the column at which it reaches
// `limit` is picked and the count starts again from 0. Returns nullptr when the walk ends first.
GameObject* searchFreeColumn(const GameObject& spawner, int& counter, int limit);

}  // namespace tf
