#pragma once
// The player's column keys (D F J K unless rebound in the settings) as fingers on the columns. A
// key that goes down puts a finger on its column, through the same pointer path as a touch: on the
// lowest tile of the column that can still be hit, or on the empty field when there is none, where
// a touch costs what a touch beside the tiles costs. The finger rests there while the key is held,
// so a held key holds a long tile, and it lifts with the key. Each key is a finger of its own, so
// several keys are several fingers. Key repeats change nothing, and while the game is frozen
// (pause, game over, tutorial, the count-in) a key touches nothing: it must not press a panel's
// button through the panel.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tf {

class BoxCollider;

class ColumnKeys : public ComponentOf<ColumnKeys> {
public:
    std::vector<float> columnX;  // x of each column's middle on the field, the leftmost first
    float columnWidth = 1.4f;
    // The field the columns are on, which stretches them to the screen's width; none: world x.
    const Transform* field = nullptr;
    // The part of the field a finger may land on (world y), below the display at the top and
    // above any bar at the bottom.
    float fieldBottom = -5;
    float fieldTop = 5;
    // Where a finger lands on a column with no tile to touch.
    float emptyY = -2.5f;

    void update() override;
    void onDisable() override { liftAll(); }

    // The column under a world x; -1 beside every column.
    int columnAt(float worldX) const;
    // What a key on `column` touches now: the lowest tile there that can still be hit and shows
    // inside the field. Null when there is none (the key then lands on the empty field).
    const BoxCollider* lowestTile(int column) const;

private:
    struct Held {
        std::string key;
        int finger;
    };
    void press(const std::string& key, int column);
    void lift(const std::string& key);
    void liftAll();
    Vec2 touchPoint(int column) const;
    float worldX(int column) const;
    float worldWidth() const;
    std::vector<Held> held_;
};

}  // namespace tf
