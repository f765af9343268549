#pragma once

#include "engine/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "services/server_address.h"

namespace kestrun {

class PlayerProfilePopupUI;
class PlayerNameChangeUI;

/// Put on the lobby's name panel by the name change: a tap opens the profile, or the popup.
class PopupOpenClickHandler : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("community/profile/player_name_change_ui.h")

public:
    REFERENCE(PlayerNameChangeUI, owner)

protected:
    void OnEnable() override;
};

/// The lobby's name and the popup that changes it: checked here, then asked of the server, then stored
/// and sent with the statistics, so that the others see it.
class PlayerNameChangeUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("community/profile/player_profile_popup_ui.h")

public:
    static constexpr int MaxNameLength = 24;
    static constexpr auto InvalidNameFallback = "Invalid name";
    static constexpr auto NameTakenFallback = "Name already taken";
    static QString DefaultCheckNameUrl() { return ServerAddress::ApiBase() + "/check_player_name.php"; }

    REFERENCE(GameObject, openPopupPanel)
    REFERENCE(Label, currentNameText)
    REFERENCE(GameObject, changeNamePopup)
    REFERENCE(InputField, nameInput)
    REFERENCE(Label, characterCountText)
    REFERENCE(Button, confirmButton)
    FIELD(kestrun::LocalizedString, invalidNameMessage, "name.invalid")
    FIELD(kestrun::LocalizedString, nameTakenMessage, "name.taken")
    FIELD(bool, closePopupOnSuccess, true)
    REFERENCE(PlayerProfilePopupUI, profilePopup)
    /// The name panel opens the own profile rather than the popup.
    FIELD(bool, openProfileFromCurrentName, true)
    /// Blank skips the check.
    FIELD(QString, checkNameUrl, DefaultCheckNameUrl())
    FIELD(int, requestTimeoutSeconds, 10)
    FIELD(bool, allowNameChangeWhenServerUnavailable, true)

    /// The name panel's tap.
    void OpenPopup();
    void OpenNameChangePopup();
    void ConfirmNameChange();
    /// Masks the stored name again with the current word list.
    void RefreshFilteredName();

    QString CurrentName() const { return currentName; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshInputFromCurrentName();
    void UpdateCharacterCount(const QString& value);
    void ShowCurrentName();
    Routine CheckName(QString proposedName);
    void ApplyConfirmedName(const QString& proposedName);

    QString currentName;
    RoutineHandle confirmRoutine;
};

}  // namespace kestrun
