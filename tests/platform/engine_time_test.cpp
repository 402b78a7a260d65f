// Routines, waits and delayed calls by name: what the time scale stops, when each wait comes due,
// and in which order waits and calls that fall due in the same frame run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/core/routine.h"
#include "platform/core/services.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Writes `label` once the wait is over.
template <class Wait>
Routine logAfter(Journal* j, Wait wait, std::string label) {
    co_await wait;
    j->add(label);
}

// Writes the frame numbers around one wait.
template <class Wait>
Routine logFramesAround(Journal* j, Wait wait) {
    j->add("began@" + std::to_string(Time::frameCount()));
    co_await wait;
    j->add("resumed@" + std::to_string(Time::frameCount()));
}

// A component that test code drives: named calls that write to the journal, and a hook that runs
// once in its next update.
class Clockwork : public ComponentOf<Clockwork> {
public:
    Journal* journal = nullptr;
    std::function<void(Clockwork&)> nextUpdate;
    int fixedSteps = 0;

    Clockwork() {
        method("Ping", &Clockwork::Ping);
        method("Pong", &Clockwork::Pong);
        method("Done", &Clockwork::Done);
    }
    void Ping() { journal->add("ping"); }
    void Done() { journal->add("done"); }
    void Pong() { journal->add("pong"); }
    void update() override {
        if (auto f = std::exchange(nextUpdate, nullptr)) f(*this);
    }
    void fixedUpdate() override { ++fixedSteps; }
};

class EngineTimeTest : public EngineTest {
protected:
    Clockwork& clockwork() {
        auto& c = scene().create("clockwork").add<Clockwork>();
        c.journal = &journal;
        return c;
    }
};

TEST_F(EngineTimeTest, ARoutineRunsToItsFirstWaitWhenStarted) {
    Clockwork& c = clockwork();
    c.startRoutine(logFramesAround(&journal, NextFrame()));
    EXPECT_EQ(journal.joined(), "began@0");
    step();
    EXPECT_EQ(journal.joined(), "began@0 resumed@1");
}

struct StandstillCase {
    const char* what;
    std::function<void(Clockwork&, Journal&)> begin;
    bool stopsWhileTimeStands;
    friend void PrintTo(const StandstillCase& c, std::ostream* os) { *os << c.what; }
};

class EngineTimeStandstillTest : public EngineTimeTest,
                                 public ::testing::WithParamInterface<StandstillCase> {};

// Half a second of frames at time scale 0, then half a second at scale 1.
TEST_P(EngineTimeStandstillTest, GameTimeStandsStillAtScaleZeroAndFrameAndRealTimeDoNot) {
    const StandstillCase& tc = GetParam();
    Clockwork& c = clockwork();
    engine().setTimeScale(0);
    step();
    tc.begin(c, journal);
    step(30);
    EXPECT_EQ(journal.count("done"), tc.stopsWhileTimeStands ? 0 : 1) << tc.what;
    EXPECT_EQ(Time::deltaTime(), 0.f);
    engine().setTimeScale(1);
    step(30);
    EXPECT_EQ(journal.count("done"), 1) << tc.what;
}

// A component whose physics step reports once.
class FirstFixedStep : public ComponentOf<FirstFixedStep> {
public:
    Journal* journal = nullptr;
    void fixedUpdate() override {
        if (!seen_) journal->add("done");
        seen_ = true;
    }

private:
    bool seen_ = false;
};

INSTANTIATE_TEST_SUITE_P(
    Waits, EngineTimeStandstillTest,
    ::testing::Values(
        StandstillCase{
            "game-time wait",
            [](Clockwork& c, Journal& j) { c.startRoutine(logAfter(&j, WaitSeconds(0.1), "done")); }, true},
        StandstillCase{"delayed call", [](Clockwork& c, Journal&) { c.invoke("Done", 0.1); }, true},
        StandstillCase{"physics step",
                       [](Clockwork& c, Journal& j) { c.gameObject().add<FirstFixedStep>().journal = &j; },
                       true},
        StandstillCase{"frame wait",
                       [](Clockwork& c, Journal& j) { c.startRoutine(logAfter(&j, NextFrame(), "done")); },
                       false},
        StandstillCase{"end-of-frame wait",
                       [](Clockwork& c, Journal& j) { c.startRoutine(logAfter(&j, EndOfFrame(), "done")); },
                       false},
        StandstillCase{
            "real-time wait",
            [](Clockwork& c, Journal& j) { c.startRoutine(logAfter(&j, WaitRealSeconds(0.1), "done")); },
            false}));

TEST_F(EngineTimeTest, ADelayedCallIsPendingUntilItsGameTimeHasPassed) {
    Clockwork& c = clockwork();
    engine().setTimeScale(0);
    c.invoke("Ping", 0.1);
    step(30);
    EXPECT_EQ(journal.count("ping"), 0);
    EXPECT_TRUE(c.isInvoking("Ping"));
    engine().setTimeScale(1);
    step(5);
    EXPECT_EQ(journal.count("ping"), 0) << "0.1 s of game time is six frames";
    step(1);
    EXPECT_EQ(journal.count("ping"), 1);
    EXPECT_FALSE(c.isInvoking("Ping"));
}

struct FrameWaitCase {
    const char* what;
    std::function<Routine(Journal*)> routine;
    const char* expected;
    friend void PrintTo(const FrameWaitCase& c, std::ostream* os) { *os << c.what; }
};

class EngineFrameWaitTest : public EngineTimeTest, public ::testing::WithParamInterface<FrameWaitCase> {};

// Started from an update in frame 1.
TEST_P(EngineFrameWaitTest, FrameWaitsResumeInTheirFrame) {
    const FrameWaitCase& tc = GetParam();
    Clockwork& c = clockwork();
    c.nextUpdate = [&](Clockwork& self) { self.startRoutine(tc.routine(&journal)); };
    step(3);
    EXPECT_EQ(journal.joined(), tc.expected) << tc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EngineFrameWaitTest,
    ::testing::Values(FrameWaitCase{"end of frame: the same frame, after it was drawn",
                                    [](Journal* j) { return logFramesAround(j, EndOfFrame()); },
                                    "began@1 resumed@1"},
                      FrameWaitCase{"next frame", [](Journal* j) { return logFramesAround(j, NextFrame()); },
                                    "began@1 resumed@2"}));

// Everything below falls due within one long frame of 0.1 s.
TEST_F(EngineTimeTest, WaitsAndCallsDueInOneFrameRunInTheOrderOfTheirTimes) {
    Clockwork& c = clockwork();
    c.invoke("Pong", 0.07);
    c.startRoutine(logAfter(&journal, WaitSeconds(0.03), "wait-0.03"));
    c.invoke("Ping", 0.05);
    c.startRoutine(logAfter(&journal, WaitSeconds(0.09), "wait-0.09"));
    c.startRoutine(logAfter(&journal, WaitSeconds(0.01), "wait-0.01"));
    step(1, 0.1);
    EXPECT_EQ(journal.joined(), "wait-0.01 wait-0.03 ping pong wait-0.09");
}

struct TieCase {
    const char* what;
    std::function<void(Clockwork&, Journal&)> make;
    const char* expected;
    friend void PrintTo(const TieCase& c, std::ostream* os) { *os << c.what; }
};

class EngineTieTest : public EngineTimeTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(EngineTieTest, WaitsAndCallsDueAtTheSameTimeRunInTheOrderTheyWereMade) {
    const TieCase& tc = GetParam();
    Clockwork& c = clockwork();
    tc.make(c, journal);
    step(10);
    EXPECT_EQ(journal.joined(), tc.expected) << tc.what;
}

// A routine that was started first but makes its game-time wait only in the next frame, after an
// update has asked for a call due at the same moment.
Routine olderRoutineLaterWait(Journal* j) {
    co_await NextFrame();
    co_await WaitSeconds(0.05);
    j->add("wait");
}

INSTANTIATE_TEST_SUITE_P(
    Ties, EngineTieTest,
    ::testing::Values(TieCase{"call, then wait",
                              [](Clockwork& c, Journal& j) {
                                  c.invoke("Ping", 0.05);
                                  c.startRoutine(logAfter(&j, WaitSeconds(0.05), "wait"));
                              },
                              "ping wait"},
                      TieCase{"wait, then call",
                              [](Clockwork& c, Journal& j) {
                                  c.startRoutine(logAfter(&j, WaitSeconds(0.05), "wait"));
                                  c.invoke("Ping", 0.05);
                              },
                              "wait ping"},
                      TieCase{"two calls",
                              [](Clockwork& c, Journal&) {
                                  c.invoke("Pong", 0.05);
                                  c.invoke("Ping", 0.05);
                              },
                              "pong ping"},
                      TieCase{"two waits",
                              [](Clockwork& c, Journal& j) {
                                  c.startRoutine(logAfter(&j, WaitSeconds(0.05), "first"));
                                  c.startRoutine(logAfter(&j, WaitSeconds(0.05), "second"));
                              },
                              "first second"},
                      TieCase{"an older routine's later wait counts from when the wait was made",
                              [](Clockwork& c, Journal& j) {
                                  c.startRoutine(olderRoutineLaterWait(&j));
                                  c.nextUpdate = [](Clockwork& self) { self.invoke("Ping", 0.05); };
                              },
                              "ping wait"}));

// The shape of a tile spawner: a loop that ticks every second of game time and starts a chain of
// calls 0.01 s apart, which at 60 frames a second means one link a frame.
class TickAndChain : public ComponentOf<TickAndChain> {
public:
    Journal* journal = nullptr;
    int linksPerChain = 3;  // 0: the chain never ends

    TickAndChain() { method("Link", &TickAndChain::Link); }
    void start() override { startRoutine(loop()); }
    void Link() {
        journal->add("link@" + std::to_string(Time::frameCount()));
        if (linksPerChain == 0 || ++links_ % linksPerChain != 0) invoke("Link", 0.01);
    }

private:
    Routine loop() {
        for (;;) {
            co_await WaitSeconds(1);
            journal->add("tick@" + std::to_string(Time::frameCount()));
            invoke("Link", 0.01);
        }
    }
    int links_ = 0;
};

TEST_F(EngineTimeTest, ASpawnLoopTicksEverySecondAndItsChainRunsOneLinkAFrame) {
    auto& t = scene().create("spawner").add<TickAndChain>();
    t.journal = &journal;
    stepSeconds(2.1);
    // start() runs in frame 1, so the loop's seconds end in frames 61 and 121.
    EXPECT_EQ(journal.joined(), "tick@61 link@62 link@63 link@64 tick@121 link@122 link@123 link@124");
}

TEST_F(EngineTimeTest, ALinkDueBeforeATickRunsFirstInTheirFrame) {
    auto& t = scene().create("spawner").add<TickAndChain>();
    t.journal = &journal;
    t.linksPerChain = 0;
    stepSeconds(2.1);
    const auto& l = journal.lines();
    auto tick = std::find(l.begin(), l.end(), "tick@121");
    ASSERT_NE(tick, l.end()) << journal.joined();
    ASSERT_GE(tick - l.begin(), 1);
    ASSERT_GE(l.end() - tick, 3);
    // The first chain's link made in frame 120 is due at 2.01 s, the tick at 2.0167 s; the tick
    // then starts a second chain, so two links run in each later frame.
    EXPECT_EQ(*(tick - 1), "link@121");
    EXPECT_EQ(*(tick + 1), "link@122");
    EXPECT_EQ(*(tick + 2), "link@122");
}

}  // namespace
}  // namespace tf::test
