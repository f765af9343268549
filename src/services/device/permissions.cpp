/*
 * Keeps permission answers in the settings store and asks through a dialog when there is none.
 * `Request` settles known answers itself and otherwise leaves its callback with the prompt, whose
 * buttons all lead to `Conclude`.
 */
#include "services/device/permissions.h"

#include "engine/application.h"

namespace kestrun {
namespace {

constexpr auto AllowedValue = "allow";
constexpr auto NeverValue = "never";

}  // namespace

bool Permissions::IsGranted(const QString& permission) {
    // The key ends in the last part of the name: "android.permission.RECORD_AUDIO" is stored under
    // "Kestrun.Permission.RECORD_AUDIO".
    return App().settings.GetString(KeyOf(permission)) == AllowedValue;
}

bool Permissions::IsDeniedForGood(const QString& permission) {
    return App().settings.GetString(KeyOf(permission)) == NeverValue;
}

void Permissions::Request(const QString& permission, const Callback<Answer>& onAnswer) {
    if (IsGranted(permission)) return onAnswer(Answer::Granted);
    if (IsDeniedForGood(permission)) return onAnswer(Answer::DeniedForGood);

    auto* prompt = App().scenes.Find<PermissionPrompt>();
    // A prompt that is found but no longer active cannot be answered, so it gets a successor.
    if (!prompt || !prompt->IsActiveAndEnabled()) {
        prompt = App()
                     .scenes.ShowOverlay(QUrl("qrc:/qml/Kestrun/Services/PermissionDialog.qml"))
                     ->Get<PermissionPrompt>();
    }
    prompt->permission = permission;
    prompt->waiting.push_back(onAnswer);
}

void Permissions::SetGranted(const QString& permission, bool granted) {
    App().settings.SetString(KeyOf(permission), granted ? AllowedValue : "");
    App().settings.Save();
}

void PermissionPrompt::OnEnable() {
    using enum Permissions::Answer;
    ListenWhileEnabled(allowButton, &Button::Clicked, [this] { Conclude(Granted); });
    ListenWhileEnabled(denyButton, &Button::Clicked, [this] { Conclude(Denied); });
    ListenWhileEnabled(neverButton, &Button::Clicked, [this] { Conclude(DeniedForGood); });
}

void PermissionPrompt::Conclude(Permissions::Answer answer) {
    using enum Permissions::Answer;
    // A plain refusal is not stored, so the next request asks again.
    if (answer != Denied) {
        App().settings.SetString(Permissions::KeyOf(permission),
                                 answer == Granted ? AllowedValue : NeverValue);
        App().settings.Save();
    }
    App().scenes.Destroy(&Object());
    // The list is taken out first, since a callback may make a new request. The answer is saved by
    // then, so that request already sees it.
    for (const auto& onAnswer : std::exchange(waiting, {})) onAnswer(answer);
}

}  // namespace kestrun
