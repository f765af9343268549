#pragma once

#include "engine/ui/label.h"

namespace kestrun {

/// Shows the state of the room connection on screen.
class PhotonDebugPanel : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// The label that this sits on, unless another is set.
    REFERENCE(Label, debugText)
    FIELD(bool, showOnScreen, true)
    FIELD(float, refreshInterval, 0.25f)

protected:
    void Awake() override;
    void Update() override;

private:
    double nextRefreshTime = 0;
};

}  // namespace kestrun
