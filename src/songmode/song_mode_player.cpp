/*
 * Runs the falling tiles of a run. Each frame update() gives due tiles a free view, marks overdue
 * ones missed, ends finished holds and places what is showing, while press() and release() bring
 * in the touches between. A tile goes from Waiting to Missed, or to Done, by way of Held if it is
 * long. Its view stays with it until the fade or the fall is over, when letGo() frees it.
 * plays_[t].view and viewTile_[v] point at each other and must change together.
 */
#include "songmode/song_mode_player.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "tiles/score_manager.h"

namespace tf::songmode {

namespace {
// A held long tile reaches this far either side of the hit line, so the finger resting where it
// pressed stays on it while the rest of the tile runs down into the line.
constexpr float kHeldReach = 1.5f;
const Color kMissedTint{1.0f, 0.45f, 0.45f, 0.75f};
const Color kHeldTint = Color::hex(0xB8F4FF);
}  // namespace

// With 5.0 s played, a lead-in of 2.0 and an offset of 40 ms, the chart stands at 2.96 s. A
// positive offset sets the clock back, so a player who hears late is judged by what they hear.
// Chart time is negative during the lead-in.
double SongModePlayer::chartSeconds() const {
    const double played = song ? song->playedSeconds() : 0;
    return played - leadInSeconds - audioOffsetMs / 1000.0;
}

// For drawing only. Judging and state changes go by chartSeconds(), or a tile could be missed
// before its time.
double SongModePlayer::chartSecondsShown() const {
    const double played = song ? song->playedSecondsAfter(Engine::current().frameShownAfter()) : 0;
    return played - leadInSeconds - audioOffsetMs / 1000.0;
}

void SongModePlayer::update() {
    // Set up on the first frame after the scene has filled in the chart. Until then viewTile_ is
    // empty, and press() and release() return at their bounds check.
    if (plays_.size() != chart.tiles.size()) {
        plays_.assign(chart.tiles.size(), Play{});
        viewTile_.assign(views.size(), -1);
        tally_.chartTiles = int(chart.tiles.size());
    }
    const double now = chartSeconds();
    const double shown = chartSecondsShown();
    // Tiles come into play above the screen, as early as their fall to the hit line takes.
    const double ahead = (topY - hitLineY) / speed;
    // With the default field, ahead is (5.5 + 3) / 5 = 1.7 s. The loop stops at the first tile not
    // yet due, so the chart's tiles must be in order of time.
    while (nextToShow_ < chart.tiles.size() && chart.tiles[nextToShow_].seconds - now <= ahead) {
        const auto free = std::find(viewTile_.begin(), viewTile_.end(), -1);
        if (free == viewTile_.end()) break;  // every view busy: the tile waits a frame above the screen
        const int v = int(free - viewTile_.begin());
        *free = int(nextToShow_);
        plays_[nextToShow_].view = v;
        TileView& view = views[std::size_t(v)];
        const ChartTile& tile = chart.tiles[nextToShow_];
        view.body->sprite = tile.isLong() ? longSprite : shortSprite;
        view.body->drawMode =
            tile.isLong() ? SpriteRenderer::DrawMode::Tiled : SpriteRenderer::DrawMode::Simple;
        // Views are reused: the last tile may have left a tint, contacts off or its box disabled,
        // so all of them are set back here.
        view.body->color = Color::white();
        view.box->contacts = true;
        view.box->setEnabled(true);
        view.object->setActive(true);
        ++nextToShow_;
    }
    for (std::size_t t = 0; t < plays_.size(); ++t) {
        Play& p = plays_[t];
        // Either not shown yet or already let go.
        if (p.view < 0) continue;
        const ChartTile& tile = chart.tiles[t];
        // Only a Waiting tile can be missed. For a note at 10.0 s, a touch at 10.15 is still Late;
        // once the clock is past 10.2 the tile is gone. The box goes off at once, but the tinted
        // tile falls on until place() frees its view.
        if (p.state == State::Waiting && now > tile.seconds + kMissAfterSeconds) {
            p.state = State::Missed;
            p.judgment = Judgment::Miss;
            tally_.add(Judgment::Miss);
            views[std::size_t(p.view)].box->setEnabled(false);
            views[std::size_t(p.view)].body->color = kMissedTint;
            showJudgment(Judgment::Miss, now);
            if (ScoreManager::Instance) ScoreManager::Instance->Miss();
        }
        // Held to the end: the note is left to ring out.
        if (p.state == State::Held && now >= tile.endSeconds()) finish(int(t), now, false);
        place(int(t), now, shown);
    }
    if (judgmentText && judgmentText->gameObject().activeSelf() && now - judgmentAt_ > kJudgmentShownSeconds)
        judgmentText->gameObject().setActive(false);
    if (!ended_ && nextToShow_ == chart.tiles.size()) {
        double last = 0;
        bool open = false;
        for (std::size_t t = 0; t < plays_.size(); ++t) {
            // The largest end, not the last tile's, since a long tile can outlast the tiles after
            // it.
            last = std::max(last, chart.tiles[t].endSeconds());
            open = open || plays_[t].state == State::Waiting || plays_[t].state == State::Held;
        }
        // The clock is the backing itself, so if that ends less than a second after the last tile,
        // chart time may never reach last + 1.0. The clip's end then closes the run instead.
        const bool songOver =
            song && song->clip && song->playedSeconds() >= double(song->clip->frames()) / kAudioRate;
        if (!open && (now >= last + 1.0 || songOver)) {
            // Set before the callback, so the end is reported once.
            ended_ = true;
            if (onChartEnd) onChartEnd();
        }
    }
}

void SongModePlayer::place(int t, double now, double shown) {
    Play& p = plays_[std::size_t(t)];
    TileView& view = views[std::size_t(p.view)];
    const ChartTile& tile = chart.tiles[std::size_t(t)];
    // finish() leaves the pointer in place, so a long tile goes on shortening into the line while
    // it fades.
    const bool pressedLong = tile.isLong() && p.pointer >= 0;
    // The tile's lower and upper edge at a chart time.
    auto edges = [&](double at) {
        // One second before its note a tile's lower edge is at -3 + 1 * 5 = 2. A long tile held
        // for 0.8 s is 0.8 * 5 = 4 units tall, and a very short hold is still drawn at
        // shortHeight.
        float bottom = hitLineY + float(tile.seconds - at) * speed;
        float top =
            bottom + (tile.isLong() ? std::max(shortHeight, float(tile.holdSeconds) * speed) : shortHeight);
        if (pressedLong) {
            // The part that has met the line is played: the tile shortens down into it.
            bottom = std::max(bottom, hitLineY);
            // Keeps a sliver of height as the tile runs out, so the size never reaches zero or
            // turns negative.
            top = std::max(hitLineY + float(tile.endSeconds() - at) * speed, bottom + 0.05f);
        }
        return std::pair{bottom, top};
    };
    // The picture is drawn where the tile will be when the frame is on screen; what a finger
    // touches stays where the player saw it when the touch was made, as the frame began.
    const auto [bottom, top] = edges(now);
    const auto [drawnBottom, drawnTop] = edges(shown);
    if (p.state == State::Held) view.body->color = kHeldTint;
    if (p.state == State::Done) {
        // Opaque at doneAt, gone 0.15 s later. After letGo() the tile has no view, so place() must
        // return at once.
        const float a = 1 - float((now - p.doneAt) / kFadeSeconds);
        if (a <= 0) {
            letGo(t);
            return;
        }
        view.body->color = Color{1, 1, 1, a};
    }
    if (p.state == State::Missed && top < bottomY) {
        letGo(t);
        return;
    }
    const float drawnMiddle = (drawnBottom + drawnTop) / 2;
    view.object->transform.localPosition = {columnX[std::size_t(tile.column)], drawnMiddle};
    view.body->setSize({tile.isLong() ? longWidth : columnWidth, drawnTop - drawnBottom});
    if (p.state == State::Held) {
        // With the default line at -3 the box covers at least -4.5 to -1.5, and more while the
        // tile's upper edge is higher.
        const float low = hitLineY - kHeldReach, high = std::max(top, hitLineY + kHeldReach);
        view.box->size = {columnWidth, high - low};
        // The object stands at the drawn middle, so that is subtracted to put the box where the
        // tile is now.
        view.box->offset = {0, (low + high) / 2 - drawnMiddle};
    } else {
        view.box->size = {columnWidth, top - bottom};
        view.box->offset = {0, (bottom + top) / 2 - drawnMiddle};
    }
}

void SongModePlayer::press(int v, int pointer) {
    // A touch can reach a view that is free, and the view number may be out of range; both are
    // ignored.
    if (v < 0 || v >= int(viewTile_.size()) || viewTile_[std::size_t(v)] < 0) return;
    const int t = viewTile_[std::size_t(v)];
    Play& p = plays_[std::size_t(t)];
    // A tile is judged once: a second finger on a held or fading tile does nothing.
    if (p.state != State::Waiting) return;
    const ChartTile& tile = chart.tiles[std::size_t(t)];
    const double now = chartSeconds();
    errors_.push_back(now - tile.seconds);
    p.judgment = judge(now - tile.seconds);
    tally_.add(p.judgment);
    showJudgment(p.judgment, now);
    // Voices go by column and wrap round if there are fewer voices than columns, so a new note
    // takes over from the last one on its voice.
    AudioSource* voice =
        noteVoices.empty() ? nullptr : noteVoices[std::size_t(tile.column) % noteVoices.size()];
    if (voice && std::size_t(t) < tileNotes.size() && tileNotes[std::size_t(t)]) {
        voice->clip = tileNotes[std::size_t(t)];
        voice->play();
    }
    if (tile.isLong()) {
        p.state = State::Held;
        p.pointer = pointer;
        // Still under the finger, but no longer a tile a column key lands on.
        views[std::size_t(v)].box->contacts = false;
    } else {
        // A short tile is done as soon as it is touched, and its note rings on.
        finish(t, now, false);
    }
    if (ScoreManager::Instance) ScoreManager::Instance->Hit();
}

void SongModePlayer::release(int v, int pointer) {
    if (v < 0 || v >= int(viewTile_.size()) || viewTile_[std::size_t(v)] < 0) return;
    const int t = viewTile_[std::size_t(v)];
    Play& p = plays_[std::size_t(t)];
    // Only the finger that pressed the tile can let it go.
    if (p.state != State::Held || p.pointer != pointer) return;
    // The judgment was settled by the press, so letting go early costs only the sound. For a hold
    // ending at 12.0 s, release at 11.9 lets the note ring and at 11.8 cuts it.
    const double now = chartSeconds();
    // Let go early, the note stops with the finger.
    finish(t, now, now < chart.tiles[std::size_t(t)].endSeconds() - kHoldGraceSeconds);
}

// Ends the touchable part of a tile but keeps its view, which place() needs for the fade.
void SongModePlayer::finish(int t, double now, bool stopNote) {
    Play& p = plays_[std::size_t(t)];
    p.state = State::Done;
    p.doneAt = now;
    views[std::size_t(p.view)].box->setEnabled(false);
    if (stopNote && !noteVoices.empty()) {
        const int column = chart.tiles[std::size_t(t)].column;
        AudioSource* voice = noteVoices[std::size_t(column) % noteVoices.size()];
        // A later tile may have put its own note on this voice, so it is stopped only if it still
        // carries this tile's clip.
        if (voice->clip == tileNotes[std::size_t(t)]) voice->stop();
    }
}

// Needs a tile that has a view. Both sides of the link are cleared, and update() can then give the
// view to a waiting tile.
void SongModePlayer::letGo(int t) {
    Play& p = plays_[std::size_t(t)];
    views[std::size_t(p.view)].object->setActive(false);
    viewTile_[std::size_t(p.view)] = -1;
    p.view = -1;
}

void SongModePlayer::showJudgment(Judgment j, double now) {
    if (!judgmentText) return;
    judgmentText->text = judgmentWord(j);
    judgmentText->gameObject().setActive(true);
    judgmentAt_ = now;
}

std::vector<SongModePlayer::InPlay> SongModePlayer::tilesInPlay() const {
    std::vector<InPlay> out;
    for (std::size_t t = 0; t < plays_.size(); ++t) {
        const Play& p = plays_[t];
        if (p.view < 0 || (p.state != State::Waiting && p.state != State::Held)) continue;
        // The box as place() last set it, so a held tile reports its reach around the hit line,
        // not its picture.
        out.push_back({int(t), chart.tiles[t].column, views[std::size_t(p.view)].box->worldRect(),
                       p.state == State::Held});
    }
    return out;
}

std::vector<Judgment> SongModePlayer::judgments() const {
    std::vector<Judgment> out;
    for (const Play& p : plays_) out.push_back(p.judgment);
    // Before the first update() plays_ is still empty; this gives one entry a chart tile even
    // then.
    out.resize(chart.tiles.size(), Judgment::Miss);
    return out;
}

// Lists every raw pointer to a scene object the player holds; a new one has to be added here to
// follow the clone.
void SongModePlayer::remap(const CloneMap& m) {
    m(song);
    for (auto*& v : noteVoices) m(v);
    for (TileView& v : views) {
        m(v.object);
        m(v.body);
        m(v.box);
    }
    m(judgmentText);
}

void SongModeTile::onPointerDown(const PointerEvent& e) { player->press(view, e.pointerId); }
void SongModeTile::onPointerUp(const PointerEvent& e) { player->release(view, e.pointerId); }
// Sliding off counts as lifting. If both events come, the second finds no held tile and does
// nothing.
void SongModeTile::onPointerLeave(const PointerEvent& e) { player->release(view, e.pointerId); }

}  // namespace tf::songmode
