#include "engine/game_object.h"

#include <QMatrix4x4>

#include "engine/application.h"

namespace kestrun {
namespace {

void CollectObjects(QQuickItem* item, std::vector<GameObject*>& objects) {
    if (auto* object = qobject_cast<GameObject*>(item)) objects.push_back(object);
    for (QQuickItem* child : item->childItems()) CollectObjects(child, objects);
}

}  // namespace

class GameObject::Pose : public QQuickTransform {
public:
    explicit Pose(GameObject& object) : QQuickTransform(&object), object(object) { appendToItem(&object); }

    using QQuickTransform::update;

    void applyTo(QMatrix4x4* matrix) const override {
        const QVector2D origin(object.transformOriginPoint());
        matrix->translate(origin.x() + object.anchoredPosition.x(), origin.y() - object.anchoredPosition.y());
        matrix->rotate(-object.localRotation, 0, 0, 1);
        matrix->scale(object.localScale.x(), object.localScale.y());
        matrix->translate(-origin.x(), -origin.y());
    }

private:
    const GameObject& object;
};

void GameObject::SetActive(bool value) {
    if (active == value || destroyed) return;
    active = value;
    setVisible(value);
    if (isComponentComplete()) RefreshHierarchy();
}

GameObject* GameObject::Parent() const {
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        if (auto* object = qobject_cast<GameObject*>(item)) return object;
    }
    return nullptr;
}

void GameObject::RefreshHierarchy() {
    // Every flag is settled before the first callback, so no behaviour sees a half-switched tree.
    for (GameObject* object : SelfAndDescendants()) {
        const GameObject* above = object->Parent();
        object->activeInHierarchy = object->active && above && above->activeInHierarchy;
    }
    for (Behaviour* behaviour : FindAllInChildren<Behaviour>()) behaviour->Refresh();
}

std::vector<GameObject*> GameObject::SelfAndDescendants() {
    std::vector<GameObject*> objects;
    CollectObjects(this, objects);
    return objects;
}

GameObject* GameObject::FindDescendant(const QString& wantedName) {
    for (GameObject* object : SelfAndDescendants()) {
        if (object != this && object->name == wantedName) return object;
    }
    return nullptr;
}

void GameObject::SetAnchoredPosition(QVector2D value) {
    if (std::exchange(anchoredPosition, value) != value) ApplyPose();
}

void GameObject::SetLocalScale(QVector2D value) {
    if (std::exchange(localScale, value) != value) ApplyPose();
}

void GameObject::SetLocalRotation(float degrees) {
    if (std::exchange(localRotation, degrees) != degrees) ApplyPose();
}

void GameObject::ApplyPose() {
    if (!pose) pose = new Pose(*this);
    pose->update();
}

QVector2D GameObject::WorldPosition() const {
    const QPointF point = mapToItem(&App().stage.Canvas(), transformOriginPoint());
    return QVector2D(QPointF(point.x(), Stage::CanvasHeight - point.y()));
}

void GameObject::SetWorldPosition(QVector2D value) {
    const QPointF onCanvas(value.x(), Stage::CanvasHeight - value.y());
    const QPointF offset =
        parentItem()->mapFromItem(&App().stage.Canvas(), onCanvas) - position() - transformOriginPoint();
    SetAnchoredPosition(QVector2D(QPointF(offset.x(), -offset.y())));
}

void GameObject::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (pose) pose->update();
}

void GameObject::mousePressEvent(QMouseEvent* /*event*/) {
    SetPressed(AcceptsClicks());
}

// The second press has been seen already; not ignoring this keeps its release coming.
void GameObject::mouseDoubleClickEvent(QMouseEvent* /*event*/) {}

void GameObject::mouseMoveEvent(QMouseEvent* event) {
    SetPressed(AcceptsClicks() && contains(event->position()));
}

void GameObject::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = pressed && AcceptsClicks();
    SetPressed(false);
    if (clicked) emit Clicked(event->scenePosition());
}

void GameObject::mouseUngrabEvent() {
    SetPressed(false);
}

}  // namespace kestrun
