// Lifecycle hooks follow the effective active state (parents included), awake runs once, and
// switching an object off ends its routines and pending delayed calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Writes "<object>:<hook>" for each lifecycle hook it hears.
class Hooks : public ComponentOf<Hooks> {
public:
    // The journal is borrowed, not owned. It comes through the constructor because add() on an
    // active object runs awake and enable before it returns, and both write to it.
    explicit Hooks(Journal* j) : journal(j) {}
    Journal* journal;
    void awake() override { say("awake"); }
    void onEnable() override { say("enable"); }
    void onDisable() override { say("disable"); }
    void start() override { say("start"); }
    void onDestroy() override { say("destroy"); }

private:
    void say(const char* hook) { journal->add(gameObject().name + ":" + hook); }
};

// A parent P with two children: A on, B switched off before it had any hooks.
struct Family {
    GameObject* p;
    GameObject* a;
    GameObject* b;
};

// One change to a Family and the lines it must cause. Both sides are sorted before comparing, so a
// case fixes which hooks run and how often, not their order.
struct HookCase {
    const char* what;
    std::function<void(Family&)> act;
    std::vector<std::string> heard;  // in any order
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const HookCase& c, std::ostream* os) { *os << c.what; }
};

class EngineHookTest : public EngineTest, public ::testing::WithParamInterface<HookCase> {
protected:
    Family build() {
        GameObject& p = scene().create("P");
        GameObject& a = scene().create("A", &p);
        GameObject& b = scene().create("B", &p);
        // B goes off before its Hooks are added, so it still owes an awake when it first comes on.
        b.setActive(false);
        for (GameObject* o : {&p, &a, &b}) o->add<Hooks>(&journal);
        return {&p, &a, &b};
    }
    // Keeps duplicates, so a hook heard twice where one is expected still fails.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(EngineHookTest, ComponentsOfActiveObjectsAwakeAndEnableWhenAdded) {
    build();
    // Read without a step, so these lines come from add() itself. B is missing because it is off.
    EXPECT_EQ(sorted(journal.lines()), sorted({"P:awake", "P:enable", "A:awake", "A:enable"}));
}

TEST_P(EngineHookTest, HooksRunWhereTheEffectiveActiveStateChanges) {
    const HookCase& tc = GetParam();
    Family f = build();
    // Drops the lines build() caused, so a case lists just what its own change brings about.
    journal.clear();
    tc.act(f);
    EXPECT_EQ(sorted(journal.lines()), sorted(tc.heard)) << tc.what << ": heard " << journal.joined();
}

INSTANTIATE_TEST_SUITE_P(
    ActiveState, EngineHookTest,
    ::testing::Values(
        HookCase{"parent off", [](Family& f) { f.p->setActive(false); }, {"P:disable", "A:disable"}},
        HookCase{"parent off and on again, no second awake",
                 [](Family& f) {
                     f.p->setActive(false);
                     // B stays silent both ways, because its own flag is still off.
                     f.p->setActive(true);
                 },
                 {"P:disable", "A:disable", "P:enable", "A:enable"}},
        HookCase{"an own flag set to what it already is", [](Family& f) { f.a->setActive(true); }, {}},
        HookCase{"child switched on under a parent that is off, then the parent",
                 [](Family& f) {
                     f.p->setActive(false);
                     // Sets B's own flag, but P is off, so B's effective state does not change
                     // yet. Its awake and enable come with the next line.
                     f.b->setActive(true);
                     f.p->setActive(true);
                 },
                 {"P:disable", "A:disable", "P:enable", "A:enable", "B:awake", "B:enable"}},
        HookCase{"child off on its own, then the parent off and on",
                 [](Family& f) {
                     f.a->setActive(false);
                     // A is already off by its own flag, so P going off and on is heard on P
                     // alone.
                     f.p->setActive(false);
                     f.p->setActive(true);
                 },
                 {"A:disable", "P:disable", "P:enable"}},
        HookCase{"component disabled, then its object's parent off and on, then the component enabled",
                 [](Family& f) {
                     // The component's flag counts together with the object's state: while Hooks
                     // is disabled, P going off and on is not heard on A.
                     f.a->get<Hooks>()->setEnabled(false);
                     f.p->setActive(false);
                     f.p->setActive(true);
                     f.a->get<Hooks>()->setEnabled(true);
                 },
                 {"A:disable", "P:disable", "P:enable", "A:enable"}},
        HookCase{"moved under a child that is off", [](Family& f) { f.a->setParent(f.b); }, {"A:disable"}},
        HookCase{"the child that is off moved to the top level",
                 [](Family& f) {
                     f.b->setActive(true);
                     f.p->setActive(false);
                     // P held B off although B's own flag is on. Without a parent that flag
                     // decides alone, so B hears a second enable but no second awake.
                     f.b->setParent(nullptr);
                 },
                 {"B:awake", "B:enable", "P:disable", "A:disable", "B:disable", "B:enable"}}));

TEST_F(EngineHookTest, AwakeAndStartRunOnceEachHowOftenTheObjectComesBack) {
    GameObject& o = scene().create("O");
    o.setActive(false);
    o.add<Hooks>(&journal);
    step();
    EXPECT_EQ(journal.joined(), "") << "an object that was never on hears nothing";
    o.setActive(true);
    EXPECT_EQ(journal.joined(), "O:awake O:enable");
    step();
    for (int i = 0; i < 3; ++i) {
        o.setActive(false);
        step();
        o.setActive(true);
        step();
    }
    EXPECT_EQ(journal.count("O:awake"), 1);
    EXPECT_EQ(journal.count("O:start"), 1);
    // One enable from before the loop and one from each of its three rounds make 4; the disables
    // come from the rounds alone.
    EXPECT_EQ(journal.count("O:enable"), 4);
    EXPECT_EQ(journal.count("O:disable"), 3);
}

// Switches its own object off the first time it is enabled.
class OffAtOnce : public ComponentOf<OffAtOnce> {
public:
    void onEnable() override {
        // Only the first enable switches the object off, so a second setActive(true) leaves it on.
        if (!done_) {
            done_ = true;
            gameObject().setActive(false);
        }
    }

private:
    bool done_ = false;
};

// A component after one that switches the object off from its own enable hook never became
// enabled: it hears neither awake nor disable, until the object really comes on.
TEST_F(EngineHookTest, AComponentNotYetEnabledWhenItsObjectGoesOffHearsNoDisable) {
    GameObject& o = scene().create("O");
    o.setActive(false);
    // Has to be added before Hooks: the object must go off while Hooks is still waiting to be
    // enabled.
    o.add<OffAtOnce>();
    o.add<Hooks>(&journal);
    o.setActive(true);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(journal.joined(), "");
    o.setActive(true);
    EXPECT_EQ(journal.joined(), "O:awake O:enable");
    o.setActive(false);
    EXPECT_EQ(journal.joined(), "O:awake O:enable O:disable");
}

// Ticks every 0.1 s of game time and has a named call 0.2 s away.
class Busy : public ComponentOf<Busy> {
public:
    // Set after add(), so it must be in place before the first tick or ring falls due; neither
    // checks for null.
    Journal* journal = nullptr;
    // Ties the name to the method, which is how invoke() and isInvoking() refer to it.
    Busy() { method("Ring", &Busy::Ring); }
    void begin() {
        startRoutine(ticks());
        invoke("Ring", 0.2);
    }
    void Ring() { journal->add("ring"); }

private:
    Routine ticks() {
        for (;;) {
            // Waits before it writes, so the first tick comes at 0.1 s and not at once. The loop
            // has no exit of its own and runs until the engine ends the routine.
            co_await WaitSeconds(0.1);
            journal->add("tick");
        }
    }
};

struct SwitchOffCase {
    const char* what;
    std::function<void(GameObject& parent, GameObject& self, Busy&, bool on)> set;
    friend void PrintTo(const SwitchOffCase& c, std::ostream* os) { *os << c.what; }
};

class EngineSwitchOffTest : public EngineTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(EngineSwitchOffTest, SwitchingOffEndsRoutinesAndPendingCallsForGood) {
    const SwitchOffCase& tc = GetParam();
    GameObject& parent = scene().create("parent");
    GameObject& self = scene().create("self", &parent);
    Busy& busy = self.add<Busy>();
    busy.journal = &journal;
    busy.begin();
    // Three frames at 60 a second are 0.05 s, short of the first tick at 0.1 s and the ring at 0.2
    // s.
    step(3);
    tc.set(parent, self, busy, false);
    // Checked before any further step: the pending call is gone as soon as the switch is made.
    EXPECT_FALSE(busy.isInvoking("Ring"));
    step(3);
    // Back on before either was due: neither comes back.
    tc.set(parent, self, busy, true);
    // A whole second is well past both due times, so an empty journal means the routine and the
    // call ended and were not just paused.
    stepSeconds(1);
    EXPECT_EQ(journal.joined(), "") << tc.what;
}

INSTANTIATE_TEST_SUITE_P(Ways, EngineSwitchOffTest,
                         ::testing::Values(SwitchOffCase{"own object",
                                                         [](GameObject&, GameObject& self, Busy&, bool on) {
                                                             self.setActive(on);
                                                         }},
                                           SwitchOffCase{"parent", [](GameObject& parent, GameObject&, Busy&,
                                                                      bool on) { parent.setActive(on); }},
                                           SwitchOffCase{"component", [](GameObject&, GameObject&, Busy& b,
                                                                         bool on) { b.setEnabled(on); }}));

TEST_F(EngineHookTest, ARoutineAndACallLeftAloneRunAsAsked) {
    Busy& busy = scene().create("self").add<Busy>();
    busy.journal = &journal;
    busy.begin();
    // Room for ticks near 0.1, 0.2 and 0.3 s and the ring at 0.2 s, but not for a fourth tick. The
    // ring is expected ahead of the second tick.
    stepSeconds(0.35);
    EXPECT_EQ(journal.joined(), "tick ring tick tick");
}

TEST_F(EngineHookTest, DestroyingAnObjectEndsItsRoutinesAndRunsOnDestroyAtOnce) {
    GameObject& o = scene().create("O");
    o.add<Hooks>(&journal);
    Busy& busy = o.add<Busy>();
    busy.journal = &journal;
    busy.begin();
    step();
    journal.clear();
    scene().destroy(o);
    EXPECT_EQ(journal.joined(), "O:disable O:destroy");
    // From here on the test reads the journal and the scene, not o or busy, whose object has been
    // destroyed.
    stepSeconds(1);
    EXPECT_EQ(journal.joined(), "O:disable O:destroy");
    EXPECT_TRUE(scene().roots().empty());
}

}  // namespace
}  // namespace tf::test
