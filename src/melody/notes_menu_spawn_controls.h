#pragma once
// The melody composer: note rows in, the melody list out.
#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace tf {

class NotesMenuSpawnControls : public ComponentOf<NotesMenuSpawnControls> {
public:
    inline static std::vector<std::int32_t> createUserNota;  // semitone numbers in playing order
};

}  // namespace tf
