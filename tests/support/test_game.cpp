/*
 * Assembles an application with fake services and drives it by hand, one frame at a time. The
 * constructor puts the fakes in place before it registers scenes and connects layers. Time moves
 * only through `Step`, on which `RunFor`, `RunUntil` and `LoadScene` rely; a tap is sent straight
 * to the stage.
 */
#include "support/test_game.h"

#include <QFile>
#include <QtTest/qtestmouse.h>

#include "app/startup.h"
#include "engine/ui/label.h"

namespace kestrun {

TestGame::TestGame() : app(folder.filePath("settings.json")) {
    // A fixed seed makes runs repeatable.
    app.random = Random(1);
    app.Provide<Microphone>(microphone);
    app.Provide<VoiceAudio>(voiceAudio);
    app.Provide<HttpClient>(http);
    app.Provide<RealtimeNetwork>(realtime);
    app.Provide<WebSocketNetwork>(webSockets);
    ads = std::make_shared<FakeAdNetwork>();
    consent = std::make_shared<FakeConsent>();
    app.Provide<AdNetwork>(ads);
    app.Provide<ConsentService>(consent);
    store = std::make_shared<FakeAppStore>();
    app.Provide<AppStore>(store);
    RegisterScenes(app);
    ConnectLayers(app);
}

void TestGame::Step(int frames) {
    while (frames-- > 0) {
        // The devices deliver one frame's worth of sound first, so that the application's step can
        // already work with it.
        microphone->Deliver(FrameSeconds);
        voiceAudio->Deliver(FrameSeconds);
        app.Step(FrameSeconds);
    }
}

void TestGame::RunFor(double seconds) {
    // Rounds to whole frames: 0.5 s is 30 steps.
    Step(qRound(seconds / FrameSeconds));
}

std::optional<double> TestGame::RunUntil(const std::function<bool()>& condition, double limit) {
    // The condition is tested before the first step, so one that already holds gives 0 and moves
    // no time.
    for (const double start = app.time.real; app.time.real - start <= limit; Step()) {
        if (condition()) return app.time.real - start;
    }
    return std::nullopt;
}

void TestGame::LoadScene(const QString& qml, const QString& name) {
    // A new file each time, since QML caches by address.
    QFile file(folder.filePath(QString("Scene%1.qml").arg(app.time.frame)));
    file.open(QIODevice::WriteOnly);
    file.write("import QtQuick; import Kestrun.Engine; import Kestrun.Core; import Kestrun.Battle\n");
    file.write("import Kestrun.Economy; import Kestrun.Community; import Kestrun.Matchmaking\n");
    // The given QML lands inside the root object, beside the input object, and the last brace
    // closes the root.
    file.write("GameObject { GameObject { name: 'Input'; EventSystem {} InputModule {} }\n" + qml.toUtf8() +
               "}");
    // Closing flushes the text to disk before the scene is loaded from it.
    file.close();

    app.scenes.Register(name, QUrl::fromLocalFile(file.fileName()));
    app.scenes.Load(name);
    Step();
}

QPoint TestGame::ScreenPoint(const QString& name) {
    const GameObject& object = Named(name);
    // `Named` throws for an unknown object, so a tap on one fails loudly rather than clicking
    // elsewhere.
    return object.mapToScene(object.boundingRect().center()).toPoint();
}

QStringList TestGame::ShownToasts() const {
    QStringList texts;
    for (const Label* label : app.scenes.FindAll<Label>()) {
        // A label counts only when its direct parent is named "Toast" and is active along with its
        // ancestors.
        const GameObject* toast = label->Parent();
        if (toast && toast->Name() == "Toast" && toast->IsActiveInHierarchy()) texts << label->Text();
    }
    return texts;
}

void TestGame::Tap(const QString& name) {
    QTest::mouseClick(&app.stage, Qt::LeftButton, {}, ScreenPoint(name));
}

}  // namespace kestrun
