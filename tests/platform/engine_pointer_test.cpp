// Pointers on world colliders and on UI: down, up, enter and leave for several fingers, UI hit
// first, and a button's click.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Writes "<object>:<event>", with "#<finger>" for every finger but the first.
class PointerLog : public ComponentOf<PointerLog> {
public:
    // Borrowed and set after add(), so it must be in place before the first pointer event; say()
    // does not check for null.
    Journal* journal = nullptr;
    // The mask tells the engine which events this component takes. OffOnEnter below takes enter
    // alone.
    unsigned pointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerEnter | kPointerLeave;
    }
    void onPointerDown(const PointerEvent& e) override { say("down", e); }
    void onPointerUp(const PointerEvent& e) override { say("up", e); }
    void onPointerEnter(const PointerEvent& e) override { say("enter", e); }
    void onPointerLeave(const PointerEvent& e) override { say("leave", e); }

private:
    void say(const char* what, const PointerEvent& e) {
        // Finger 0 gets no suffix, so its down on R reads "R:down", while finger 1's reads
        // "R:down#1".
        journal->add(gameObject().name + ":" + what + (e.pointerId ? "#" + std::to_string(e.pointerId) : ""));
    }
};

class EnginePointerTest : public EngineTest {
protected:
    // A world object with a unit box collider that logs its pointer events.
    GameObject& box(std::string name, Vec2 at) {
        GameObject& o = scene().create(std::move(name));
        o.transform.localPosition = at;
        o.add<BoxCollider>();
        o.add<PointerLog>().journal = &journal;
        return o;
    }
    // An overlay canvas with one 200 x 200 pixel UI object in its middle, over world (0, 0).
    GameObject& uiPanel() {
        // No image or text is added here, so each test decides what can be hit. The tests touch it
        // at world (0, 0), the same point they use for a box behind it.
        GameObject& canvas = scene().create("canvas");
        canvas.add<ui::Canvas>();
        return ui::rectObject(scene(), "panel", &canvas, {0.5f, 0.5f}, {0, 0}, {200, 200});
    }
};

struct GestureCase {
    const char* what;
    // Receives the fixture itself, because down, move, up and step are called on it.
    std::function<void(EngineTest&, GameObject& box)> play;
    // Compared as one joined string, so the order of the events counts as well.
    const char* heard;
    friend void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.what; }
};

class EngineGestureTest : public EnginePointerTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(EngineGestureTest, OneFingerOnAWorldObject) {
    const GestureCase& tc = GetParam();
    GameObject& b = box("box", {0, 0});
    step();
    tc.play(*this, b);
    EXPECT_EQ(journal.joined(), tc.heard) << tc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, EngineGestureTest,
    ::testing::Values(GestureCase{"a touch that begins on it",
                                  [](EngineTest& g, GameObject&) {
                                      g.down({0.2f, 0.1f});
                                      // The finger rests for three frames, but enter and down are
                                      // expected once each.
                                      g.step(3);
                                  },
                                  "box:enter box:down"},
                      GestureCase{"a tap",
                                  [](EngineTest& g, GameObject&) {
                                      g.down({0, 0});
                                      g.step();
                                      // Lifting gives two events, up and then leave, since a
                                      // lifted finger is no longer over anything.
                                      g.up();
                                      g.step(3);
                                  },
                                  "box:enter box:down box:up box:leave"},
                      GestureCase{"a finger that slides off",
                                  [](EngineTest& g, GameObject&) {
                                      g.down({0, 0});
                                      g.step();
                                      // The box ends at x = 0.5, so this is well off it. The
                                      // finger is still down, which is why a leave comes without
                                      // an up.
                                      g.move({2, 0});
                                      g.step(3);
                                  },
                                  "box:enter box:down box:leave"},
                      GestureCase{"a finger that slides on",
                                  [](EngineTest& g, GameObject&) {
                                      g.down({2, 0});
                                      g.step();
                                      // The touch began on empty space, so reaching the box later
                                      // gives an enter but no down.
                                      g.move({0, 0});
                                      g.step(3);
                                  },
                                  "box:enter"},
                      GestureCase{"the object slides under a resting finger and on past it",
                                  [](EngineTest& g, GameObject& b) {
                                      b.transform.localPosition = {3, 0};
                                      // At 5 units a second from x = 3, the box covers the finger
                                      // at x = 0 from about 0.5 s to 0.7 s; the 1.5 s below take
                                      // it far past.
                                      b.add<Rigidbody2D>().velocity = {-5, 0};
                                      g.down({0, 0});
                                      g.step();
                                      // After one frame the box's near edge is still more than two
                                      // units away from the finger.
                                      EXPECT_EQ(g.journal.joined(), "");
                                      g.stepSeconds(1.5);
                                  },
                                  "box:enter box:leave"},
                      GestureCase{"its collider switched off under the finger",
                                  [](EngineTest& g, GameObject& b) {
                                      g.down({0, 0});
                                      g.step();
                                      // The finger does not move: losing the collider beneath it
                                      // is enough for a leave.
                                      b.get<BoxCollider>()->setEnabled(false);
                                      g.step(3);
                                  },
                                  "box:enter box:down box:leave"},
                      GestureCase{"a collider that only takes contacts is not under the finger",
                                  [](EngineTest& g, GameObject& b) {
                                      // A flag of its own, apart from the contacts flag that the
                                      // physics tests switch off.
                                      b.get<BoxCollider>()->pointerTarget = false;
                                      g.down({0, 0});
                                      g.step(3);
                                  },
                                  ""}));

// Switches its own collider off when a pointer enters, as a short tile does when it is hit.
class OffOnEnter : public ComponentOf<OffOnEnter> {
public:
    unsigned pointerEvents() const override { return kPointerEnter; }
    // Runs in the middle of handling the touch: the down of the same frame is still expected after
    // it, and then the leave.
    void onPointerEnter(const PointerEvent&) override { gameObject().get<BoxCollider>()->setEnabled(false); }
};

TEST_F(EnginePointerTest, AnObjectThatSwitchesItsColliderOffOnEnterIsLeftInTheSameFrame) {
    GameObject& tile = box("tile", {0, 0});
    // The tile now has two pointer components, and both get the enter: PointerLog writes it down
    // and this one switches the collider off.
    tile.add<OffOnEnter>();
    down({0, 0});
    step();
    EXPECT_EQ(journal.joined(), "tile:enter tile:down tile:leave");
    up();
    step();
    // The up still reaches the tile, which took the down, although its collider is off and the
    // finger has already left it.
    EXPECT_EQ(journal.joined(), "tile:enter tile:down tile:leave tile:up") << "no second leave on lifting";
}

TEST_F(EnginePointerTest, EventsGoToTheNearestObjectUpTheHierarchyThatTakesThem) {
    GameObject& parent = scene().create("parent");
    parent.add<PointerLog>().journal = &journal;
    // The child has the collider but takes no pointer events, and the parent takes them without a
    // collider. The hit on the child must therefore climb to the parent, whose name appears in the
    // journal.
    scene().create("child", &parent).add<BoxCollider>();
    down({0, 0});
    step();
    EXPECT_EQ(journal.joined(), "parent:enter parent:down");
}

TEST_F(EnginePointerTest, SeveralFingersAreFollowedEachOnItsOwn) {
    box("L", {-1.5f, 0});
    box("R", {1.5f, 0});
    down({-1.5f, 0}, 0);
    down({1.5f, 0}, 1);
    step();
    EXPECT_EQ(journal.joined(), "L:enter L:down R:enter#1 R:down#1");
    journal.clear();

    // Inside R, which spans x from 1 to 2. R now has fingers 1 and 2 on it at once and gets an
    // enter for each.
    down({1.4f, 0.2f}, 2);
    step();
    EXPECT_EQ(journal.joined(), "R:enter#2 R:down#2") << "a second finger on the same object";
    journal.clear();

    up(1);
    step();
    EXPECT_EQ(journal.joined(), "R:up#1 R:leave#1") << "the other fingers stay";
    journal.clear();

    // Finger 0 slides from L to R while held: L is left before R is entered, and R hears no down
    // because the touch began on L.
    move({1.5f, 0}, 0);
    step();
    EXPECT_EQ(journal.joined(), "L:leave R:enter");
    journal.clear();

    // Finger 0 went down on L but rests on R, so its two events split: the up goes to L and the
    // leave to R. Finger 2 began and ended on R and sends both there.
    up(0);
    up(2);
    step();
    EXPECT_EQ(journal.joined(), "L:up R:leave R:up#2 R:leave#2")
        << "finger 0's up goes to where it went down";
    // Lifted fingers must not stay behind in the input's list.
    EXPECT_EQ(engine().input().activePointers(), 0);
}

struct CoverCase {
    const char* what;
    // Adds the graphic under test to the panel, which already has its PointerLog.
    std::function<void(GameObject& panel)> dress;
    // Names either the panel or the box. A touch the panel does not take has to fall through to
    // the box behind it, not vanish.
    const char* heard;
    friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.what; }
};

class EngineCoverTest : public EnginePointerTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(EngineCoverTest, UiIsHitBeforeTheWorldBehindIt) {
    const CoverCase& tc = GetParam();
    // Lies at the same point as the panel, so each case shows which of the two wins.
    box("box", {0, 0});
    GameObject& panel = uiPanel();
    panel.add<PointerLog>().journal = &journal;
    tc.dress(panel);
    down({0, 0});
    step();
    EXPECT_EQ(journal.joined(), tc.heard) << tc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Covers, EngineCoverTest,
    ::testing::Values(
        CoverCase{"an image", [](GameObject& p) { p.add<ui::Image>(); }, "panel:enter panel:down"},
        CoverCase{"an image that takes no hits",
                  [](GameObject& p) { p.add<ui::Image>().raycastTarget = false; }, "box:enter box:down"},
        CoverCase{"a text label", [](GameObject& p) { p.add<ui::Text>().text = "hello"; },
                  "box:enter box:down"},
        CoverCase{"an image switched off", [](GameObject& p) { p.add<ui::Image>().setEnabled(false); },
                  "box:enter box:down"}));

// Counts the clicks of the button it is bound to.
class Clicks : public ComponentOf<Clicks> {
public:
    int count = 0;
    void Clicked() { ++count; }
};

struct ClickCase {
    const char* what;
    // Sets the button's state before the first frame; the gesture comes a frame later.
    std::function<void(ui::Button&)> prepare;
    std::function<void(EngineTest&)> play;
    int clicks;
    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.what; }
};

class EngineClickTest : public EnginePointerTest, public ::testing::WithParamInterface<ClickCase> {};

// The button covers world (0, 0), about a unit around it; (0, 3) is well off it.
TEST_P(EngineClickTest, AClickNeedsDownAndUpOnAButtonThatCanBeClicked) {
    const ClickCase& tc = GetParam();
    GameObject& panel = uiPanel();
    // The button needs something that can be hit: as the cover cases show, an image takes touches.
    panel.add<ui::Image>();
    auto& button = panel.add<ui::Button>();
    // Lives on an object of its own, so switching the button off does not touch the counter.
    auto& clicks = scene().create("handler").add<Clicks>();
    button.onClick.bind(&clicks, &Clicks::Clicked);
    tc.prepare(button);
    step();
    tc.play(*this);
    EXPECT_EQ(clicks.count, tc.clicks) << tc.what;
}

// A plain function, so several cases can share it. A frame runs between down and up, so the press
// and the release are handled separately.
void tapAtCentre(EngineTest& g) {
    g.down({0, 0});
    g.step();
    g.up();
    g.step();
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, EngineClickTest,
    ::testing::Values(
        ClickCase{"down and up on it", [](ui::Button&) {}, tapAtCentre, 1},
        ClickCase{"down on it, up off it", [](ui::Button&) {},
                  [](EngineTest& g) {
                      g.down({0, 0});
                      g.step();
                      // Leaves the button with the finger still down, so the release happens
                      // elsewhere and the click is lost.
                      g.move({0, 3});
                      g.step();
                      g.up();
                      g.step();
                  },
                  0},
        ClickCase{"down off it, up on it", [](ui::Button&) {},
                  [](EngineTest& g) {
                      g.down({0, 3});
                      g.step();
                      // The release is on the button, but the press was not, and that alone must
                      // prevent the click.
                      g.move({0, 0});
                      g.step();
                      g.up();
                      g.step();
                  },
                  0},
        ClickCase{"not interactable", [](ui::Button& b) { b.setInteractable(false); }, tapAtCentre, 0},
        ClickCase{"interactable again",
                  [](ui::Button& b) {
                      b.setInteractable(false);
                      // Shows that switching interaction off leaves nothing behind once it is on
                      // again: the same tap counts 1.
                      b.setInteractable(true);
                  },
                  tapAtCentre, 1},
        ClickCase{"component switched off", [](ui::Button& b) { b.setEnabled(false); }, tapAtCentre, 0}));

}  // namespace
}  // namespace tf::test
