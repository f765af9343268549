/*
 * Shows short messages as toasts, through the current spawner or, for a message that leads
 * elsewhere, through a queue in application state. Each queued message is kept with the spawner
 * that was current when it was given. A starting spawner plays the messages of others and leaves
 * its own for its successor. Each toast is a prefab instance that a routine moves, fades and
 * finally destroys.
 */
#include "core/ui/toast_manager.h"

#include <QPointer>

#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/maths.h"
#include "engine/ui/label.h"

namespace kestrun {
namespace {

/// Messages given on the way out of a scene, each with the spawner of that scene.
struct NextSceneToasts {
    std::vector<std::pair<QPointer<ManagerThongBao>, QString>> messages;
};

}  // namespace

void ToastManager::Show(const QString& message) {
    if (!ManagerThongBao::TryShow(message)) LogWarning("ManagerThongBao is missing in the scene.");
}

void ToastManager::ShowInNextScene(const QString& message) {
    App().State<NextSceneToasts>().messages.emplace_back(ManagerThongBao::Instance(), message);
}

void ManagerThongBao::Start() {
    if (Instance() != this) return;
    // The spawner of the scene that is being left may start in the same frame as the message is given.
    auto& messages = App().State<NextSceneToasts>().messages;
    // The exchange empties the queue first, so a message put back does not alter the list being
    // walked. A destroyed spawner reads as null here, which is not `this`, so its messages are
    // shown.
    for (auto [from, message] : std::exchange(messages, {})) {
        if (from == this) {
            messages.emplace_back(from, message);
        } else {
            SpawnToast(message);
        }
    }
}

bool ManagerThongBao::TryShow(const QString& message) {
    if (!Instance()) return false;
    Instance()->SpawnToast(message);
    return true;
}

void ManagerThongBao::SpawnToast(const QString& message) {
    if (!toastItemPrefab || !toastContainer) {
        LogWarning("ManagerThongBao needs Toast Item Prefab and Toast Container.");
        return;
    }
    GameObject* toast = App().scenes.Instantiate(*toastItemPrefab, *toastContainer);
    if (!toast) return;
    SetText(toast->FindInChildren<Label>(), message);
    StartRoutine(PlayToast(toast));
}

Routine ManagerThongBao::PlayToast(QPointer<GameObject> toast) {
    const QVector2D start = toast->AnchoredPosition();
    toast->setOpacity(1);
    // With a duration of 2 and a distance of 60, the toast after 1 second is offset by 30 at
    // opacity 0.5. The pointer turns null if the toast is destroyed during a wait, which ends the
    // loop.
    for (float elapsed = 0; elapsed < duration && toast;) {
        elapsed += App().time.realDelta;
        const float t = Clamp01(elapsed / duration);
        toast->SetAnchoredPosition(start + QVector2D(0, t * moveUpDistance));
        toast->setOpacity(1 - t);
        co_await NextFrame();
    }
    App().scenes.Destroy(toast);
}

}  // namespace kestrun
