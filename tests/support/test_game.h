#pragma once

#include <QTemporaryDir>

#include "engine/application.h"
#include "support/fake_ads.h"
#include "support/fake_app_store.h"
#include "support/fake_http.h"
#include "support/fake_microphone.h"
#include "support/fake_realtime.h"
#include "support/fake_voice_audio.h"
#include "support/fake_web_socket_network.h"

namespace kestrun {

/// A fresh, seeded application on a manual clock, with its own data folder and fake devices. Its
/// server is the real one's logic, without sockets or threads.
class TestGame {
public:
    static constexpr double FrameSeconds = 1.0 / 60;

    TestGame();

    void Step(int frames = 1);
    void RunFor(double seconds);
    /// Steps until `condition` holds and gives the seconds that took, or nothing after `limit` of them.
    std::optional<double> RunUntil(const std::function<bool()>& condition, double limit = 120);

    /// Loads, within one frame, a scene whose root object holds `qml` and an event system.
    void LoadScene(const QString& qml, const QString& name = "Test");

    /// The object of that name, or its behaviour `T`. Throws when there is none.
    template <class T = GameObject>
    T& Named(const QString& name) {
        GameObject* object = app.scenes.FindByName(name);
        T* found = object ? object->Get<T>() : nullptr;
        if (!found) throw std::runtime_error("Not in the scene: " + name.toStdString());
        return *found;
    }

    /// A real click through the window, on the middle of the object.
    void Tap(const QString& name);
    QPoint ScreenPoint(const QString& name);
    /// The texts of the toasts on screen.
    QStringList ShownToasts() const;

    QTemporaryDir folder;
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    std::shared_ptr<FakeVoiceAudio> voiceAudio = std::make_shared<FakeVoiceAudio>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>();
    std::shared_ptr<FakeRealtime> realtime = std::make_shared<FakeRealtime>(&http->roomRecords);
    std::shared_ptr<FakeWebSocketNetwork> webSockets = std::make_shared<FakeWebSocketNetwork>();
    Application app;
    // Made with the application, since they answer between its frames.
    std::shared_ptr<FakeAdNetwork> ads;
    std::shared_ptr<FakeConsent> consent;
    std::shared_ptr<FakeAppStore> store;
};

}  // namespace kestrun
