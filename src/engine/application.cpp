/*
 * Runs the game frame by frame and passes focus, pause and quit notices to the running behaviours.
 * The constructor registers the one instance that App() returns, so it must exist before anything
 * calls App().
 */
#include "engine/application.h"

#include <QFileInfo>

namespace kestrun {
namespace {

constexpr QSize FirstWindowSize(540, 960);

Application* currentApplication = nullptr;

}  // namespace

Application& App() {
    Q_ASSERT(currentApplication);
    return *currentApplication;
}

Application::Application(const QString& settingsPath)
    : settings(settingsPath),
      stage(FirstWindowSize),
      scenes(stage.Canvas()),
      cacheFolder(settingsPath.isEmpty() ? QString() : QFileInfo(settingsPath).absolutePath() + "/cache") {
    Q_ASSERT(!currentApplication);
    currentApplication = this;
}

Application::~Application() {
    // Scene objects go first, while App() and the shared services can still be reached from their
    // clean-up.
    scenes.DestroyEverything();
    shared.clear();
    currentApplication = nullptr;
}

void Application::Step(double seconds) {
    emit BetweenFrames();
    time.Advance(seconds);
    scenes.RunBehaviours();
    routines.Step();
    scenes.EndFrame();
}

void Application::LoadFirstScene(const QString& name) {
    scenes.Load(name);
    scenes.EndFrame();
}

template <class Notice>
void Application::Notify(Notice notice) {
    // Loops over a copy, because a handler may change the list of awake behaviours.
    for (Behaviour* behaviour : std::vector(scenes.awakeBehaviours)) {
        if (behaviour && behaviour->running) notice(*behaviour);
    }
}

void Application::SetFocused(bool value) {
    // Repeating the current value sends no notice.
    if (std::exchange(focused, value) == value) return;
    Notify([value](Behaviour& behaviour) { behaviour.OnApplicationFocus(value); });
}

void Application::SetPaused(bool value) {
    if (std::exchange(paused, value) == value) return;
    Notify([value](Behaviour& behaviour) { behaviour.OnApplicationPause(value); });
}

void Application::NotifyQuit() {
    Notify([](Behaviour& behaviour) { behaviour.OnApplicationQuit(); });
    // Saved last, so that settings changed by the quit handlers are included.
    settings.Save();
}

}  // namespace kestrun
