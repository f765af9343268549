import QtQuick
import Kestrun.Battle
import Kestrun.Core
import Kestrun.Engine

// A dog with the effects at its mouth.
GameObject {
    id: side

    property string breed
    // 1 looks to the right, -1 to the left.
    property int facing: 1
    // Above both dogs, and neither scaled nor mirrored with them.
    property GameObject effectLayer
    property alias nameText: controller.nameText
    readonly property alias slot: controller

    width: 400
    height: 400

    GamePlayerSlotUI {
        id: controller
        characterImage: dog
        scaleRoot: dog
        idleSprite: "dogs/" + side.breed + "_idle"
        barkingSprite: "dogs/" + side.breed + "_bark"
        keepBarkingSpriteUntilRoundEnd: false
        barkSoundEffect: words
        maxScale: 1.4
    }

    BarkSoundPopupEffect {
        id: words
        mouthAnchor: mouth
        effectParent: side.effectLayer
        // Words must stay upright to be read, and clear of the dogs' faces.
        rotateRange: Qt.vector2d(-22, 22)
        flyXRange: Qt.vector2d(40, 260)
        flyYRange: Qt.vector2d(260, 560)
        soundPrefab: Component {
            Picture {
                width: 220
                height: 103
                oversampling: 1.5
                PrefabVumboRandomImage {
                    image1: "barks/woof"; image2: "barks/arf"; image3: "barks/grr"; image4: "barks/yap"
                    appearanceWeights: Qt.vector4d(3, 2, 1, 1)
                }
            }
        }
    }

    BarkImpactAnimationEffect {
        mouthAnchor: mouth
        effectParent: side.effectLayer
        effectPrefab: Component {
            GameObject {
                localScale: Qt.vector2d(side.facing, 1)

                Animator { AnimationClip { id: burst; length: 0.35 } }
                Picture {
                    x: 50 * burst.progress - 10
                    y: -height / 2
                    width: 210
                    height: 210
                    oversampling: 1.5
                    sprite: "barks/burst"
                    transformOrigin: Item.Left
                    scale: 0.35 + 0.65 * Math.sqrt(burst.progress)
                    opacity: Math.min(1, 3 * (1 - burst.progress))
                }
            }
        }
    }

    Picture {
        id: dog
        anchors.fill: parent
        oversampling: 1.5
        sprite: "dogs/" + side.breed + "_idle"
        transformOrigin: Item.Bottom
        localScale: Qt.vector2d(side.facing, 1)

        GameObject { id: mouth; x: 350; y: 208 }
    }
}
