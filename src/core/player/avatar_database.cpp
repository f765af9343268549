/*
 * Finds avatars by scanning the loaded list, with the first filled entry as the fallback. Picture
 * and id lookups both go through GetAvatar, so for an unknown id they agree on the same entry.
 */
#include "core/player/avatar_database.h"

#include "engine/json.h"
#include "engine/text.h"

namespace kestrun {

BOOST_DESCRIBE_STRUCT(AvatarEntry, (), (avatarId, avatarImage))

void AvatarDatabase::Load(const QString& path) {
    setObjectName(path);
    // Replaces the whole list, so entry pointers handed out earlier must not be used after it.
    avatars = ReadJsonAsset<decltype(avatars)>(path);
}

const AvatarEntry* AvatarDatabase::GetAvatar(const QString& avatarId) const {
    for (const auto& entry : avatars) {
        // Of two entries with the same id, the first wins.
        if (entry && entry->AvatarId() == avatarId) return &*entry;
    }
    return GetFallbackAvatar();
}

const AvatarEntry* AvatarDatabase::GetFallbackAvatar() const {
    for (const auto& entry : avatars) {
        if (entry) return &*entry;
    }
    return nullptr;
}

Sprite AvatarDatabase::GetAvatarSprite(const QString& avatarId) const {
    const AvatarEntry* entry = GetAvatar(avatarId);
    return entry ? entry->AvatarImage() : Sprite();
}

QString AvatarDatabase::GetValidAvatarId(const QString& avatarId) const {
    const AvatarEntry* entry = GetAvatar(avatarId);
    return entry ? entry->AvatarId() : DefaultAvatarId();
}

QString AvatarDatabase::DefaultAvatarId() const {
    const AvatarEntry* fallback = GetFallbackAvatar();
    // The first filled entry's id comes before defaultAvatarId, which counts only if that id is
    // blank or the list has no entry.
    return OrIfBlank(fallback ? fallback->AvatarId() : QString(), OrIfBlank(defaultAvatarId, FirstAvatarId));
}

}  // namespace kestrun
