// What the game reads back after it writes, in a live store and after reopening the file.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "support/prefs_test_support.h"

namespace tf {
namespace {

// The state one key must be in once a case has written. With both optionals empty only hasKey is
// checked, so a case can avoid a getter of the wrong type.
struct Expectation {
    std::string key;
    bool present;
    std::optional<int> number;        // checked with getInt when set
    std::optional<std::string> text;  // checked with getString when set
};

// One scenario for both the file-backed and the in-memory test, so write must work on either kind
// of store. It starts from an empty store each time.
struct ValueCase {
    const char* name;
    std::function<void(Prefs&)> write;
    std::vector<Expectation> expected;
};

// The table is built on the first call and lives until the program ends, so both tests can share
// the returned reference. The lambdas capture nothing and act only on the store passed in, which
// lets each case run several times.
const std::vector<ValueCase>& valueCases() {
    using namespace std::string_literals;
    static const std::vector<ValueCase> cases = {
        {"absent int reads 0", [](Prefs&) {}, {{"EnYuksekSkor", false, 0, {}}}},
        {"absent string reads empty", [](Prefs&) {}, {{"DisplayName", false, {}, ""}}},
        {"stored 0 is present", [](Prefs& p) { p.setInt("T1", 0); }, {{"T1", true, 0, {}}}},
        {"negative balance",
         [](Prefs& p) { p.setInt("EnYuksekSkor", -1000); },
         {{"EnYuksekSkor", true, -1000, {}}}},
        {"int32 extremes",
         [](Prefs& p) {
             // Both ends of the int range, so a store that narrows the value or loses its sign
             // fails here.
             p.setInt("diaSkor", INT_MIN);
             p.setInt("BestSkor", INT_MAX);
         },
         {{"diaSkor", true, INT_MIN, {}}, {"BestSkor", true, INT_MAX, {}}}},
        {"key families do not collide",
         [](Prefs& p) {
             // listemiz11 is a prefix of listemiz110. The unwritten neighbours listemiz1 and
             // listemiz1100 must stay absent, so a lookup by prefix would fail.
             p.setInt("listemiz110", 12);
             p.setInt("listemiz1Count", 11);
             p.setInt("listemiz11", 3);
         },
         {{"listemiz110", true, 12, {}},
          {"listemiz1Count", true, 11, {}},
          {"listemiz11", true, 3, {}},
          {"listemiz1", false, 0, {}},
          {"listemiz1100", false, 0, {}}}},
        {"empty string is present",
         [](Prefs& p) { p.setString("DisplayName", ""); },
         {{"DisplayName", true, {}, ""}}},
        {"strings keep every byte",
         [](Prefs& p) {
             // The s suffix takes the length from the literal, so the zero byte and the text after
             // it are part of the string. A plain literal would stop at "Gül".
             p.setString("DisplayName", "Gül\0Şahin"s);
             // The quote would end the key early if it were pasted into a statement's text. The
             // whole string must come back as an ordinary key.
             p.setString("med'; DELETE FROM prefs; --", "Acik");
         },
         {{"DisplayName", true, {}, "Gül\0Şahin"s}, {"med'; DELETE FROM prefs; --", true, {}, "Acik"}}},
        {"a later write replaces the value",
         [](Prefs& p) {
             p.setString("med3", "Kapali");
             p.setString("med3", "Acik");
             // 5 followed by 0 must leave a present 0: writing zero replaces the value and does
             // not delete the key.
             p.setInt("Skor", 5);
             p.setInt("Skor", 0);
         },
         {{"med3", true, {}, "Acik"}, {"Skor", true, 0, {}}}},
        {"a write of the other type replaces the type",
         [](Prefs& p) {
             // Only the number is expected afterwards, since reading this key as a string would
             // now be a wrong-type read.
             p.setString("LastMusic", "abc");
             p.setInt("LastMusic", 4);
         },
         {{"LastMusic", true, 4, {}}}},
        {"deleted key is absent",
         [](Prefs& p) {
             p.setInt("T5", 1);
             // A second key that must survive, to show that deleteKey removes just the key it is
             // given.
             p.setString("menu1Ens0", "Yes");
             p.deleteKey("T5");
         },
         {{"T5", false, 0, {}}, {"menu1Ens0", true, {}, "Yes"}}},
        {"delete all clears every key",
         [](Prefs& p) {
             p.setInt("EnYuksekSkor", 50);
             p.setString("med0", "Acik");
             p.deleteAll();
             // Written after the wipe, so the case also shows that the store still accepts values.
             p.setInt("Skor", 2);
         },
         {{"EnYuksekSkor", false, 0, {}}, {"med0", false, {}, ""}, {"Skor", true, 2, {}}}},
    };
    return cases;
}

void expectValues(const Prefs& prefs, const std::vector<Expectation>& expected) {
    for (const Expectation& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(prefs.hasKey(e.key), e.present);
        if (e.number) {
            EXPECT_EQ(prefs.getInt(e.key), *e.number);
        }
        if (e.text) {
            EXPECT_EQ(prefs.getString(e.key), *e.text);
        }
    }
}

TEST(PrefsValues, ReadBackLiveAndAfterReopen) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no key left by an earlier one can satisfy or break an
        // "absent" expectation.
        test::PrefsTempDir dir;
        const auto file = dir / "prefs.sqlite";
        {
            // The inner block ends this store's life before the file is opened again, so the
            // second check reads what reached the file and not what a live object still holds.
            auto prefs = Prefs::open(file);
            // Stops the whole test, since without a real file the reopened check would mean
            // nothing.
            ASSERT_TRUE(prefs->persistent());
            c.write(*prefs);
            expectValues(*prefs, c.expected);
        }
        auto reopened = Prefs::open(file);
        expectValues(*reopened, c.expected);
    }
}

TEST(PrefsValues, InMemoryStoreBehavesTheSame) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        auto prefs = Prefs::inMemory();
        EXPECT_FALSE(prefs->persistent());
        // Lacking a file is normal for this kind of store, so it must not be reported as a
        // problem.
        EXPECT_TRUE(prefs->problem().empty());
        c.write(*prefs);
        expectValues(*prefs, c.expected);
    }
}

TEST(PrefsValues, CreatesMissingFolders) {
    test::PrefsTempDir dir;
    const auto file = dir / "a/b/c/prefs.sqlite";
    // The temporary store is destroyed at the end of this statement, so the next lines look at the
    // file after it has closed.
    Prefs::open(file)->setInt("oyun1menu", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(Prefs::open(file)->getInt("oyun1menu"), 1);
}

class PrefsWrongType : public ::testing::Test {
protected:
    std::unique_ptr<Prefs> prefs = Prefs::inMemory();
    Log::Capture log;
};

TEST_F(PrefsWrongType, StringReadAsIntIsZeroAndLoggedOnce) {
    prefs->setString("EnYuksekSkor", "abc");
    EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 0);
    EXPECT_EQ(prefs->getInt("EnYuksekSkor"), 0);
    // The first count finds the key in the message; the second counts errors of any text. Both
    // being 1 means the sole error is about this key.
    EXPECT_EQ(log.count(LogLevel::Error, "\"EnYuksekSkor\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    // The failed read must leave the stored string as it was.
    EXPECT_TRUE(prefs->hasKey("EnYuksekSkor"));
    EXPECT_EQ(prefs->getString("EnYuksekSkor"), "abc");
}

TEST_F(PrefsWrongType, IntReadAsStringIsEmptyAndLoggedOncePerKey) {
    prefs->setInt("Skor", 5);
    prefs->setInt("diaSkor", 6);
    // The two keys alternate, so remembering only the last key reported would log again on every
    // round.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prefs->getString("Skor"), "");
        EXPECT_EQ(prefs->getString("diaSkor"), "");
    }
    // The quotes are part of the search: without them "Skor" would also match the message about
    // diaSkor.
    EXPECT_EQ(log.count(LogLevel::Error, "\"Skor\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "\"diaSkor\""), 1);
    EXPECT_EQ(prefs->getInt("Skor"), 5);
}

TEST_F(PrefsWrongType, RightTypeAndAbsentKeysAreNotLogged) {
    prefs->setInt("Skor", 5);
    prefs->setString("med0", "Acik");
    prefs->getInt("Skor");
    prefs->getString("med0");
    prefs->getInt("absent");
    prefs->getString("absent");
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace tf
