// Toggles raise value-changed only on a real change, also when the change is made from inside
// another value-changed handler, so a row of toggles can keep one of them on by itself.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Writes "<object>:on" or "<object>:off" for each value-changed it hears.
class ValueLog : public ComponentOf<ValueLog> {
public:
    explicit ValueLog(Journal* j) : journal(j) {}
    Journal* journal;
    void Changed(bool on) { journal->add(gameObject().name + (on ? ":on" : ":off")); }
};

class EngineToggleTest : public EngineTest {
public:
    ui::Toggle& toggle(std::string name, bool on, GameObject* parent = nullptr) {
        GameObject& o = scene().create(std::move(name), parent);
        auto& t = o.add<ui::Toggle>();
        t.setIsOnWithoutNotify(on);
        auto& log = o.add<ValueLog>(&journal);
        t.onValueChanged.bindValue(&log, &ValueLog::Changed);
        return t;
    }
};

struct ValueCase {
    bool from, to;
    const char* heard;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.from << " to " << c.to; }
};

class EngineToggleValueTest : public EngineToggleTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EngineToggleValueTest, ValueChangedIsRaisedOnlyWhenTheValueChanges) {
    const ValueCase& tc = GetParam();
    ui::Toggle& t = toggle("t", tc.from);
    t.setIsOn(tc.to);
    EXPECT_EQ(t.isOn(), tc.to);
    EXPECT_EQ(journal.joined(), tc.heard);
    t.setIsOnWithoutNotify(!tc.to);
    EXPECT_EQ(journal.joined(), tc.heard) << "without notice";
}

INSTANTIATE_TEST_SUITE_P(Values, EngineToggleValueTest,
                         ::testing::Values(ValueCase{false, true, "t:on"}, ValueCase{true, false, "t:off"},
                                           ValueCase{false, false, ""}, ValueCase{true, true, ""}));

// Switches another toggle off whenever its own toggle goes on.
class SwitchesOther : public ComponentOf<SwitchesOther> {
public:
    ui::Toggle* other = nullptr;
    void Changed(bool on) {
        if (on) other->setIsOn(false);
    }
};

TEST_F(EngineToggleTest, AHandlerCanSwitchAnotherToggleOffFromInsideItsOwnValueChanged) {
    ui::Toggle& a = toggle("a", false);
    ui::Toggle& b = toggle("b", true);
    auto& s = a.gameObject().add<SwitchesOther>();
    s.other = &b;
    a.onValueChanged.bindValue(&s, &SwitchesOther::Changed);
    b.onValueChanged.bindValue(&s, &SwitchesOther::Changed);  // b going off asks nothing more
    a.setIsOn(true);
    EXPECT_TRUE(a.isOn());
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(journal.joined(), "a:on b:off");
}

TEST_F(EngineToggleTest, AClickFlipsTheToggle) {
    GameObject& canvas = scene().create("canvas");
    canvas.add<ui::Canvas>();
    GameObject& box = ui::rectObject(scene(), "t", &canvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
    box.add<ui::Image>();
    auto& t = box.add<ui::Toggle>();
    t.onValueChanged.bindValue(&box.add<ValueLog>(&journal), &ValueLog::Changed);
    for (int i = 0; i < 2; ++i) {
        down({0, 0});
        step();
        up();
        step();
    }
    EXPECT_EQ(journal.joined(), "t:on t:off");
    t.interactable = false;
    down({0, 0});
    step();
    up();
    step();
    EXPECT_EQ(journal.joined(), "t:on t:off") << "a toggle that cannot be used";
}

// A row of toggles that keeps at most one on: every toggle's value-changed runs the same walk,
// which switches off the one that was on last. Switching it off raises value-changed again, so
// the walk runs nested inside itself.
class OneOfRow : public ComponentOf<OneOfRow> {
public:
    std::vector<ui::Toggle*> toggles;
    ui::Toggle* last = nullptr;
    int chosen = -1;
    void Select(bool) {
        for (int i = 0; i < int(toggles.size()); ++i) {
            if (!toggles[i]->isOn()) continue;
            chosen = i;
            if (last) last->setIsOn(false);
            last = toggles[i];
        }
    }
};

struct RowCase {
    const char* what;
    int onBefore;    // the toggle on when the row is made
    bool lastKnown;  // the row already knows it as the last one switched on
    int switchedOn;
    int endsOn;  // the only toggle on afterwards
    friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }
};

class EngineRowTest : public EngineToggleTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(EngineRowTest, NestedValueChangesLeaveOneToggleOn) {
    const RowCase& tc = GetParam();
    GameObject& rowObject = scene().create("row");
    auto& row = rowObject.add<OneOfRow>();
    for (int i = 0; i < 4; ++i) {
        ui::Toggle& t = toggle("t" + std::to_string(i), i == tc.onBefore, &rowObject);
        t.onValueChanged.bindValue(&row, &OneOfRow::Select);
        row.toggles.push_back(&t);
    }
    if (tc.lastKnown) {
        row.last = row.toggles[tc.onBefore];
        row.chosen = tc.onBefore;
    }
    row.toggles[tc.switchedOn]->setIsOn(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row.toggles[i]->isOn(), i == tc.endsOn) << tc.what << ", toggle " << i;
    EXPECT_EQ(row.chosen, tc.endsOn) << tc.what;
    EXPECT_EQ(row.last, row.toggles[tc.endsOn]) << tc.what;
    // Each toggle that changed heard it once.
    for (const std::string name : {"t0", "t1", "t2", "t3"}) {
        EXPECT_LE(journal.count(name + ":on"), 1) << journal.joined();
        EXPECT_LE(journal.count(name + ":off"), 1) << journal.joined();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EngineRowTest,
                         ::testing::Values(RowCase{"a later toggle switched on", 1, true, 3, 3},
                                           RowCase{"an earlier toggle switched on", 2, true, 0, 0},
                                           RowCase{"a fresh row: a later toggle switched on", 1, false, 3, 3},
                                           RowCase{"a fresh row: an earlier toggle is undone by the walk", 2,
                                                   false, 0, 2}));

}  // namespace
}  // namespace tf::test
