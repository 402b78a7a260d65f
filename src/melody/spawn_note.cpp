#include "melody/spawn_note.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/notes_menu_spawn_controls.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "tiles/object_pooler.h"

namespace tf {

namespace {
constexpr const char* kNoteTag = "Nota";
constexpr const char* kFlowTag = "SpawnNotes";
constexpr float kRestRate = -3;  // a rest plays the instrument backwards
const Vec2 kIconOffset{0, 0.468f};
constexpr float kBodyWidth = 1.21f;
constexpr float kTallestBody = 4.8f;
constexpr float kShortestBody = 0.5f;
constexpr float kLowestRate = 1.0f / 16, kHighestRate = 16;
// The tile's own collider reaches below the body, so it meets the game-over zone first and the
// whole tile leaves, never the body alone.
constexpr float kColliderReachBelowBody = 0.3f;

bool within(float x, float lo, float hi) { return x >= lo && x <= hi; }

// The platform's default text of a single-precision number: the shortest that reads back the same.
std::string floatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}
}  // namespace

void SpawnNote::start() { NotePoolingController(kNoteTag); }

void SpawnNote::onTriggerExit(BoxCollider& other) {
    if (other.gameObject().tag == kFlowTag) NotePoolingController(kNoteTag);
}

SpawnNote::BodyLook SpawnNote::LookFor(float x) const {
    if (within(x, 1, 2)) {
        const Color c = within(x, 1.7f, 1.82f)    ? Color::white()
                        : within(x, 1.83f, 1.88f) ? Color::red()
                                                  : orange;
        return {litleImage, c};
    }
    if (within(x, 2.05f, 2.4f)) {
        const Color c = within(x, 2, 2.2f)       ? Color::yellow()
                        : within(x, 2.21f, 2.3f) ? Color::green()
                                                 : Color::blue();
        return {midImage, c};
    }
    return {bigImage, within(x, 2.5f, 2.7f) ? purple : pink};
}

void SpawnNote::NotePoolingController(std::string_view tag) {
    const auto& melody = NotesMenuSpawnControls::createUserNota;
    if (melody.empty()) {
        // The menus never start a game without notes; if one comes anyway there is nothing to
        // play, and the scene's buttons still lead home or back to the menu.
        if (!reportedEmptyMelody_) Log::error("The melody game has no notes to play; no tile is spawned");
        reportedEmptyMelody_ = true;
        return;
    }
    if (spawnPosition.empty()) return;
    ObjectPooler* pool = ObjectPooler::Instance;
    GameObject* tile = pool ? pool->GetPooledObject(tag) : nullptr;
    if (!tile || tile->childCount() < 3) return;
    GameObject& body = *tile->child(0);
    GameObject& icon = *tile->child(1);
    GameObject* holder = tile->child(2);

    icon.setActive(true);
    for (int i = 0; i < icon.childCount(); ++i) icon.child(i)->setActive(false);
    tile->transform.localRotation = 0;

    spawnRND = random().range(0, int(spawnPosition.size()));
    if (GameObject* column = spawnPosition[std::size_t(spawnRND)])
        tile->transform.setPosition(column->transform.position());

    if (sayac >= int(melody.size())) sayac = 0;
    const std::int32_t v = melody[std::size_t(sayac)];
    // The composer writes 0 to 12, but a stored melody holds whatever the store holds. Rates are
    // kept within four octaves either way, so that an edited value still sounds and falls.
    const float rate = std::clamp(std::pow(2.0f, float(v) / 12.0f), kLowestRate, kHighestRate);
    AudioSource* sound = tile->get<AudioSource>();
    if (sound) sound->setPitch(rate);
    notePitch = rate + 0.8f;
    if (rate == 1 && sound) sound->setPitch(kRestRate);
    sayac += 1;
    if (sayac >= int(melody.size())) sayac = 0;

    icon.transform.setPosition(tile->transform.position() + kIconOffset);
    // Notes more than an octave up would have no body left to touch; they keep a short one.
    const float height = std::max(kTallestBody - notePitch, kShortestBody);
    body.transform.localScale = {kBodyWidth, height};
    if (holder && holder->childCount() > 0)
        if (auto* info = holder->child(0)->get<ui::Text>()) info->text = floatText(height);

    const int instrument = NotaOlusturmaliMenuController::selectedValue;
    auto* iconSprite = icon.get<SpriteRenderer>();
    if (iconSprite && instrument >= 0 && instrument < int(mainClickSprite.size()))
        iconSprite->sprite = mainClickSprite[std::size_t(instrument)];
    if (auto* bodySprite = body.get<SpriteRenderer>()) {
        const BodyLook look = LookFor(notePitch);
        bodySprite->sprite = look.picture;
        bodySprite->color = look.color;
    }
    if (iconSprite) iconSprite->color = spawnColor;

    auto* tileCollider = tile->get<BoxCollider>();
    if (tileCollider) {
        tileCollider->size.y = height + 2 * kColliderReachBelowBody;
        tileCollider->setEnabled(true);
    }
    if (auto* bodyCollider = body.get<BoxCollider>()) bodyCollider->setEnabled(true);
    tile->setActive(true);
}

}  // namespace tf
