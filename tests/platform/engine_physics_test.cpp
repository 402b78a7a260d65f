// The fixed physics step and trigger contacts: how many steps a second of game time makes, and
// that every contact is reported begun once and ended once, on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "platform/core/services.h"
#include "platform/physics/physics.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Writes "<object>:enter:<other object>" and "<object>:exit:<other object>".
class TriggerLog : public ComponentOf<TriggerLog> {
public:
    explicit TriggerLog(Journal* j) : journal(j) {}
    Journal* journal;
    void onTriggerEnter(BoxCollider& other) override { say("enter", other); }
    void onTriggerExit(BoxCollider& other) override { say("exit", other); }

private:
    // The hearer comes first: "mover:enter:wall" is mover's report about wall. The other name is
    // that of the object holding the collider, not of a parent that carries its body.
    void say(const char* what, BoxCollider& other) {
        journal->add(gameObject().name + ":" + what + ":" + other.gameObject().name);
    }
};

class StepCounter : public ComponentOf<StepCounter> {
public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

struct StepCase {
    double fps;
    float timeScale;
    // One second holds 1 / 0.02 = 50 steps at time scale 1, whatever the frame rate; scale 0.5
    // gives 25 and scale 0 gives none.
    int expectedSteps;  // in one second of real time
    friend void PrintTo(const StepCase& c, std::ostream* os) {
        *os << c.fps << " fps at time scale " << c.timeScale;
    }
};

class EngineFixedStepTest : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EngineFixedStepTest, APhysicsStepIsTwoHundredthsOfASecondOfGameTime) {
    const StepCase& tc = GetParam();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    GameObject& o = scene().create("mover");
    auto& counter = o.add<StepCounter>();
    // At 1 unit a second each step moves the body 0.02 units, so its x position tells how many
    // steps moved it.
    o.add<Rigidbody2D>().velocity = {1, 0};
    int afterStep = 0;
    // Captures a local by reference, so the engine must not step again once this test body has
    // ended.
    engine().afterFixedStep = [&] { ++afterStep; };
    engine().setTimeScale(tc.timeScale);
    // As many frames as the rate, each 1 / fps long, make one second. The cast loses nothing
    // because the rates in the list are whole numbers.
    step(int(tc.fps), 1 / tc.fps);
    EXPECT_EQ(afterStep, tc.expectedSteps);
    EXPECT_EQ(counter.steps, tc.expectedSteps);
    // The tolerance leaves room for rounding in up to 50 float additions and is far smaller than
    // one step of 0.02.
    EXPECT_NEAR(o.transform.position().x, 0.02 * tc.expectedSteps, 1e-4) << "a body moves in steps only";
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineFixedStepTest,
                         ::testing::Values(StepCase{60, 1, 50}, StepCase{30, 1, 50}, StepCase{120, 1, 50},
                                           StepCase{50, 1, 50}, StepCase{144, 1, 50}, StepCase{60, 0.5f, 25},
                                           StepCase{60, 0, 0}));

class EngineContactTest : public EngineTest {
public:
    // A unit box at `at` that logs its contacts; with a body when `velocity` is given.
    GameObject& box(std::string name, Vec2 at, bool body = false, Vec2 velocity = {}) {
        GameObject& o = scene().create(std::move(name));
        // The object has no parent yet, so its local position is also its world position.
        o.transform.localPosition = at;
        if (body) o.add<Rigidbody2D>().velocity = velocity;
        o.add<BoxCollider>();
        o.add<TriggerLog>(&journal);
        return o;
    }
    // Where a line stands in the journal, or -1.
    int at(const std::string& line) const {
        const auto& l = journal.lines();
        auto it = std::find(l.begin(), l.end(), line);
        // A missing line gives -1, which sorts before any real position. A caller comparing two
        // positions must therefore check that both lines are there.
        return it == l.end() ? -1 : int(it - l.begin());
    }
};

TEST_F(EngineContactTest, ABodyPassingThroughABoxBeginsAndEndsOneContactHeardOnBothSides) {
    // Travels 7.5 units in 1.5 s, from x = -3 to 4.5. The unit boxes overlap while x is between -1
    // and 1, roughly from 0.4 s to 0.8 s, so the run covers the whole contact.
    box("mover", {-3, 0}, true, {5, 0});
    box("wall", {0, 0});
    stepSeconds(1.5);
    // Two sides with one enter and one exit each. The total also rules out lines the loop below
    // does not look for.
    EXPECT_EQ(journal.lines().size(), 4u) << journal.joined();
    for (const char* side : {"mover:%s:wall", "wall:%s:mover"}) {
        // The longest line, "mover:enter:wall", takes 16 characters and the terminator.
        char enter[32], exit[32];
        std::snprintf(enter, sizeof enter, side, "enter");
        std::snprintf(exit, sizeof exit, side, "exit");
        EXPECT_EQ(journal.count(enter), 1) << journal.joined();
        EXPECT_EQ(journal.count(exit), 1) << journal.joined();
        // Means something only together with the counts above: a missing enter would stand at -1
        // and pass.
        EXPECT_LT(at(enter), at(exit));
    }
}

TEST_F(EngineContactTest, TheContactBeginsInTheFirstStepThatOverlaps) {
    // The mover's right edge (-2.55) passes the wall's left edge (-0.5) in its 21st step of 0.1
    // units; 25 frames at 60 a second make 20 steps, 26 frames make 21.
    box("mover", {-3.05f, 0}, true, {5, 0});
    box("wall", {0, 0});
    // After 20 steps the mover's right edge is at -0.55, still 0.05 short of the wall.
    step(25);
    EXPECT_EQ(journal.joined(), "");
    step(1);
    EXPECT_EQ(journal.count("mover:enter:wall"), 1);
    EXPECT_EQ(journal.count("wall:enter:mover"), 1);
}

TEST_F(EngineContactTest, ABodyOnAParentHearsTheContactsOfItsChildColliders) {
    GameObject& parent = scene().create("parent");
    parent.transform.localPosition = {-3, 0};
    // The body sits on the parent and the collider on the child, so this contact has to reach two
    // objects on the moving side.
    parent.add<Rigidbody2D>().velocity = {5, 0};
    parent.add<TriggerLog>(&journal);
    GameObject& child = scene().create("child", &parent);
    child.add<BoxCollider>();
    child.add<TriggerLog>(&journal);
    box("wall", {0, 0});
    stepSeconds(1.5);
    for (const char* line : {"child:enter:wall", "parent:enter:wall", "wall:enter:child", "child:exit:wall",
                             "parent:exit:wall", "wall:exit:child"})
        EXPECT_EQ(journal.count(line), 1) << line << " in " << journal.joined();
    // Three listeners with an enter and an exit each. The wall hears about the child alone, since
    // that is where the collider is; a "wall:enter:parent" would be a seventh line.
    EXPECT_EQ(journal.lines().size(), 6u);
}

TEST_F(EngineContactTest, BoxesWithoutABodyOrWithoutContactsReportNothing) {
    box("a", {0, 0});
    box("b", {0.5f, 0});
    // All three boxes overlap, but each pair lacks something: a and b have no body between them,
    // and c has a body but takes no contacts.
    box("c", {0, 0.5f}, true).get<BoxCollider>()->contacts = false;
    stepSeconds(0.5);
    EXPECT_EQ(journal.joined(), "");
}

struct EndCase {
    const char* what;
    // Called with false to switch one thing off and later with true to bring the same thing back.
    std::function<void(GameObject& mover, GameObject& wall, bool on)> set;
    const char* ended;  // what the side left on hears
    // What that same side hears when the other one comes back.
    const char* begunAgain;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }
};

class EngineContactEndTest : public EngineContactTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EngineContactEndTest, SwitchingOneSideOffEndsTheContactAndOnAgainBeginsANewOne) {
    const EndCase& tc = GetParam();
    GameObject& holder = scene().create("holder");
    // The body has no velocity and the boxes overlap by half a unit, so the contact can end only
    // through the switching.
    GameObject& mover = box("mover", {0, 0}, true);
    GameObject& wall = box("wall", {0.5f, 0});
    // Gives the wall a parent, which the case that switches off w.parent() needs.
    wall.setParent(&holder);
    // Two frames at 60 a second hold one physics step.
    step(2);
    // An ASSERT, because the rest of the test means nothing without a contact to end.
    ASSERT_EQ(journal.count("mover:enter:wall") + journal.count("wall:enter:mover"), 2);
    journal.clear();

    tc.set(mover, wall, false);
    step(2);
    EXPECT_EQ(journal.count(tc.ended), 1) << tc.what << ": " << journal.joined();
    // Several more physics steps with the side still off must not report the same end again.
    step(5);
    EXPECT_EQ(journal.count(tc.ended), 1) << "ended once";
    // Emptied so that the enter counted below belongs to the new contact.
    journal.clear();

    tc.set(mover, wall, true);
    step(2);
    EXPECT_EQ(journal.count(tc.begunAgain), 1) << tc.what << ": " << journal.joined();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EngineContactEndTest,
    ::testing::Values(
        EndCase{"the wall's collider",
                [](GameObject&, GameObject& w, bool on) { w.get<BoxCollider>()->setEnabled(on); },
                "mover:exit:wall", "mover:enter:wall"},
        EndCase{"the wall's object", [](GameObject&, GameObject& w, bool on) { w.setActive(on); },
                "mover:exit:wall", "mover:enter:wall"},
        EndCase{"the wall's parent", [](GameObject&, GameObject& w, bool on) { w.parent()->setActive(on); },
                "mover:exit:wall", "mover:enter:wall"},
        EndCase{"the mover's collider",
                [](GameObject& m, GameObject&, bool on) { m.get<BoxCollider>()->setEnabled(on); },
                "wall:exit:mover", "wall:enter:mover"},
        EndCase{"the mover's object", [](GameObject& m, GameObject&, bool on) { m.setActive(on); },
                "wall:exit:mover", "wall:enter:mover"}));

// Leaves play when it touches an object tagged "PianoTile", as a short tile does.
class LeavesOnPianoTile : public ComponentOf<LeavesOnPianoTile> {
public:
    // Switches its object off while the contact is still being reported, so the other side may not
    // have heard its enter yet.
    void onTriggerEnter(BoxCollider& other) override {
        if (other.gameObject().tag == "PianoTile") gameObject().setActive(false);
    }
};

class EngineSelfRemovalTest : public EngineContactTest, public ::testing::WithParamInterface<bool> {};

// Which side hears first depends on the order the colliders are kept in; build both ways round.
TEST_P(EngineSelfRemovalTest, ASideThatLeavesInItsOwnHandlerStillLeavesTheOtherSideBalanced) {
    const bool shortFirst = GetParam();
    GameObject* shortTile = nullptr;
    GameObject* longTile = nullptr;
    // Half a unit above the long tile and falling at the same speed, so the overlap stays as it is
    // and the contact ends only when the short tile leaves.
    auto makeShort = [&] { shortTile = &box("short", {0, 0.5f}, true, {0, -1}); };
    auto makeLong = [&] { longTile = &box("long", {0, 0}, true, {0, -1}); };
    if (shortFirst) {
        makeShort();
        makeLong();
    } else {
        makeLong();
        makeShort();
    }
    // Set before the first step, so the tag is there when the contact begins. The long tile alone
    // carries it, and the short one alone reacts.
    longTile->tag = "PianoTile";
    shortTile->add<LeavesOnPianoTile>();
    stepSeconds(0.5);
    EXPECT_FALSE(shortTile->activeSelf());
    EXPECT_EQ(journal.count("short:enter:long"), 1) << journal.joined();
    EXPECT_EQ(journal.count("long:enter:short"), journal.count("long:exit:short")) << journal.joined();
    // Without this check the balance above would also hold if the long tile had heard nothing at
    // all.
    EXPECT_EQ(journal.count("long:enter:short"), 1) << journal.joined();
}

INSTANTIATE_TEST_SUITE_P(BothOrders, EngineSelfRemovalTest, ::testing::Bool());

}  // namespace
}  // namespace tf::test
