// Scenes by build index: an asynchronous load that reports done a couple of frames later, fresh
// components on every load, class-wide values kept; and copies of templates whose references
// inside the copied subtree move to the copy.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/routine.h"
#include "platform/core/scene_loader.h"
#include "platform/core/services.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

// Build indices of the test scenes, clear of the game's own.
constexpr int kFirstScene = 100;
constexpr int kSecondScene = 101;

// A scene component with a value of its own and a class-wide one.
class Keeper : public ComponentOf<Keeper> {
public:
    // Static because the scene builders below capture nothing and so have no journal to hand over.
    // While it is null, Keepers write nothing.
    static inline Journal* journal = nullptr;
    // Belongs to no instance, so a scene change leaves it alone; the fixture sets it back to 0 for
    // each test.
    static inline int classWide = 0;
    int own = 0;
    void awake() override { say("awake"); }
    void onDestroy() override { say("destroy"); }

private:
    void say(const char* what) {
        if (journal) journal->add(gameObject().name + ":" + what);
    }
};

class EngineSceneTest : public EngineTest {
public:
    // The journal pointer is set before any scene is loaded, since awake() already writes to it.
    // gtest builds a new fixture for each test, so both indices are registered again each time.
    EngineSceneTest() {
        Keeper::journal = &journal;
        Keeper::classWide = 0;
        SceneLoader::registerScene(kFirstScene, "EngineTestFirst",
                                   [](Scene& s) { s.create("first").add<Keeper>(); });
        SceneLoader::registerScene(kSecondScene, "EngineTestSecond",
                                   [](Scene& s) { s.create("second").add<Keeper>(); });
    }
    // The static pointer would outlast the fixture. Once it is cleared, a Keeper destroyed later
    // finds null and stays silent.
    ~EngineSceneTest() override { Keeper::journal = nullptr; }

    // Looks at the roots of the current scene only, not at their children, and gives null if none
    // has a Keeper. The pointer is good only until that scene is replaced, so ask again after a
    // load.
    Keeper* keeper() {
        for (GameObject* r : scene().roots())
            if (auto* k = r->get<Keeper>()) return k;
        return nullptr;
    }
};

TEST_F(EngineSceneTest, ALoadIsDoneACoupleOfFramesAfterItWasAskedFor) {
    engine().loader().loadNow(engine(), kFirstScene);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineTestFirst");
    auto op = SceneManager::loadSceneAsync(kSecondScene);
    EXPECT_FALSE(op->isDone);
    step();
    EXPECT_FALSE(op->isDone) << "not in the next frame";
    EXPECT_EQ(SceneManager::activeSceneIndex(), kFirstScene);
    // The second step completes the load: the done flag and the active scene have both changed by
    // the time it returns. Until then the old scene stays active.
    step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::activeSceneIndex(), kSecondScene);
    EXPECT_EQ(SceneManager::activeSceneName(), "EngineTestSecond");
}

// Asks for a scene from a routine, the way a loading screen does, and counts frames until done.
class SceneOpener : public ComponentOf<SceneOpener> {
public:
    // Stays at -1 unless the routine gets past its waiting loop.
    static inline int framesWaited = -1;
    // Starts as true, so the test also fails if the routine never gets as far as writing it.
    static inline bool doneInItsOwnFrame = true;
    void start() override { startRoutine(open()); }

private:
    Routine open() {
        auto op = SceneManager::loadSceneAsync(kSecondScene);
        // Resumes in the same frame, after drawing, so the next line reads the flag while the
        // frame that asked for the load is still running.
        co_await EndOfFrame();
        doneInItsOwnFrame = op->isDone;
        int frames = 0;
        while (!op->isDone) {
            co_await NextFrame();
            ++frames;
        }
        framesWaited = frames;
    }
};

TEST_F(EngineSceneTest, ALoadAskedForInAFrameIsNotDoneInThatFrame) {
    engine().loader().loadNow(engine(), kFirstScene);
    scene().create("opener").add<SceneOpener>();
    // Still ahead of the routine, because start() runs in the first of the steps below, not when
    // the component is added.
    SceneOpener::framesWaited = -1;
    step(5);
    EXPECT_FALSE(SceneOpener::doneInItsOwnFrame);
    EXPECT_EQ(SceneManager::activeSceneIndex(), kSecondScene);
    // The routine belongs to the old scene, which is gone once the load is done.
    EXPECT_EQ(SceneOpener::framesWaited, -1);
}

TEST_F(EngineSceneTest, EveryLoadMakesTheComponentsAfreshAndKeepsClassWideValues) {
    engine().loader().loadNow(engine(), kFirstScene);
    Keeper* before = keeper();
    ASSERT_NE(before, nullptr);
    // Both values are changed from 0, so the reload can tell them apart: own must be back at 0,
    // classWide must still be 42.
    before->own = 7;
    Keeper::classWide = 42;
    // Drops the "first:awake" of the initial load, leaving only what the reload writes.
    journal.clear();

    // Asks for the scene that is already active; it is torn down and built again all the same.
    // From then on `before` must not be used.
    auto op = SceneManager::loadSceneAsync(kFirstScene);
    step(3);
    ASSERT_TRUE(op->isDone);
    Keeper* after = keeper();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->own, 0);
    EXPECT_EQ(Keeper::classWide, 42);
    EXPECT_EQ(journal.joined(), "first:destroy first:awake") << "the old scene goes before the new one wakes";
}

// Keeps references into its own subtree, one to an object outside it, and counts clicks.
class Holder : public ComponentOf<Holder> {
public:
    SpriteRenderer* icon = nullptr;
    GameObject* label = nullptr;
    Transform* labelTransform = nullptr;
    GameObject* outside = nullptr;
    int clicks = 0;
    int added = 0;
    void Clicked() { ++clicks; }
    void Add(int n) { added += n; }
    // Rewrites the copy's pointers: one to a copied part becomes that part's counterpart, while
    // one to anything else, such as `outside`, is left as it is. A new reference field needs its
    // own line here, or the copy would go on pointing into the template.
    void remap(const CloneMap& m) override {
        m(icon);
        m(label);
        m(labelTransform);
        m(outside);
    }
};

class EngineInstantiateTest : public EngineSceneTest {
public:
    // A template row: holder on the root; an icon, a button and a label that is off, as children.
    GameObject& makeTemplate() {
        GameObject& row = scene().createTemplate("row");
        row.tag = "Row";
        row.transform.localPosition = {1, 2};
        row.transform.localScale = {2, 2};
        // The order of creation sets the child indices the tests rely on: icon 0, button 1, label
        // 2.
        GameObject& icon = scene().create("icon", &row);
        GameObject& button = scene().create("button", &row);
        GameObject& label = scene().create("label", &row);
        label.setActive(false);
        auto& holder = row.add<Holder>();
        holder.icon = &icon.add<SpriteRenderer>();
        holder.label = &label;
        holder.labelTransform = &label.transform;
        // Created without a parent, so it is not part of the row and is not copied with it.
        holder.outside = &scene().create("outside");
        auto& b = button.add<ui::Button>();
        // Two bindings that name a component and its method, which copies carry over, and one
        // plain listener, which they do not. One click on a copy thus gives clicks 1 and added 5,
        // and leaves transientClicks at 0.
        b.onClick.bind(&holder, &Holder::Clicked);
        b.onClick.bind(&holder, &Holder::Add, 5);
        b.onClick.addListener([this] { ++transientClicks; });
        // The only Keeper in the row, so each copy that wakes writes exactly one "button:awake".
        button.add<Keeper>();
        return row;
    }
    int transientClicks = 0;
};

TEST_F(EngineInstantiateTest, ACopyHasTheTemplatesChildrenAndComponentsAndIsInPlay) {
    GameObject& list = scene().create("list");
    GameObject& tpl = makeTemplate();
    step();
    EXPECT_EQ(journal.joined(), "") << "a template is kept out of play";
    GameObject& copy = scene().instantiate(tpl, &list);
    EXPECT_EQ(copy.parent(), &list);
    EXPECT_EQ(copy.name, "row");
    EXPECT_EQ(copy.tag, "Row");
    EXPECT_EQ(copy.transform.localPosition, (Vec2{1, 2}));
    EXPECT_EQ(copy.transform.localScale, (Vec2{2, 2}));
    ASSERT_EQ(copy.childCount(), 3);
    EXPECT_EQ(copy.child(0)->name, "icon");
    EXPECT_EQ(copy.child(1)->name, "button");
    EXPECT_EQ(copy.child(2)->name, "label");
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_FALSE(copy.child(2)->activeSelf()) << "own active flags are copied";
    EXPECT_NE(copy.child(0)->get<SpriteRenderer>(), nullptr);
    EXPECT_NE(copy.child(1)->get<ui::Button>(), nullptr);
    // No frame has run since instantiate(), so the copy woke inside that call.
    EXPECT_EQ(journal.joined(), "button:awake") << "the copy's components wake, the template's do not";
}

TEST_F(EngineInstantiateTest, ReferencesInsideTheSubtreePointToTheCopysOwnParts) {
    GameObject& tpl = makeTemplate();
    Holder* original = tpl.get<Holder>();
    GameObject& copy = scene().instantiate(tpl);
    Holder* h = copy.get<Holder>();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, original);
    EXPECT_EQ(h->icon, copy.child(0)->get<SpriteRenderer>());
    EXPECT_EQ(h->label, copy.child(2));
    EXPECT_EQ(h->labelTransform, &copy.child(2)->transform);
    EXPECT_EQ(h->outside, original->outside) << "a reference out of the subtree stays";
    EXPECT_EQ(original->icon, tpl.child(0)->get<SpriteRenderer>()) << "the template keeps its own";
}

TEST_F(EngineInstantiateTest, AButtonBindingMovesToTheCopysComponent) {
    GameObject& tpl = makeTemplate();
    GameObject& first = scene().instantiate(tpl);
    // A second copy shows that a click on the first reaches neither its sibling nor the template.
    GameObject& second = scene().instantiate(tpl);
    first.child(1)->get<ui::Button>()->onClick.invoke();
    EXPECT_EQ(first.get<Holder>()->clicks, 1);
    EXPECT_EQ(first.get<Holder>()->added, 5) << "with the argument of the binding";
    EXPECT_EQ(second.get<Holder>()->clicks, 0);
    EXPECT_EQ(tpl.get<Holder>()->clicks, 0);
    EXPECT_EQ(transientClicks, 0) << "a listener added at run time is not copied";
    // Comes last because it also runs the template's own bindings, which would spoil the check for
    // 0 clicks above.
    tpl.child(1)->get<ui::Button>()->onClick.invoke();
    EXPECT_EQ(transientClicks, 1);
}

TEST_F(EngineInstantiateTest, ACopyOfACopyRefersToItsOwnParts) {
    GameObject& tpl = makeTemplate();
    GameObject& first = scene().instantiate(tpl);
    // The source is now a copy, so its references have already been moved once and must move
    // again, from `first` to `second`.
    GameObject& second = scene().instantiate(first);
    EXPECT_EQ(second.get<Holder>()->icon, second.child(0)->get<SpriteRenderer>());
    second.child(1)->get<ui::Button>()->onClick.invoke();
    EXPECT_EQ(second.get<Holder>()->clicks, 1);
    EXPECT_EQ(first.get<Holder>()->clicks, 0);
}

// Resources are templates made in the running scene; they go with it.
TEST_F(EngineSceneTest, ATemplateMadeInTheRunningSceneGoesAwayWithIt) {
    Resources::registerTemplate("EngineTestResource", [](GameObject& root) {
        root.add<Keeper>();
        root.add<ui::Button>();
    });
    engine().loader().loadNow(engine(), kFirstScene);
    GameObject* tpl = Resources::load("EngineTestResource");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Resources::load("EngineTestResource"), tpl) << "built once per scene";
    scene().instantiate(*tpl);
    step();
    // Destroys the first scene and the template made in it, so `tpl` dangles from here on.
    engine().loader().loadNow(engine(), kSecondScene);
    step(3);
    GameObject* again = Resources::load("EngineTestResource");
    ASSERT_NE(again, nullptr);
    // Compares scenes rather than pointers, since a new template could happen to get the old one's
    // address.
    EXPECT_EQ(&again->scene(), &scene());
    // Runs frames with the rebuilt template in place; no expectation follows, so only a failure
    // inside a frame would show.
    step(3);
}

}  // namespace
}  // namespace tf::test
