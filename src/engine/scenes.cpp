/*
 * Builds objects from QML under the canvas and deletes them at the end of a frame. Two branches
 * hang there: the active scene's root, which a load replaces, and `kept`, which outlives loads.
 * Destroying switches an object off and queues it; `EndFrame` empties that queue before it carries
 * out the last requested load, so the old scene is gone when the new one is built.
 */
#include "engine/scenes.h"

#include <QFontMetricsF>
#include <QQmlContext>
#include <QSet>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {
namespace {

// The object parent owns and deletes it; the item parent places it in the drawn tree.
void Attach(GameObject& object, QQuickItem& parent) {
    object.setParent(&parent);
    object.setParentItem(&parent);
}

/// Qt unloads a font a few seconds after the last text that uses it is gone, and loading it again
/// costs a scene's first drawing more than anything else. A loaded copy of each keeps it.
class FontsInUse {
public:
    void KeepThoseOf(const QQuickItem& root) {
        for (const QQuickItem* item : root.findChildren<QQuickItem*>()) {
            if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput")) continue;
            const auto font = item->property("font").value<QFont>();
            if (fonts.contains(font)) continue;
            // A font is loaded only when needed, so measuring it here makes the stored copy hold a
            // loaded one.
            QFontMetricsF(font).height();
            fonts.insert(font);
        }
    }

private:
    QSet<QFont> fonts;
};

}  // namespace

Scenes::Scenes(GameObject& canvas) : canvas(canvas), kept(new GameObject) {
    qml.addImportPath("qrc:/qml");
    Attach(*kept, canvas);
    kept->setSize(canvas.size());
    // Scene roots are attached later and would otherwise be drawn over it at equal z.
    kept->setZ(1);
    canvas.activeInHierarchy = kept->activeInHierarchy = true;
}

void Scenes::Register(const QString& name, const QUrl& source) {
    sources.insert(name, source);
}

bool Scenes::IsInActiveScene(const GameObject& object) const {
    return activeRoot && (&object == activeRoot || activeRoot->isAncestorOf(&object));
}

GameObject& Scenes::Create(const QString& name) {
    auto* object = new GameObject;
    object->SetName(name);
    // With no active root, as before the first load, the object goes under `kept` and so survives
    // the next load.
    Attach(*object, activeRoot ? *activeRoot : *kept);
    object->RefreshHierarchy();
    return *object;
}

GameObject* Scenes::Build(QQmlComponent& component, QQuickItem& parent) {
    QQmlContext* context = component.creationContext();
    // A template written inside a scene brings its own context, through which its bindings find
    // that scene's ids. One made from a file has none and takes the root context.
    QObject* root =
        component.isReady() ? component.beginCreate(context ? context : qml.rootContext()) : nullptr;
    auto* object = qobject_cast<GameObject*>(root);
    // Attached before its bindings run, so that they may refer to the parent.
    if (object) Attach(*object, parent);
    // Also for a root of the wrong type: what `beginCreate` began must be completed before it is
    // deleted below.
    if (root) component.completeCreate();
    if (!object) {
        LogWarning("[Scene] No GameObject in " + component.url().toString() + " " + component.errorString());
        delete root;
    }
    return object;
}

GameObject* Scenes::Instantiate(QQmlComponent& prefab, QQuickItem& parent) {
    GameObject* copy = Build(prefab, parent);
    if (!copy) return nullptr;
    copy->SetActive(true);
    copy->RefreshHierarchy();
    return copy;
}

GameObject* Scenes::ShowOverlay(const QUrl& source) {
    QQmlComponent overlay(&qml, source);
    return Instantiate(overlay, *kept);
}

void Scenes::KeepAcrossLoads(GameObject& object) {
    Attach(object, *kept);
    object.RefreshHierarchy();
}

GameObject* Scenes::FindByName(const QString& name) const {
    return IsBlank(name) ? nullptr : canvas.FindDescendant(name);
}

void Scenes::Destroy(GameObject* object) {
    if (!object || object->destroyed) return;
    destroyed.emplace_back(object);
    object->SetActive(false);
    object->destroyed = true;
}

void Scenes::Destroy(Behaviour* behaviour) {
    if (!behaviour || std::exchange(behaviour->destroyed, true)) return;
    destroyed.emplace_back(behaviour);
    behaviour->Refresh();
}

void Scenes::RunBehaviours() {
    std::erase(awakeBehaviours, nullptr);
    // By index, since callbacks wake more behaviours.
    for (std::size_t i = 0; i < awakeBehaviours.size(); ++i) {
        Behaviour* behaviour = awakeBehaviours[i];
        if (behaviour->running && !std::exchange(behaviour->started, true)) behaviour->Start();
    }
    // The count is fixed here, so a behaviour that wakes during an `Update` waits for the next
    // frame. `started` likewise holds back one that was only now switched on and has not had its
    // `Start`.
    for (std::size_t i = 0, count = awakeBehaviours.size(); i < count; ++i) {
        Behaviour* behaviour = awakeBehaviours[i];
        if (behaviour->running && behaviour->started) behaviour->Update();
    }
}

void Scenes::EndFrame() {
    DeleteDestroyed();
    if (!requestedScene) return;

    // Cleared before loading, so that a `Load` called from a `SceneLoaded` handler stands as a new
    // request for the next frame's end.
    const QString name = *std::exchange(requestedScene, std::nullopt);
    if (!sources.contains(name)) {
        LogWarning("[Scene] Unknown scene: " + name);
        return;
    }
    if (activeRoot) App().State<FontsInUse>().KeepThoseOf(*activeRoot);
    Destroy(activeRoot);
    DeleteDestroyed();

    QQmlComponent scene(&qml, sources[name]);
    activeName = name;
    activeAskedAt = loadAskedAt;
    activeRoot = Build(scene, canvas);
    if (!activeRoot) return;
    activeRoot->setSize(canvas.size());
    activeRoot->RefreshHierarchy();
    emit SceneLoaded(name);
}

void Scenes::DeleteDestroyed() {
    // An `OnDestroy` may destroy more objects. They land in the emptied queue and are taken in
    // another round, until a round adds none.
    while (!destroyed.empty()) {
        for (const QPointer<QObject>& victim : std::exchange(destroyed, {})) {
            if (!victim) continue;  // It went with its parent.
            // Gathered for the whole subtree first, so that each awake behaviour hears `OnDestroy`
            // before its victim's tree is deleted.
            QList<Behaviour*> behaviours = victim->findChildren<Behaviour*>();
            if (auto* single = qobject_cast<Behaviour*>(victim)) behaviours.append(single);
            for (Behaviour* behaviour : behaviours) {
                if (behaviour->awake) behaviour->OnDestroy();
            }
            delete victim;
        }
    }
}

// The scene goes first, so that its `OnDestroy` callbacks still find the kept objects.
void Scenes::DestroyEverything() {
    Destroy(activeRoot);
    DeleteDestroyed();
    Destroy(kept);
    DeleteDestroyed();
}

}  // namespace kestrun
