/*
 * Checks the effects that answer a bark: the screen flash, the panel shake, and the character slot
 * with its flying words and burst. Each fixture or test loads a small scene, triggers an effect by
 * its power, then steps frames and reads the resulting colour, position, scale or opacity from the
 * scene objects. Many checks come in the same frame as the trigger, since several effects must
 * show or vanish without waiting for an update.
 */
#include "battle/effects/gameplay_hit_shake.h"
#include "battle/effects/incoming_bark_impact_ui.h"
#include "battle/game_player_slot_ui.h"
#include "engine/animator.h"
#include "game_test.h"

namespace kestrun {
namespace {

class Flash : public GameTest {
protected:
    Flash() {
        // The effect is given no references, so it has to find both graphics itself. Glow starts
        // as a raycast target so that the test can see the effect turn that off.
        LoadScene(
            "GameObject { name: 'Flash'; IncomingBarkImpactUI { useDimmedPanel: true } }"
            "GameObject { name: 'PanelGlow'; Graphic { name: 'Glow'; raycastTarget: true } }"
            "Graphic { name: 'PanelDimmed'; color: 'black' }");
    }

    void Hit(float power, bool active = true) {
        Named<IncomingBarkImpactUI>("Flash").PlayImpact(power, active);
    }

    // A hidden graphic counts as 0 whatever its colour says, so hidden and fully transparent read
    // the same.
    float Alpha(const QString& name = "Glow") {
        return Named(name).IsActive() ? Named<Graphic>(name).Color().alphaF() : 0;
    }
};

TEST_F(Flash, FlickersThenFadesAway) {
    // Neither call may show anything: the first is too weak, the second is strong but not active.
    Hit(0.04f);
    Hit(1, false);
    EXPECT_EQ(Alpha(), 0);

    Hit(1);
    EXPECT_NEAR(Alpha(), 0.9, 0.001);
    EXPECT_NEAR(Alpha("PanelDimmed"), 0.5, 0.001);
    EXPECT_FALSE(Named("Glow").IsRaycastTarget());
    QSet<QRgb> colors;
    for (int frame = 0; frame < 10; ++frame) {
        Step();
        EXPECT_GT(Alpha(), 0.3);
        // rgb() leaves out the alpha, so only a real change of colour adds an entry, not the
        // fading.
        colors << Named<Graphic>("Glow").Color().rgb();
    }
    EXPECT_GT(colors.size(), 1);

    Step();
    EXPECT_LE(Alpha(), 0.4051);
    RunFor(0.3);
    EXPECT_FALSE(Named("Glow").IsActive() || Named("PanelDimmed").IsActive());
}

TEST_F(Flash, OnlyAClearlyStrongerBarkRestartsItEarly) {
    Hit(0.5f);
    EXPECT_NEAR(Alpha(), 0.59, 0.001);
    // 0.06 above the running impact is not enough to restart it; 0.7, which is 0.2 above, is.
    Hit(0.56f);
    EXPECT_NEAR(Alpha(), 0.59, 0.001);
    Hit(0.7f);
    EXPECT_NEAR(Alpha(), 0.766, 0.001);

    Named<IncomingBarkImpactUI>("Flash").ResetImpact();
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(Named("Glow").LocalScale(), QVector2D(1, 1));
    EXPECT_NEAR(Named("Glow").LocalRotation(), 0, 1e-6);
}

using Shake = GameTest;

TEST_F(Shake, KicksThePanelAndPutsItBack) {
    LoadScene("GameObject { name: 'Game'; GameplayHitShake {} } GameObject { name: 'Nen' }");
    auto& shake = Named<GameplayHitShake>("Game");
    GameObject& panel = Named("Nen");
    const QVector2D home(30, 40);
    panel.SetAnchoredPosition(home);

    shake.PlayImpact(0.07f);
    Step();
    EXPECT_EQ(panel.AnchoredPosition(), home);

    shake.PlayImpact(1);
    Step();
    EXPECT_LT(panel.AnchoredPosition().x(), home.x());
    EXPECT_NEAR(panel.AnchoredPosition().distanceToPoint(home), 5.87, 0.02);
    shake.PlayImpact(1);  // Too soon to count.
    // One frame has passed already, so a shake lasts 8 frames. Had the second call counted, the
    // return would come later. The comparison is exact: the panel must get its stored position
    // back, not one close to it.
    EXPECT_NEAR(RunUntil([&] { return panel.AnchoredPosition() == home; }).value(), 7 * FrameSeconds, 1e-6);

    // The calls come 4 frames apart, while the panel is still displaced. Taking its current
    // position as the new home at a restart would shift it a little further each time.
    for (int i = 0; i < 3; ++i, Step(4)) shake.PlayImpact(1);
    EXPECT_NE(panel.AnchoredPosition(), home);
    shake.SetEnabled(false);
    EXPECT_EQ(panel.AnchoredPosition(), home) << "restarts do not make it wander";
    EXPECT_EQ(panel.LocalRotation(), 0);
}

TEST_F(Shake, FallsBackToThePanelNamedGame) {
    // There is no object named Nen here, so the shake has to move Game itself.
    LoadScene("GameObject { name: 'Game'; GameplayHitShake {} }");
    Named<GameplayHitShake>("Game").TestShake();
    Step();
    EXPECT_FALSE(Named("Game").AnchoredPosition().isNull());
}

class Slot : public GameTest {
protected:
    // The dog is mirrored by its negative x scale, and the mouth is its child while the effects go
    // under Air, which has an offset of its own. A position copied between the two parents without
    // conversion would therefore miss the mouth. The burst starts at scale 2 and as a raycast
    // target so that changes to both can be seen.
    Slot() {
        LoadScene(R"(
            Picture { id: dog; name: 'Dog'; x: 500; y: 900; localScale: Qt.vector2d(-1, 1)
                GamePlayerSlotUI { characterImage: dog; idleSprite: 'idle'; barkingSprite: 'bark' }
                BarkSoundPopupEffect { mouthAnchor: mouth; effectParent: air
                    soundPrefab: Component { GameObject { name: 'Word' } } }
                BarkImpactAnimationEffect { mouthAnchor: mouth; effectParent: air; debugLogs: true
                    effectPrefab: Component { GameObject { name: 'Burst'; raycastTarget: true
                        localScale: Qt.vector2d(2, 2)
                        Animator { AnimationClip { length: 0.7 } AnimationClip { name: 'Other' } } } } }
                GameObject { id: mouth; name: 'Mouth'; x: 100 }
            }
            GameObject { id: air; name: 'Air'; x: 40; y: 70 })");
        slot = &Named<GamePlayerSlotUI>("Dog");
        words = &Named<BarkSoundPopupEffect>("Dog");
        burst = &Named<BarkImpactAnimationEffect>("Dog");
    }

    // Counts words and bursts alike, since both have Air as their parent.
    qsizetype InTheAir() { return Named("Air").childItems().size(); }

    GamePlayerSlotUI* slot;
    BarkSoundPopupEffect* words;
    BarkImpactAnimationEffect* burst;
};

TEST_F(Slot, GrowsWithItsShareStaysMirroredAndCanBeLocked) {
    slot->SetWinAmount(0.5f);
    RunFor(1);
    EXPECT_LT(Named("Dog").LocalScale().distanceToPoint({-1.1f, 1.1f}), 0.001);

    // Amounts far out of range must still end in a bounded size. The second that follows lets the
    // easing settle before the pulse is measured over 60 frames.
    slot->SetWinAmount(7);
    slot->SetBarkPower(7);
    slot->SetBarking(true);
    RunFor(1);
    std::vector<float> sizes;
    for (int frame = 0; frame < 60; ++frame, Step()) sizes.push_back(Named("Dog").LocalScale().y());
    // The easing passes about two thirds of the pulse.
    EXPECT_NEAR(std::ranges::min(sizes), 1.66, 0.01);
    EXPECT_NEAR(std::ranges::max(sizes), 1.82, 0.01);

    slot->SetAnimationLocked(true);
    const QVector2D locked = Named("Dog").LocalScale();
    slot->SetWinAmount(0);
    RunFor(1);
    EXPECT_EQ(Named("Dog").LocalScale(), locked);
}

TEST_F(Slot, KeepsTheBarkingPictureUntilItIsReset) {
    // The bark has already ended when the picture is read, so the result shows what remains after
    // it.
    const auto afterABark = [this] {
        slot->SetBarkPower(1);
        slot->SetBarking(true);
        slot->SetBarking(false);
        return Named<Picture>("Dog").GetSprite();
    };
    EXPECT_EQ(afterABark(), "bark");
    EXPECT_TRUE(Named("Burst").IsActive());
    slot->SetIdleState();
    EXPECT_EQ(Named<Picture>("Dog").GetSprite(), "idle");
    EXPECT_FALSE(Named("Burst").IsActive());

    slot->keepBarkingSpriteUntilRoundEnd = false;
    EXPECT_EQ(afterABark(), "idle");
}

TEST_F(Slot, AWordLeavesTheMouthRisesAndFades) {
    words->lifeTime = 2;
    words->TrySpawn(1);
    // The word is destroyed at the end of its life; QPointer then turns null, where a plain
    // pointer would dangle.
    const QPointer<GameObject> word = &Named("Word");
    const QVector2D mouth = Named("Mouth").WorldPosition();
    EXPECT_LT(word->WorldPosition().distanceToPoint(mouth), 30);

    RunFor(0.85);
    EXPECT_EQ(word->opacity(), 1);
    RunFor(0.6);
    // At 1.45 s of a 2 s life, half opacity fits an even fade that began at 0.9 s, just after the
    // check at 0.85 s.
    EXPECT_NEAR(word->opacity(), 0.5, 0.02);
    EXPECT_GT(word->WorldPosition().y(), mouth.y());
    EXPECT_NEAR(RunUntil([&] { return !word; }).value(), 0.55, 0.04);
}

TEST_F(Slot, WordsAreThrottledByPowerAndByNumber) {
    // No word may expire during the test, or the counts would mix spawning with fading.
    words->lifeTime = 100;
    for (const auto& [power, seconds, spawned] :
         {std::tuple{1.0f, 0.9, 9}, {0.0f, 0.9, 6}, {1.0f, 3.0, 12}}) {
        // Asking every frame for 0.9 s is 54 calls: full power gives a word per 6 frames, zero
        // power one per 9. At full power 3 s would give 30, so the 12 is the limit on words in the
        // air.
        for (int frame = 0; frame < seconds * 60; ++frame, Step()) words->TrySpawn(power);
        EXPECT_EQ(InTheAir(), spawned);

        // The words are not children of the dog, yet they must go when it is switched off. This
        // also empties the air for the next case.
        Named("Dog").SetActive(false);
        RunFor(1);
        EXPECT_EQ(InTheAir(), 0);
        Named("Dog").SetActive(true);
    }
}

TEST_F(Slot, OneBurstPlaysAtATimeSizedAndPacedByPower) {
    EXPECT_FALSE(burst->TryPlay(0.04f));
    EXPECT_EQ(TakeLines("[BarkImpactAnimationEffect] Skip: power 0.040 < min 0.050"), 1);

    // With game time stopped the burst must still play and end, so it cannot depend on scaled
    // time.
    app.time.scale = 0;
    // Power 1 enlarges the prefab's scale of 2 by half and plays the 0.7 s clip in 0.7 / 1.75 =
    // 0.4 s, so it is halfway after 0.2 s. Power 0.05 is the minimum itself and still plays, at
    // the plain scale and for about 0.82 s.
    for (const auto& [power, scale, speed] : {std::tuple{1.0f, 3.0f, 1.75f}, {0.05f, 2.0f, 0.85f}}) {
        ASSERT_TRUE(burst->TryPlay(power));
        EXPECT_FALSE(burst->TryPlay(1));
        EXPECT_EQ(Named("Burst").LocalScale().x(), scale);
        EXPECT_FALSE(Named("Burst").IsRaycastTarget());
        EXPECT_LT(Named("Burst").WorldPosition().distanceToPoint(Named("Mouth").WorldPosition()), 11.4);

        RunFor(0.2);
        EXPECT_NEAR(Named<Animator>("Burst").clips[0]->Progress(), 0.2 * speed / 0.7, 0.001);
        EXPECT_NEAR(RunUntil([this] { return InTheAir() == 0; }).value(), 0.7 / speed - 0.2, 0.02);
    }

    // The state name picks the clip, so the second one has to advance here instead of the first.
    burst->stateName = "Other";
    burst->TestPlay();
    Step();
    EXPECT_GT(Named<Animator>("Burst").clips[1]->Progress(), 0);
}

}  // namespace
}  // namespace kestrun
