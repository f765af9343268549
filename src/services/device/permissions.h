#pragma once

#include <vector>

#include "engine/callback.h"
#include "engine/ui/button.h"

namespace kestrun {

/// A desktop has no permission service, so this one asks in a dialog of its own and remembers the answer.
/// The microphone is the only thing that the game asks for.
class Permissions {
public:
    enum class Answer { Granted, Denied, DeniedForGood };
    static constexpr auto Microphone = "android.permission.RECORD_AUDIO";

    static bool IsGranted(const QString& permission);
    /// Refused with "Don't ask again": only the settings give it back.
    static bool IsDeniedForGood(const QString& permission);
    /// Answers at once what has been settled. Requests that come while the dialog is open share it.
    static void Request(const QString& permission, const Callback<Answer>& onAnswer);
    /// What a phone's settings do: a grant without a question, or a withdrawal after which the next
    /// request asks again, also after a refusal for good.
    static void SetGranted(const QString& permission, bool granted);

    /// Where the settings store has "allow" or "never".
    static QString KeyOf(const QString& permission) {
        return "Kestrun.Permission." + permission.section('.', -1);
    }
};

class PermissionPrompt : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, allowButton)
    REFERENCE(Button, denyButton)
    REFERENCE(Button, neverButton)

protected:
    void OnEnable() override;

private:
    friend class Permissions;

    void Conclude(Permissions::Answer answer);

    QString permission;
    std::vector<Callback<Permissions::Answer>> waiting;
};

}  // namespace kestrun
