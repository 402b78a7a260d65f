// Start, update and fixed update reach every component whose class has them, however the class
// declares them, and a component that becomes ready to start (added, switched on, enabled, by
// whatever hook) starts before its first update.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Components are added by type alone, with no constructor arguments, so their hooks find the
// running test's journal through this pointer. It is null except while an EngineFrameHooksTest
// exists, and `heard` dereferences it unchecked, so hooks that log may run only under that
// fixture.
Journal* listening = nullptr;
// Writes one line such as "late:start". The tests count and compare these exact strings, so object
// names and hook words must match theirs.
void heard(const Component& c, const char* hook) { listening->add(c.gameObject().name + ":" + hook); }

class Updates : public ComponentOf<Updates> {
public:
    void start() override { heard(*this, "start"); }
    void update() override { heard(*this, "update"); }
    void fixedUpdate() override { heard(*this, "fixed"); }
};

// Its hooks are its own business.
class PrivateUpdates : public ComponentOf<PrivateUpdates> {
    // Private overrides are still reached by a virtual call through the base, but naming them on
    // the class itself from outside would not compile.
    void update() override { heard(*this, "update"); }
    void fixedUpdate() override { heard(*this, "fixed"); }
};

// A class with no hooks of its own, and one below it that has them.
class Quiet : public ComponentOf<Quiet> {
public:
    void start() override { heard(*this, "start"); }
};
// Derives from Quiet, so the ComponentOf base it inherits is told only of Quiet, which overrides
// neither update nor fixedUpdate. Its own hooks must still be heard, along with the start it
// inherits.
class LoudBelowQuiet : public Quiet {
public:
    void update() override { heard(*this, "update"); }
    void fixedUpdate() override { heard(*this, "fixed"); }
};

// Runs `act` in its start or its update, once.
class Actor : public ComponentOf<Actor> {
public:
    std::function<void()> onStart, onUpdate;
    void start() override {
        // The member is emptied before the call, so the action runs once even if it leads back
        // here, and the local keeps the closure alive while it runs. An empty function is skipped.
        if (auto f = std::exchange(onStart, nullptr)) f();
    }
    void update() override {
        if (auto f = std::exchange(onUpdate, nullptr)) f();
    }
};

class EngineFrameHooksTest : public EngineTest {
protected:
    // Set before the test body adds components, and cleared on destruction so that no later test
    // writes to a dead journal.
    EngineFrameHooksTest() { listening = &journal; }
    ~EngineFrameHooksTest() override { listening = nullptr; }
};

TEST_F(EngineFrameHooksTest, EveryClassWithHooksHearsThemEveryFrame) {
    scene().create("public").add<Updates>();
    scene().create("private").add<PrivateUpdates>();
    scene().create("below").add<LoudBelowQuiet>();
    scene().create("quiet").add<Quiet>();
    // A frame of one fixed step: starts, fixed updates, then updates.
    step(1, Engine::kFixedStep);
    // "quiet" is left out because it logs only its start.
    for (const char* name : {"public", "private", "below"}) {
        EXPECT_EQ(journal.count(std::string(name) + ":fixed"), 1) << name << ": " << journal.joined();
        EXPECT_EQ(journal.count(std::string(name) + ":update"), 1) << name << ": " << journal.joined();
    }
    EXPECT_EQ(journal.count("quiet:start"), 1);
    EXPECT_EQ(journal.count("below:start"), 1);
    // Emptied so that the counts below cover the next three frames alone: one update and one fixed
    // update in each, and no second start.
    journal.clear();
    step(3, Engine::kFixedStep);
    EXPECT_EQ(journal.count("below:update"), 3) << journal.joined();
    EXPECT_EQ(journal.count("private:fixed"), 3) << journal.joined();
    EXPECT_EQ(journal.count("public:start"), 0) << "start runs once";
}

struct ReadyCase {
    const char* what;
    // Sets up the scene: the component that must start is on the object named "late".
    std::function<void(Scene&)> build;
    // The complete journal, not a selection: an extra, missing or misplaced line fails the case.
    std::vector<std::string> heard;  // in order, over two frames
    // Found by GoogleTest through argument-dependent lookup, so a failure shows the description
    // instead of raw bytes.
    friend void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.what; }
};

class EngineReadyTest : public EngineFrameHooksTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(EngineReadyTest, AComponentThatBecomesReadyStartsBeforeItsFirstUpdate) {
    const ReadyCase& tc = GetParam();
    tc.build(scene());
    // Updates logs fixed updates too, so a fixed step here would add "late:fixed" lines that no
    // case expects.
    step(2, 0.001);  // frames too short for a fixed step
    EXPECT_EQ(journal.lines(), tc.heard) << tc.what << ": heard " << journal.joined();
}

// "late" is made before the actor, so it comes first in the engine's order: a look for components
// to start that has gone past it must look again.
GameObject& lateOff(Scene& s) {
    // Switched off before any frame has run, so the component has not started when the actor turns
    // it on.
    GameObject& late = s.create("late");
    late.add<Updates>();
    late.setActive(false);
    return late;
}

INSTANTIATE_TEST_SUITE_P(Ready, EngineReadyTest,
                         ::testing::Values(ReadyCase{"switched on by another's start",
                                                     [](Scene& s) {
                                                         GameObject& late = lateOff(s);
                                                         // Capturing a reference by reference binds to the
                                                         // object itself, so the closure outlives this
                                                         // builder safely as long as the scene keeps the
                                                         // object. In frame 1 the actor's start switches
                                                         // "late" on, and it starts and updates in that same
                                                         // frame; frame 2 adds the second update.
                                                         s.create("actor").add<Actor>().onStart = [&late] {
                                                             late.setActive(true);
                                                         };
                                                     },
                                                     {"late:start", "late:update", "late:update"}},
                                           ReadyCase{"switched on by another's update: from the next frame",
                                                     [](Scene& s) {
                                                         GameObject& late = lateOff(s);
                                                         // The actor acts during frame 1's updates, so "late"
                                                         // gets its start and its only update in frame 2: two
                                                         // lines, not three.
                                                         s.create("actor").add<Actor>().onUpdate = [&late] {
                                                             late.setActive(true);
                                                         };
                                                     },
                                                     {"late:start", "late:update"}},
                                           ReadyCase{"enabled by another's start",
                                                     [](Scene& s) {
                                                         auto& c = s.create("late").add<Updates>();
                                                         // Here the object stays active and only the
                                                         // component is off, so enabling must lead to a start
                                                         // just as activation does.
                                                         c.setEnabled(false);
                                                         s.create("actor").add<Actor>().onStart = [&c] {
                                                             c.setEnabled(true);
                                                         };
                                                     },
                                                     {"late:start", "late:update", "late:update"}},
                                           ReadyCase{"added to a shown object by another's update",
                                                     [](Scene& s) {
                                                         GameObject& late = s.create("late");
                                                         s.create("actor").add<Actor>().onUpdate = [&late] {
                                                             // The component does not exist until the updates of
                                                             // frame 1 are under way, so this also adds to the
                                                             // scene while the engine is updating it.
                                                             late.add<Updates>();
                                                         };
                                                     },
                                                     {"late:start", "late:update"}},
                                           ReadyCase{"its parent switched on by another's start",
                                                     [](Scene& s) {
                                                         GameObject& parent = s.create("parent");
                                                         s.create("late", &parent).add<Updates>();
                                                         // "late" itself is never switched off; it is held
                                                         // back only by its parent, so the parent's change
                                                         // must reach components further down.
                                                         parent.setActive(false);
                                                         s.create("actor").add<Actor>().onStart = [&parent] {
                                                             parent.setActive(true);
                                                         };
                                                     },
                                                     {"late:start", "late:update", "late:update"}}),
                         [](const auto& info) {
                             // GoogleTest allows no spaces or punctuation in test names, so only
                             // letters and digits are kept: "enabled by another's start" becomes
                             // "enabledbyanothersstart". Descriptions must differ in more than
                             // punctuation, or the names collide. The cast matters because isalnum
                             // is undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace tf::test
