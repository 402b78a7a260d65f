#pragma once
// The melody game's spawner: one note tile at a time, each carrying the next note of the melody.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace tf {

class SpawnNote : public ComponentOf<SpawnNote> {
public:
    std::vector<GameObject*> spawnPosition;  // one per column
    int sayac = 0;                           // the melody element of the next tile
    std::vector<SpritePtr> mainClickSprite;  // instrument icons, by selected instrument
    float notePitch = 0;                     // last note's playback rate + 0.8
    Color spawnColor = Color::white();
    int spawnRND = 0;
    Color orange{1, 0.55f, 0.1f, 1};
    Color pink{1, 0.45f, 0.75f, 1};
    Color purple{0.6f, 0.3f, 0.95f, 1};
    SpritePtr litleImage, midImage, bigImage;

    void start() override;
    // The spawn area's trigger: a tile's "SpawnNotes" collider leaving it asks for the next tile.
    void onTriggerExit(BoxCollider& other) override;
    void NotePoolingController(std::string_view tag);

    // The body's picture and colour for a note pitch.
    struct BodyLook {
        SpritePtr picture;
        Color color;
    };
    BodyLook LookFor(float pitch) const;

    void remap(const CloneMap& m) override {
        for (auto*& p : spawnPosition) m(p);
    }

private:
    bool reportedEmptyMelody_ = false;
};

}  // namespace tf
