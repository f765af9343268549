#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// A value that a scene may override: one line gives the QML property, the member and its default.
#define FIELD(Type, name, ...)        \
    Q_PROPERTY(Type name MEMBER name) \
    Type name{__VA_ARGS__};

/// An object that a scene may name. It reads as null while it is unset and once it is destroyed.
#define REFERENCE(Type, name)          \
    Q_PROPERTY(Type* name MEMBER name) \
    QPointer<Type> name;

/// A widget's state: C++ uses `Getter()` and `Setter()`, and the widget's look binds to `name`.
// clang-format off
#define OBSERVABLE(Type, name, Getter, Setter, ...)                     \
    Q_PROPERTY(Type name READ Getter WRITE Setter NOTIFY name##Changed) \
private:                                                                \
    Type name{__VA_ARGS__};                                             \
public:                                                                 \
    Type Getter() const { return name; }                                \
    void Setter(const Type& newValue) {                                 \
        if (name == newValue) return;                                   \
        name = newValue;                                                \
        emit name##Changed();                                           \
    }                                                                   \
    Q_SIGNAL void name##Changed();
// clang-format on
