import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// A player's card: avatar, name, rank and score, and the figures that the server keeps. On the own
// profile the avatar and the pencil change them.
Popup {
    id: popup

    readonly property alias avatarButton: avatar
    readonly property alias avatarImage: avatarPicture
    readonly property alias nameText: playerName
    readonly property alias changeNameButton: pencil
    readonly property alias currentRankImage: rank
    readonly property alias currentRankText: rankName
    readonly property alias currentScoreText: score
    readonly property alias pvpMatchesText: pvp.value
    readonly property alias friendMatchesText: friends.value
    readonly property alias leaderboardRankText: place.value
    readonly property alias accountAgeText: age.value
    readonly property alias chatMessagesText: chats.value
    readonly property alias highestRankImage: highestRank
    readonly property alias highestRankText: highestRankName

    name: "ProfilePopup"
    titleKey: "profile.title"
    cardHeight: 1080
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        ButtonBase {
            id: avatar
            name: "ProfileAvatar"
            x: 50; y: 110; width: 260; height: 260

            Panel { anchors { fill: parent; topMargin: 14 } radius: 60; color: Qt.darker(Theme.deepBlue, 1.35) }
            Panel {
                y: avatar.pressed ? 10 : 0
                width: avatar.width
                height: avatar.height - 14
                radius: 60
                color: Theme.blue

                Picture { id: avatarPicture; anchors { fill: parent; margins: 22 } }
                // Says that a tap changes it.
                Panel {
                    visible: avatar.interactable
                    x: parent.width - 76; y: parent.height - 76; width: 88; height: 88
                    radius: 44
                    color: Theme.gold

                    Picture { anchors { fill: parent; margins: 14 } sprite: "icons/pencil" }
                }
            }
        }

        Label {
            id: playerName
            name: "ProfileName"
            x: 340; y: 118; width: 430; height: 90
            fontFamily: Theme.anyScriptFont
            fontSize: 54
            minimumFontSize: 38
            color: Theme.deepBlue
            horizontalAlignment: Text.AlignLeft
        }
        Button {
            id: pencil
            name: "ProfileChangeName"
            x: 780; y: 110; width: 100; height: 110
            color: Theme.gold
            icon: "icons/pencil"
        }

        Panel {
            x: 340; y: 236; width: 530; height: 134
            radius: 36
            color: Theme.sand

            Picture { id: rank; x: 12; y: 7; width: 120; height: 120 }
            Label {
                id: rankName
                name: "ProfileRank"
                x: 140; y: 17; width: 210; height: 100
                fontSize: 40
                minimumFontSize: 26
                maximumLineCount: 2
                color: Theme.deepBlue
                horizontalAlignment: Text.AlignLeft
            }
            Panel {
                x: 360; y: 17; width: 156; height: 100
                radius: 30
                color: Theme.deepBlue

                Headline {
                    id: score
                    name: "ProfileScore"
                    anchors { fill: parent; margins: 12 }
                    fontSize: 60
                    color: Theme.gold
                }
            }
        }

        Grid {
            x: 50; y: 420
            columns: 2
            spacing: 30

            StatTile { id: pvp; captionKey: "profile.pvp_matches"; value.name: "ProfilePvpMatches" }
            StatTile { id: friends; captionKey: "profile.friend_matches"; value.name: "ProfileFriendMatches" }
            StatTile { id: place; captionKey: "profile.leaderboard_rank"; value.name: "ProfileLeaderboardRank" }
            StatTile { id: age; captionKey: "profile.account_age"; value.name: "ProfileAccountAge" }
            StatTile { id: chats; captionKey: "profile.chat_messages"; value.name: "ProfileChatMessages" }
            Panel {
                width: 395; height: 180
                radius: 36
                color: Theme.sand

                Label {
                    anchors { left: parent.left; right: parent.right; margins: 24 }
                    y: 18; height: 52
                    fontSize: 34
                    minimumFontSize: 24
                    color: Theme.deepBlue
                    textKey: "profile.highest_rank"
                }
                Picture { id: highestRank; x: 24; y: 72; width: 92; height: 92 }
                Label {
                    id: highestRankName
                    name: "ProfileHighestRank"
                    x: 126; y: 80; width: 245; height: 76
                    fontSize: 38
                    minimumFontSize: 26
                    color: Theme.ink
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
