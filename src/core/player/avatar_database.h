#pragma once

#include <optional>
#include <vector>

#include "engine/ui/picture.h"

namespace kestrun {

/// The avatar used wherever none is known.
inline constexpr auto FirstAvatarId = "avatar_01";

struct AvatarEntry {
    QString avatarId = FirstAvatarId;
    Sprite avatarImage;

    QString AvatarId() const { return avatarId; }
    Sprite AvatarImage() const { return avatarImage; }
};

/// Avatar ids and their pictures. An id without an entry shows the first entry.
class AvatarDatabase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ objectName WRITE Load)

public:
    FIELD(QString, defaultAvatarId, FirstAvatarId)
    std::vector<std::optional<AvatarEntry>> avatars;

    /// Takes the list from a JSON asset.
    void Load(const QString& path);

    const std::vector<std::optional<AvatarEntry>>& Avatars() const { return avatars; }
    const AvatarEntry* GetAvatar(const QString& avatarId) const;
    const AvatarEntry* GetFallbackAvatar() const;
    Sprite GetAvatarSprite(const QString& avatarId) const;
    QString GetValidAvatarId(const QString& avatarId) const;
    QString DefaultAvatarId() const;
};

}  // namespace kestrun
