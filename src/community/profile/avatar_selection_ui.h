#pragma once

#include <QQmlComponent>

#include "core/player/avatar_database.h"
#include "engine/callback.h"
#include "engine/ui/button.h"

namespace kestrun {

class PlayerProfilePopupUI;

/// An avatar's picture, enabled only when there is one; a missing image is skipped.
void ShowAvatarPicture(Picture* image, const Sprite& sprite);
/// The same for an id, as the database shows it; nothing without a database.
void ShowAvatarPicture(Picture* image, const AvatarDatabase* database, const QString& avatarId);

/// One cell of the avatar grid.
class AvatarListItemUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Picture, avatarImage)
    REFERENCE(GameObject, check)

    QString AvatarId() const { return avatarId; }
    /// Null stands for no avatar, whose cell does nothing when tapped.
    void Setup(const AvatarEntry* avatar, bool isSelected, Callback<QString> onClicked);
    void SetSelected(bool isSelected);

protected:
    void OnEnable() override;

private:
    QString avatarId;
    Callback<QString> clicked;
};

/// The lobby's avatar and the picker: a grid of the database's avatars with a check on the chosen one,
/// and a confirm button only while that differs from the player's.
class AvatarSelectionUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("community/profile/player_profile_popup_ui.h")

public:
    REFERENCE(AvatarDatabase, avatarDatabase)
    REFERENCE(GameObject, popup)
    REFERENCE(Button, openPopupButton)
    REFERENCE(Button, confirmButton)
    /// The cells' parent.
    REFERENCE(QQuickItem, gridRoot)
    REFERENCE(QQmlComponent, avatarItemPrefab)
    REFERENCE(Picture, currentAvatarImage)
    REFERENCE(PlayerProfilePopupUI, profilePopup)
    /// The lobby's avatar opens the own profile rather than the picker.
    FIELD(bool, openProfileFromCurrentAvatar, true)
    FIELD(bool, closePopupOnConfirm, true)

    void OpenPopup();
    void SelectAvatar(const QString& avatarId);
    void ConfirmAvatar();
    void HandleOpenPopupButtonClicked();

    const std::vector<QPointer<AvatarListItemUI>>& Items() const { return items; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    /// The stored avatar, as the database knows it.
    QString SavedAvatarId() const;
    QString ValidAvatarId(const QString& avatarId) const;
    void BuildGrid();
    void RefreshSelection();
    void ShowConfirmButton(bool shown);
    void ShowCurrentAvatar();

    std::vector<QPointer<AvatarListItemUI>> items;
    QString currentAvatarId;
    QString pendingAvatarId;
    bool gridBuilt = false;
    std::vector<QMetaObject::Connection> bindings;
};

}  // namespace kestrun
