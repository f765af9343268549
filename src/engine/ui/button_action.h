#pragma once

#include "engine/ui/button.h"

namespace kestrun {

/// Lets a scene wire a button to an operation of a component, as a platform's button would: a click
/// calls `method` of `target`, which takes no arguments.
class ButtonAction : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// The button that this sits on, unless another is set.
    REFERENCE(Button, button)
    REFERENCE(QObject, target)
    FIELD(QString, method)

protected:
    void OnEnable() override;

private:
    void Invoke();
};

}  // namespace kestrun
