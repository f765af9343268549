#pragma once

#include <QList>
#include <QPointer>
#include <QQmlListProperty>

namespace kestrun {

/// Lets a scene fill `list` with a QML list, which QML clears and then appends to.
template <class T>
QQmlListProperty<T> SceneList(QObject* owner, QList<QPointer<T>>& list) {
    using Stored = QList<QPointer<T>>;
    const auto append = [](QQmlListProperty<T>* property, T* item) {
        static_cast<Stored*>(property->data)->append(item);
    };
    const auto clear = [](QQmlListProperty<T>* property) { static_cast<Stored*>(property->data)->clear(); };
    return {owner, &list, append, nullptr, nullptr, clear};
}

}  // namespace kestrun
