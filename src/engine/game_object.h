#pragma once

#include <QQuickItem>
#include <QVector2D>

#include <vector>

#include "engine/behaviour.h"

namespace kestrun {

/// A rectangle in a scene that carries behaviours. Plain QML items may stand between objects for layout
/// and look. Each object is also a canvas group and a clip mask: `setOpacity`, `setEnabled`, `setClip`.
class GameObject : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ IsActive WRITE SetActive)
    Q_PROPERTY(QVector2D localScale READ LocalScale WRITE SetLocalScale)
    Q_PROPERTY(bool raycastTarget READ IsRaycastTarget WRITE SetRaycastTarget)

    OBSERVABLE(QString, name, Name, SetName)
    OBSERVABLE(bool, pressed, IsPressed, SetPressed, false)

public:
    bool IsActive() const { return active; }
    bool IsActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    /// The nearest object above this one.
    GameObject* Parent() const;

    // The pose is applied on top of the layout, around `transformOrigin`. As in geometry, y points up
    // and angles are degrees counter-clockwise.
    QVector2D AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(QVector2D value);
    QVector2D LocalScale() const { return localScale; }
    void SetLocalScale(QVector2D value);
    float LocalRotation() const { return localRotation; }
    void SetLocalRotation(float degrees);

    /// Where the origin is on the canvas.
    QVector2D WorldPosition() const;
    void SetWorldPosition(QVector2D value);

    /// A raycast target catches the taps on its rectangle; all other objects let them through.
    bool IsRaycastTarget() const { return acceptedMouseButtons() != Qt::NoButton; }
    void SetRaycastTarget(bool value) { setAcceptedMouseButtons(value ? Qt::LeftButton : Qt::NoButton); }
    bool ContainsScreenPoint(QPointF point) const { return contains(mapFromScene(point)); }

    /// Adds a behaviour, which wakes at once when the object is active.
    template <class T>
    T& Add() {
        auto* behaviour = new T;
        behaviour->setParent(this);
        behaviour->Behaviour::Refresh();
        return *behaviour;
    }

    /// This object if it is a `T`, else its first behaviour that is one.
    template <class T>
    T* Get() {
        const auto all = GetAll<T>();
        return all.empty() ? nullptr : all.front();
    }

    template <class T>
    std::vector<T*> GetAll() {
        std::vector<T*> found;
        if (auto* self = qobject_cast<T*>(this)) found.push_back(self);
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            for (QObject* child : children()) {
                auto* behaviour = qobject_cast<T*>(child);
                if (behaviour && !behaviour->Behaviour::destroyed) found.push_back(behaviour);
            }
        }
        return found;
    }

    // Searches run depth first from this object down, and include inactive objects.
    template <class T>
    T* FindInChildren() {
        const auto all = FindAllInChildren<T>();
        return all.empty() ? nullptr : all.front();
    }

    template <class T>
    std::vector<T*> FindAllInChildren() {
        std::vector<T*> found;
        for (GameObject* object : SelfAndDescendants()) {
            for (T* match : object->GetAll<T>()) found.push_back(match);
        }
        return found;
    }

    GameObject* FindDescendant(const QString& wantedName);

signals:
    /// A press and a release, both on this raycast target.
    void Clicked(QPointF screenPoint);

protected:
    virtual bool AcceptsClicks() const { return true; }

    void geometryChange(const QRectF& now, const QRectF& before) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    friend class Scenes;
    class Pose;

    std::vector<GameObject*> SelfAndDescendants();
    void RefreshHierarchy();
    void ApplyPose();

    Pose* pose = nullptr;
    QVector2D anchoredPosition;
    QVector2D localScale{1, 1};
    float localRotation = 0;
    bool active = true;
    bool activeInHierarchy = false;
    bool destroyed = false;
};

/// Skips a missing object.
inline void SetActive(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace kestrun
