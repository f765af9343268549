pragma Singleton
import QtQuick
import Kestrun.Core

// The data assets that scenes hand to their components.
QtObject {
    readonly property AvatarDatabase avatars: AvatarDatabase { source: ":/avatars.json" }
    readonly property RankProgressionConfig ranks: RankProgressionConfig { source: ":/ranks.json" }
}
