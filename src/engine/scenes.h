#pragma once

#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/game_object.h"

namespace kestrun {

/// Every loaded object: those of the one active scene and those kept across scene loads.
class Scenes : public QObject {
    Q_OBJECT

public:
    explicit Scenes(GameObject& canvas);

    void Register(const QString& name, const QUrl& source);

    /// Takes effect at the end of the frame; of several requests the last one counts.
    void Load(const QString& name) {
        if (!requestedScene) loadAskedAt = std::chrono::steady_clock::now();
        requestedScene = name;
    }
    /// When the active scene's load was first asked for: where the frame loop times its first drawing.
    std::chrono::steady_clock::time_point ActiveAskedAt() const { return activeAskedAt; }

    QString ActiveName() const { return activeName; }
    bool IsInActiveScene(const GameObject& object) const;

    /// A new empty object in the active scene.
    GameObject& Create(const QString& name);

    /// A new, active copy of a template; null when the template's root is no `GameObject`.
    GameObject* Instantiate(QQmlComponent& prefab, QQuickItem& parent);

    /// The same from a file, above the scene and across scene loads: for what a platform would show.
    GameObject* ShowOverlay(const QUrl& source);

    void KeepAcrossLoads(GameObject& object);

    // Switched off at once, deleted at the end of the frame: a pointer is good for the rest of it.
    void Destroy(GameObject* object);
    void Destroy(Behaviour* behaviour);

    /// Searches include inactive objects.
    template <class T>
    T* Find() const {
        return canvas.FindInChildren<T>();
    }
    template <class T>
    std::vector<T*> FindAll() const {
        return canvas.FindAllInChildren<T>();
    }
    /// Null for a blank name.
    GameObject* FindByName(const QString& name) const;

signals:
    /// After the new scene's objects have woken, before their first frame.
    void SceneLoaded(const QString& name);

private:
    friend class Application;
    friend class Behaviour;

    void RunBehaviours();
    void EndFrame();
    void DeleteDestroyed();
    void DestroyEverything();
    GameObject* Build(QQmlComponent& component, QQuickItem& parent);

    QQmlEngine qml;
    GameObject& canvas;
    GameObject* kept = nullptr;
    QPointer<GameObject> activeRoot;
    QString activeName;
    std::optional<QString> requestedScene;
    std::chrono::steady_clock::time_point loadAskedAt;
    std::chrono::steady_clock::time_point activeAskedAt;
    QHash<QString, QUrl> sources;
    std::vector<QPointer<Behaviour>> awakeBehaviours;
    std::vector<QPointer<QObject>> destroyed;
};

}  // namespace kestrun
