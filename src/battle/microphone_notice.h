#pragma once

#include "battle/detector/bark_mic_detector.h"
#include "engine/localization.h"
#include "engine/ui/label.h"

namespace kestrun {

/// The battle's hint panel: how to play while the countdown runs, and whenever the microphone has sent
/// nothing for a while, that it is silent. The battle itself runs on either way.
class MicrophoneNotice : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(BarkMicDetector, detector)
    REFERENCE(GameObject, countdown)
    REFERENCE(GameObject, panel)
    REFERENCE(Label, messageText)
    FIELD(float, silentSeconds, 3)
    FIELD(QString, hintKey, "battle.hint")
    FIELD(QString, silentKey, "battle.no_microphone")

    bool ShowsSilence() const;

protected:
    void Update() override;
};

}  // namespace kestrun
