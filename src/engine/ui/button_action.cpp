/*
 * Turns a button's click into a call of a method looked up by its name at that moment; a failed
 * lookup only logs a warning.
 */
#include "engine/ui/button_action.h"

#include "engine/log.h"

namespace kestrun {

void ButtonAction::OnEnable() {
    if (!button) button = qobject_cast<Button*>(&Object());
    ListenWhileEnabled(button, &Button::Clicked, &ButtonAction::Invoke);
}

void ButtonAction::Invoke() {
    if (target && !QMetaObject::invokeMethod(target, method.toUtf8().constData())) {
        LogWarning("[UI] " + QString(target->metaObject()->className()) + " has no operation " + method);
    }
}

}  // namespace kestrun
