#pragma once

#include "engine/application.h"

namespace kestrun {

/// The rule that there is one `T`, as a second base class of the behaviour `T`.
template <class T>
class SingleInstance {
public:
    /// Null before the first one wakes and after it is destroyed.
    static T* Instance() { return Registered(); }

    /// For services: the registered one, else one among the loaded objects, else a new one on an object
    /// named `T::ObjectName`.
    static T& EnsureInstance() {
        if (!Registered()) Registered() = App().scenes.Find<T>();
        if (!Registered()) Registered() = &App().scenes.Create(T::ObjectName).template Add<T>();
        return *Registered();
    }

protected:
    /// To be called on waking: registers this one, or destroys its object when another came first.
    bool ClaimInstance() {
        T* self = static_cast<T*>(this);
        if (!Registered()) Registered() = self;
        if (Registered() != self) App().scenes.Destroy(&self->Object());
        return Registered() == self;
    }

    /// The same for a service, which then survives scene loads.
    bool ClaimInstanceForRun() {
        if (!ClaimInstance()) return false;
        App().scenes.KeepAcrossLoads(static_cast<T*>(this)->Object());
        return true;
    }

private:
    static QPointer<T>& Registered() { return App().State<QPointer<T>>(); }
};

}  // namespace kestrun
