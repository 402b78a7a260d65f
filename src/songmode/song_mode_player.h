#pragma once
// SONG mode's play: the chart's tiles fall so that each one's lower edge meets the hit line when
// its note sounds. The clock is the backing song's played samples (less the player's audio
// offset), never the frame clock: a late frame, a pause, the game-over panel, an advert or the
// count-in stop the music and so the tiles with it, and everything a run does follows from that
// clock and the touches alone.
#include <array>
#include <functional>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "songmode/chart.h"
#include "songmode/judgment.h"

namespace tf {
class AudioSource;
class BoxCollider;
class SpriteRenderer;
namespace ui {
class Text;
}
}  // namespace tf

namespace tf::songmode {

// A tile not touched this long after its note is missed (a touch before then is LATE at worst).
inline constexpr double kMissAfterSeconds = 0.2;
// A long tile let go this close to its note's end counts as held to the end.
inline constexpr double kHoldGraceSeconds = 0.15;
// How long a judgment stays by the hit line, in chart time.
inline constexpr double kJudgmentShownSeconds = 0.5;
// A touched tile fades out over this much chart time.
inline constexpr double kFadeSeconds = 0.15;

// One reusable tile on the field.
struct TileView {
    GameObject* object = nullptr;
    SpriteRenderer* body = nullptr;
    BoxCollider* box = nullptr;
};

class SongModePlayer : public ComponentOf<SongModePlayer> {
public:
    // Given by the scene.
    Chart chart;
    AudioSource* song = nullptr;           // the backing, whose played samples are the clock
    std::vector<AudioSource*> noteVoices;  // one a column: the touched tiles' notes
    std::vector<ClipPtr> tileNotes;        // by chart tile: its note on the tune's instrument
    std::vector<TileView> views;
    std::array<float, kChartColumns> columnX{};  // on the field
    float columnWidth = 1.3f;                    // a short tile's width, and every tile's touch area
    float longWidth = 1.0f;                      // a long tile's picture, which is tiled up its length
    float hitLineY = -3;
    float topY = 5.5f;      // where a tile comes into play, above the screen
    float bottomY = -5.5f;  // below the screen, where a missed tile leaves play
    float speed = 5;        // field units a second
    float shortHeight = 1.2f;
    SpritePtr shortSprite, longSprite;
    ui::Text* judgmentText = nullptr;
    int audioOffsetMs = 0;
    double leadInSeconds = 0;  // the backing's silence before the song's first beat
    // Heard once, when every tile has been played or missed and the chart's time is over.
    std::function<void()> onChartEnd;

    void update() override;

    // From the tiles' pointer handlers.
    void press(int view, int pointer);
    void release(int view, int pointer);

    // The chart's time now: the backing's played samples less its lead-in and the audio offset.
    double chartSeconds() const;
    // The chart's time when the frame being made will be on screen, where the tiles are drawn.
    double chartSecondsShown() const;
    const RunTally& tally() const { return tally_; }
    bool ended() const { return ended_; }

    // What is on the field, for the bot (which plays as a player who reads the tiles would) and
    // for tests: every tile still to be touched or being held.
    struct InPlay {
        int tile;  // index into chart.tiles
        int column;
        Rect rect;  // world
        bool held;
    };
    std::vector<InPlay> tilesInPlay() const;
    // The chart tile a view shows, or -1 while it is free.
    int tileOfView(int view) const {
        return view >= 0 && view < int(viewTile_.size()) ? viewTile_[std::size_t(view)] : -1;
    }
    // The judgment each chart tile got, Miss for those not played yet.
    std::vector<Judgment> judgments() const;
    // Chart time of each judged touch less its note's time, in the order they came.
    const std::vector<double>& touchErrors() const { return errors_; }

    void remap(const CloneMap& m) override;

private:
    enum class State { Waiting, Held, Done, Missed };
    struct Play {
        State state = State::Waiting;
        int view = -1;
        int pointer = -1;
        double doneAt = 0;
        Judgment judgment = Judgment::Miss;
    };
    void showJudgment(Judgment j, double now);
    void place(int tile, double now, double shown);
    void finish(int tile, double now, bool stopNote);
    void letGo(int tile);

    std::vector<Play> plays_;
    std::vector<int> viewTile_;  // by view: its chart tile, -1 when free
    std::size_t nextToShow_ = 0;
    double judgmentAt_ = -1e9;
    RunTally tally_;
    std::vector<double> errors_;
    bool ended_ = false;
};

// The pointer side of one tile view: a touch presses it, lifting or sliding off lets it go.
class SongModeTile : public ComponentOf<SongModeTile> {
public:
    SongModePlayer* player = nullptr;
    int view = 0;
    unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerLeave; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerLeave(const PointerEvent& e) override;
    void remap(const CloneMap& m) override { m(player); }
};

}  // namespace tf::songmode
