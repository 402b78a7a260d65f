#pragma once
// What both tile spawners share: the column picker, the loop, and putting a column's tile back.
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace tf {

// Walks the spawner's columns in order and counts the free ones (a column is free while its tile's
// own flag is off). The count carries over between searches: the column at which it reaches
// `limit` is picked and the count starts again from 0. Returns nullptr when the walk ends first.
GameObject* searchFreeColumn(const GameObject& spawner, int& counter, int limit);

// The spawn loop: one spawn step every second of game time, the first a second after it starts,
// for as long as the spawner lives.
template <class Step>
Routine spawnEverySecond(Step step) {
    for (;;) {
        co_await WaitSeconds(1);
        step();
    }
}

// Moves a column's tile to its starting height `offset` above the column, upright, and returns it.
GameObject& placeColumnTile(GameObject& column, float offset);

}  // namespace tf
