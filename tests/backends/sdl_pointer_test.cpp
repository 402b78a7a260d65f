/*
 * Feeds mouse and finger events in window coordinates to a PointerTracker and checks the
 * PointerInput events it appends to a vector owned by the caller. The tests drive the fixture's
 * tracker and then take the collected events out of the shared vector, so a later check sees just
 * what came after. Expected positions are in canvas units, half the window values, until the last
 * test swaps in a letterbox with bars.
 */
#include <gtest/gtest.h>

#include "backends/sdl/pointer_tracker.h"

namespace tf::sdl {
namespace {

using Phase = PointerInput::Phase;

// A 1080x1920 window: window coordinates are exactly twice the canvas ones.
class SdlPointerTracker : public ::testing::Test {
protected:
    SdlPointerTracker() { tracker.setLetterbox(Letterbox::fit(1080, 1920)); }
    std::vector<PointerInput> take() { return std::exchange(out, {}); }
    static void expectPointer(const PointerInput& p, int id, Phase phase, Vec2 pos) {
        EXPECT_EQ(p.id, id);
        EXPECT_EQ(p.phase, phase);
        // Exact equality works here because halving small whole numbers loses nothing in floating
        // point.
        EXPECT_EQ(p.pos, pos);
    }
    PointerTracker tracker;
    std::vector<PointerInput> out;
};

TEST_F(SdlPointerTracker, MouseIsOnePointerOnlyWhileTheButtonIsHeld) {
    // Hovering and a release without a press report nothing, since no pointer is down yet.
    tracker.mouseMove({100, 100}, out);
    tracker.mouseUp({100, 100}, out);
    EXPECT_TRUE(take().empty());

    tracker.mouseDown({200, 400}, out);
    tracker.mouseMove({220, 400}, out);
    tracker.mouseUp({240, 410}, out);
    const auto events = take();
    ASSERT_EQ(events.size(), 3u);
    expectPointer(events[0], PointerTracker::kMouseId, Phase::Down, {100, 200});
    expectPointer(events[1], PointerTracker::kMouseId, Phase::Move, {110, 200});
    expectPointer(events[2], PointerTracker::kMouseId, Phase::Up, {120, 205});

    tracker.mouseMove({300, 300}, out);
    EXPECT_TRUE(take().empty());
}

TEST_F(SdlPointerTracker, FingersGetTheirOwnIdsAndFreedIdsAreReused) {
    // System finger ids may be huge or negative, so they are mapped to small ids: a becomes 1 and
    // b becomes 2.
    const std::int64_t a = 0x7fff'0000'0000'0001, b = -3, c = 42;
    tracker.fingerDown(a, {10, 10}, out);
    tracker.fingerDown(b, {20, 20}, out);
    tracker.mouseDown({30, 30}, out);
    tracker.fingerMove(b, {22, 22}, out);
    tracker.fingerUp(a, {12, 12}, out);
    // The release of a freed id 1 while b still holds 2, so c gets 1 again and not 3.
    tracker.fingerDown(c, {40, 40}, out);
    const auto events = take();
    ASSERT_EQ(events.size(), 6u);
    expectPointer(events[0], 1, Phase::Down, {5, 5});
    expectPointer(events[1], 2, Phase::Down, {10, 10});
    expectPointer(events[2], PointerTracker::kMouseId, Phase::Down, {15, 15});
    expectPointer(events[3], 2, Phase::Move, {11, 11});
    expectPointer(events[4], 1, Phase::Up, {6, 6});
    expectPointer(events[5], 1, Phase::Down, {20, 20});
}

TEST_F(SdlPointerTracker, EventsOfFingersNeverPressedAreDropped) {
    tracker.fingerMove(7, {10, 10}, out);
    tracker.fingerUp(7, {10, 10}, out);
    EXPECT_TRUE(take().empty());
}

TEST_F(SdlPointerTracker, RepeatedPressContinuesThePointer) {
    tracker.fingerDown(7, {10, 10}, out);
    // A second press without a release becomes a Move, so pointer 1 has a single Down.
    tracker.fingerDown(7, {30, 10}, out);
    const auto events = take();
    ASSERT_EQ(events.size(), 2u);
    expectPointer(events[1], 1, Phase::Move, {15, 5});
}

TEST_F(SdlPointerTracker, ReleaseAllLiftsEveryHeldPointerWhereItLastWas) {
    tracker.fingerDown(7, {10, 10}, out);
    tracker.fingerMove(7, {50, 60}, out);
    tracker.mouseDown({100, 100}, out);
    // Throws away the presses and the move, so that the releases alone are counted below.
    take();
    tracker.releaseAll(out);
    auto events = take();
    ASSERT_EQ(events.size(), 2u);
    // This is the last move, (50, 60), halved; the press at (10, 10) would have given (5, 5).
    expectPointer(events[0], 1, Phase::Up, {25, 30});
    expectPointer(events[1], PointerTracker::kMouseId, Phase::Up, {50, 50});
    // The real releases arriving later must not lift them twice.
    tracker.fingerUp(7, {50, 60}, out);
    tracker.mouseUp({100, 100}, out);
    EXPECT_TRUE(take().empty());
}

TEST_F(SdlPointerTracker, PositionsGoThroughTheLetterboxAndClampInTheBars) {
    tracker.setLetterbox(Letterbox::fit(800, 600));  // a 720 x 960 canvas at x 175, scale 0.625
    tracker.mouseDown({175 + 100 * 0.625f, 300}, out);
    // Both axes clamp: x 5 lies in the left bar and gives 0, while 700 / 0.625 = 1120 is cut to
    // 960.
    tracker.mouseMove({5, 700}, out);
    const auto events = take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].pos.x, 100, 1e-3f);
    EXPECT_NEAR(events[0].pos.y, 480, 1e-3f);
    EXPECT_EQ(events[1].pos, (Vec2{0, 960}));
}

}  // namespace
}  // namespace tf::sdl
