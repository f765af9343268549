/*
 * Checks the order of behaviour callbacks by comparing one shared log with an expected line of
 * text. Probe adds an entry for each callback, Step runs a frame, and Calls hands over the log and
 * empties it, so each comparison covers only what happened since the last. The log and the hook
 * are static and outlive a test, so the fixture has to reset them.
 */
#include "engine/callback.h"
#include "engine/ui/button.h"
#include "game_test.h"

namespace kestrun {
namespace {

/// Writes down each callback as "object.callback", and can run something inside one.
class Probe : public Behaviour {
public:
    static inline QStringList calls;
    static inline std::function<void(const QString&)> hook;

    static void Note(const QString& call) {
        calls << call;
        if (hook) hook(call);
    }

    // Notes before its first wait, so one entry appears already inside StartRoutine.
    static Routine NoteEachFrame() {
        for (;; co_await NextFrame()) Note("routine");
    }

protected:
    void Awake() override { NoteOwn("Awake"); }
    void OnEnable() override {
        NoteOwn("Enable");
        // Registered at each enable; a listener that outlived a disable would make one tap log
        // Clicked twice.
        ListenWhileEnabled(Object().Get<Button>(), &Button::Clicked, [this] { NoteOwn("Clicked"); });
    }
    void Start() override { NoteOwn("Start"); }
    void Update() override { NoteOwn("Update"); }
    void OnDisable() override { NoteOwn("Disable"); }
    void OnDestroy() override { NoteOwn("Destroy"); }

private:
    void NoteOwn(const char* callback) const { Note(Object().Name() + "." + callback); }
};

class Lifecycle : public GameTest {
protected:
    Lifecycle() {
        Probe::calls.clear();
        LoadScene(
            "GameObject { name: 'a'; Item { GameObject { name: 'b' } } }"
            "Button { name: 'c'; active: false }");
    }
    // A hook may capture a test's locals by reference, so it must go before the base class is torn
    // down.
    ~Lifecycle() override { Probe::hook = nullptr; }

    static QString Calls() { return std::exchange(Probe::calls, {}).join(' '); }
};

TEST_F(Lifecycle, RunsCallbacksInOrder) {
    Named("a").Add<Probe>().StartRoutine(Probe::NoteEachFrame());
    Named("b").Add<Probe>();
    Named("c").Add<Probe>();
    EXPECT_EQ(Calls(), "a.Awake a.Enable routine b.Awake b.Enable");
    Step();
    EXPECT_EQ(Calls(), "a.Start b.Start a.Update b.Update routine");

    // Switching off a ends its routine for good: no entry returns when a does, and Start is not
    // repeated either.
    Named("a").SetActive(false);
    Named("c").SetActive(true);
    Step();
    EXPECT_EQ(Calls(), "a.Disable b.Disable c.Awake c.Enable c.Start c.Update");

    Named("a").SetActive(true);
    Step();
    EXPECT_EQ(Calls(), "a.Enable b.Enable a.Update b.Update c.Update");
}

TEST_F(Lifecycle, ADestroyedObjectIsSilentAtOnceAndGoneAfterTheFrame) {
    Named("a").Add<Probe>();
    const QPointer<Probe> inner = &Named("b").Add<Probe>();
    const Callback<> callback(inner, [] { Probe::Note("callback"); });
    Step();
    Calls();

    Probe::hook = [&](const QString& call) {
        // The Disable entries made by Destroy come back into this hook and must drop out here.
        if (call != "a.Update") return;
        app.scenes.Destroy(&Named("b"));
        app.scenes.Destroy(&Named("a"));
        // b already misses its Update in this same frame, yet it exists until the frame is over.
        EXPECT_TRUE(inner);
    };
    callback();
    Step();
    callback();
    EXPECT_EQ(Calls(), "callback a.Update b.Disable a.Disable b.Destroy a.Destroy");
    EXPECT_FALSE(inner);
}

TEST_F(Lifecycle, LoadsCoalesceAndSpareKeptObjects) {
    Named("a").Add<Probe>();
    app.scenes.KeepAcrossLoads(Named("b").Add<Probe>().Object());
    Step();
    Calls();
    QObject::connect(&app.scenes, &Scenes::SceneLoaded, Probe::Note);

    app.scenes.Load("Test");
    // Both loads are asked for before the next frame, so only Next is announced; b survives though
    // its parent a goes.
    LoadScene("", "Next");
    EXPECT_EQ(Calls(), "a.Update b.Update a.Disable a.Destroy Next");
    EXPECT_FALSE(app.scenes.FindByName("a"));

    app.scenes.Load("Nowhere");
    Step();
    EXPECT_EQ(TakeWarnings("Unknown scene: Nowhere"), 1);
    EXPECT_EQ(app.scenes.ActiveName(), "Next");
    EXPECT_EQ(Calls(), "b.Update");
}

TEST_F(Lifecycle, ListenersComeAndGoWithTheBehaviour) {
    Named("c").SetActive(true);
    Probe& probe = Named("c").Add<Probe>();
    probe.SetEnabled(false);
    Tap("c");
    probe.SetEnabled(true);
    Tap("c");
    EXPECT_EQ(Calls(), "c.Awake c.Enable c.Disable c.Enable c.Clicked");
}

TEST_F(Lifecycle, AStallOrAPausedGameClockLeavesRealTimeAlone) {
    const GameTime before = app.time;
    // Real time gains 5 + 1 = 6, while game time gains MaxScaledDelta from the first step and
    // nothing from the second, at scale 0.
    app.Step(5);
    app.time.scale = 0;
    app.Step(1);
    EXPECT_NEAR(app.time.real - before.real, 6, 1e-6);
    EXPECT_NEAR(app.time.scaled - before.scaled, GameTime::MaxScaledDelta, 1e-6);
}

}  // namespace
}  // namespace kestrun
