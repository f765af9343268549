#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/game_time.h"
#include "engine/localization.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/settings_store.h"
#include "engine/ui/stage.h"

namespace kestrun {

/// One run of the game. It owns everything that would otherwise be global, so a test builds a fresh one
/// and steps it by hand. There is one at a time, reached through `App()`, on the main thread only.
class Application : public QObject {
    Q_OBJECT

public:
    explicit Application(const QString& settingsPath);
    ~Application() override;

    /// One frame: first-frame callbacks, updates, routines, then deletions and a requested scene load.
    void Step(double seconds);

    /// Loads the first scene, without waiting for the end of a frame.
    void LoadFirstScene(const QString& name);

    void SetFocused(bool value);
    void SetPaused(bool value);
    bool IsPaused() const { return paused; }
    void NotifyQuit();
    /// Where the run keeps what it can make again, beside the player's settings; empty for none.
    const QString& CacheFolder() const { return cacheFolder; }

    /// The run's one `T`, made on first use: the home of a static class's fields.
    template <class T>
    T& State() {
        auto& state = shared[typeid(T)];
        if (!state) state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }

    /// The same, for a holder that must not outlive it, whatever the order of the run's end.
    template <class T>
    std::shared_ptr<T> SharedState() {
        State<T>();
        return std::static_pointer_cast<T>(shared.at(typeid(T)));
    }

    /// Platform services stand behind interfaces; `main` provides the real ones and tests their fakes.
    template <class Interface>
    void Provide(std::shared_ptr<Interface> service) {
        shared[typeid(Interface)] = std::move(service);
    }
    template <class Interface>
    Interface& Service() {
        return *static_cast<Interface*>(shared.at(typeid(Interface)).get());
    }
    /// For a holder that must not outlive the service, whatever the order of the run's end.
    template <class Interface>
    std::shared_ptr<Interface> SharedService() {
        return std::static_pointer_cast<Interface>(shared.at(typeid(Interface)));
    }

    GameTime time;
    Random random;
    SettingsStore settings;
    Localization localization;
    RoutineRunner routines;
    Stage stage;
    Scenes scenes;

    int targetFrameRate = 30;
    int vSyncCount = 1;

signals:
    /// Before each frame, and now and then during a pause: the moment for the network's news.
    void BetweenFrames();

private:
    template <class Notice>
    void Notify(Notice notice);

    std::unordered_map<std::type_index, std::shared_ptr<void>> shared;
    bool focused = true;
    bool paused = false;
    QString cacheFolder;
};

Application& App();

}  // namespace kestrun
