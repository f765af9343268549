/*
 * Loads small scenes of widgets from text, works them through the window's own mouse and key
 * events or through their setters, and then reads back their state, text and position or the
 * pixels that the window shows. Objects are found by the name given in the scene text. Positions
 * there count in units of a canvas 1080 wide and 1920 high, while mouse points and sampled pixels
 * count in window pixels, so a test crosses over with ScreenPoint or with numbers worked out for
 * its window size. The fixture also captures the log, and a warning that a test leaves there fails
 * it.
 */
#include <QTest>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/picture.h"
#include "engine/ui/popup_closer.h"
#include "engine/ui/rich_text.h"
#include "game_test.h"
#include "support/headless.h"

namespace kestrun {
namespace {

using Widgets = GameTest;

// Starts from a button that works and takes away one condition at a time, putting each back before
// the next, so that a tap that fails can be blamed on a single cause.
TEST_F(Widgets, ATapNeedsAnEventSystemAndAFreeInteractableButton) {
    LoadScene(
        "Button { name: 'Button' }"
        "Panel { name: 'Cover'; width: 700; height: 200 }"
        "GameObject { name: 'Elsewhere'; y: 900 }");
    auto& button = Named<Button>("Button");
    int clicks = 0;
    QObject::connect(&button, &Button::Clicked, [&] { ++clicks; });
    // The comma makes the tap come first and the count second. The exchange also sets `clicks`
    // back to zero, so one check cannot leak into the next.
    const auto tapCounts = [&] { return Tap("Button"), std::exchange(clicks, 0) == 1; };

    EXPECT_TRUE(tapCounts());
    QTest::mouseDClick(&app.stage, Qt::LeftButton, {}, ScreenPoint("Button"));
    EXPECT_EQ(std::exchange(clicks, 0), 2);

    // A press that is dragged off the button and let go elsewhere must end the pressed state
    // without counting as a click.
    QTest::mousePress(&app.stage, Qt::LeftButton, {}, ScreenPoint("Button"));
    EXPECT_TRUE(button.IsPressed());
    QTest::mouseMove(&app.stage, ScreenPoint("Elsewhere"));
    QTest::mouseRelease(&app.stage, Qt::LeftButton, {}, ScreenPoint("Elsewhere"));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 0);

    // The panel lies over the button from the start, yet the first taps got through. It blocks
    // them from the moment it is a raycast target.
    Named("Cover").SetRaycastTarget(true);
    EXPECT_FALSE(tapCounts());
    Named("Cover").SetActive(false);

    button.SetInteractable(false);
    EXPECT_FALSE(tapCounts());
    button.SetInteractable(true);

    // Each behaviour of the input object is switched off alone, so a failure names the one part
    // that taps turned out not to need.
    for (Behaviour* part : Named("Input").GetAll<Behaviour>()) {
        part->SetEnabled(false);
        EXPECT_FALSE(tapCounts()) << part->metaObject()->className();
        part->SetEnabled(true);
    }
    EXPECT_TRUE(tapCounts());
}

// Scene text measures y downwards from the top, world positions measure it upwards from the
// bottom. The hand lies 1720 + 100 = 1820 below the top of the canvas, which is 1920 - 1820 = 100
// in the world, and its x is 100 + 200 = 300.
TEST_F(Widgets, ThePoseHasYUpAndTurnsCounterClockwise) {
    LoadScene(
        "GameObject { name: 'Arm'; x: 100; y: 1720; width: 200; height: 200;"
        "  GameObject { name: 'Hand'; x: 200; y: 100 } }");
    GameObject& arm = Named("Arm");
    GameObject& hand = Named("Hand");
    EXPECT_EQ(hand.WorldPosition(), QVector2D(300, 100));

    // The anchored position is an offset from where the scene put the arm: its centre goes from
    // (200, 100) to (210, 120). The hand is 100 to the right of that centre, scaling makes it 200,
    // and a quarter turn counter-clockwise points it up, giving (210, 320). A clockwise turn would
    // end at (210, -80), and turning before scaling at (210, 220).
    arm.SetAnchoredPosition({10, 20});
    arm.SetLocalScale({2, 1});
    arm.SetLocalRotation(90);
    EXPECT_LT(hand.WorldPosition().distanceToPoint({210, 320}), 0.01);

    // Setting a world position has to undo the parent's turn and scale, so the value must come
    // back out while both are still in force.
    hand.SetWorldPosition({500, 600});
    EXPECT_LT(hand.WorldPosition().distanceToPoint({500, 600}), 0.01);
}

TEST_F(Widgets, TheCanvasFitsAnyWindow) {
    LoadScene("GameObject { name: 'Corner'; x: 1080; y: 1920 }");
    app.stage.show();
    app.stage.resize(1000, 480);
    // The new size has to reach the scene before the point is asked for.
    QCoreApplication::processEvents();
    // The height is the tighter side: 480 / 1920 gives a scale of 0.25. The canvas is then 270
    // wide and centred with (1000 - 270) / 2 = 365 on the left, so its right edge is at 365 + 270
    // = 635.
    EXPECT_EQ(ScreenPoint("Corner"), QPoint(635, 480));
}

TEST_F(Widgets, APictureShowsItsFilledShareInItsColour) {
    LoadScene("Picture { name: 'Bar'; width: 1000; height: 100; sprite: 'bar/local'; fillAmount: 0.5 }");
    auto& bar = Named<Picture>("Bar");
    // The window shows the canvas at half size here, so the bar is 500 pixels wide and 50 high.
    // Half filled, it ends at 250, between the two columns sampled at 240 and 260.
    const auto colorAt = [this](int x) { return app.stage.grabWindow().pixelColor(x, 43).name(); };
    EXPECT_EQ(colorAt(240), "#2fa8ff");
    EXPECT_EQ(colorAt(260), app.stage.color().name());

    bar.SetFillAmount(1);
    bar.SetSprite("bar/opponent");
    EXPECT_EQ(colorAt(260), "#ff5252");
    bar.SetColor(Qt::green);
    EXPECT_EQ(colorAt(260), "#00ff00");
    // Without a sprite nothing is drawn, not even the green tint, and the window's own colour
    // shows.
    bar.SetSprite({});
    EXPECT_EQ(colorAt(260), app.stage.color().name());
}

// Two of the pictures share a sprite but not a colour, and two others share a sprite but not a
// width or a first appearance. Mixing up what they have in common would show as a wrong colour in
// one of the rows.
TEST_F(Widgets, PicturesThatAppearTogetherAreEachDrawnWithTheirOwnSprite) {
    LoadScene(
        "Picture { name: 'Ours'; width: 1000; height: 100; sprite: 'bar/local' }"
        "Picture { name: 'Theirs'; y: 200; width: 1000; height: 100; sprite: 'bar/opponent' }"
        "Picture { name: 'Tinted'; y: 400; width: 1000; height: 100; sprite: 'bar/local'; color: 'lime' }"
        "Picture { name: 'Later'; y: 600; width: 990; height: 100; sprite: 'bar/opponent'; visible: false }");
    // Pictures 200 units apart are 100 pixels apart in the window, so rows 43, 143, 243 and 343
    // fall into one picture each. Column 260 lies inside all of them, the narrowest being 495
    // pixels wide.
    const auto colorAt = [this](int y) { return app.stage.grabWindow().pixelColor(260, y).name(); };
    EXPECT_EQ(colorAt(43), "#2fa8ff");
    EXPECT_EQ(colorAt(143), "#ff5252");
    EXPECT_EQ(colorAt(243), "#00ff00");
    EXPECT_EQ(colorAt(343), app.stage.color().name());

    Named("Later").setVisible(true);
    EXPECT_EQ(colorAt(343), "#ff5252");
}

TEST_F(Widgets, AFadingPictureShowsItsTintAtTheColoursAlpha) {
    LoadScene("Picture { name: 'Glow'; width: 1000; height: 100; sprite: 'bar/opponent' }");
    auto& glow = Named<Picture>("Glow");
    const QColor under = app.stage.color();
    // The usual blend of a colour over the background, per channel. A channel of 255 over 0 at an
    // alpha of 0.75 gives 191.
    const auto blendOf = [&](QColor tint, double alpha) {
        const auto mix = [&](int top, int bottom) { return qRound(top * alpha + bottom * (1 - alpha)); };
        return QColor(mix(tint.red(), under.red()), mix(tint.green(), under.green()),
                      mix(tint.blue(), under.blue()));
    };
    // Two steps of slack per channel leave room for rounding in the drawing.
    const auto isNear = [&](QColor wanted) {
        const QColor shown = app.stage.grabWindow().pixelColor(260, 43);
        return std::abs(shown.red() - wanted.red()) <= 2 && std::abs(shown.green() - wanted.green()) <= 2 &&
               std::abs(shown.blue() - wanted.blue()) <= 2;
    };
    for (const double alpha : {0.75, 0.5, 0.2}) {
        glow.SetColor(QColor::fromRgbF(0, 1, 0, static_cast<float>(alpha)));
        EXPECT_TRUE(isNear(blendOf(Qt::green, alpha))) << alpha;
        // White, but not quite opaque, tints the whole shape too.
        glow.SetColor(QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)));
        EXPECT_TRUE(isNear(blendOf(Qt::white, alpha))) << alpha;
    }
    // Fully opaque white is the one white that leaves the sprite its own colours.
    glow.SetColor(Qt::white);
    EXPECT_TRUE(isNear(QColor("#ff5252")));
}

TEST_F(Widgets, APlainLabelShowsMarkupAsWritten) {
    LoadScene(
        "Label { name: 'Marked'; text: '<b>x</b><img src=\"qrc:/missing.png\">' }"
        "Label { name: 'Bare'; text: 'x' }");
    // Shown as written, the text is 36 characters wide. Read as markup it would shrink to about a
    // single bold x and fail the comparison.
    EXPECT_GT(Named("Marked").width(), 20 * Named("Bare").width());
}

// Adding a locale does not select it, so the English text still shows first. Selecting an unknown
// one keeps the current choice, and a key that the locale lacks is shown in English.
TEST_F(Widgets, AKeyedLabelFollowsTheLocaleAndFallsBackToEnglish) {
    app.localization.Add({"xx", "Test", {{"Table", {{"result.win", "SIEG"}}}}});
    LoadScene("Label { name: 'Win'; textKey: 'result.win' } Label { name: 'Lose'; textKey: 'result.lose' }");
    EXPECT_EQ(Named<Label>("Win").Text(), "WIN");

    app.localization.Select("xx");
    app.localization.Select("not there");
    EXPECT_EQ(Named<Label>("Win").Text(), "SIEG");
    EXPECT_EQ(Named<Label>("Lose").Text(), "LOSE");
}

// A tag counts when its content is valid too: an unknown sprite name, a path or a bad colour turns
// the whole tag into visible text, closing tag included. Of two spaces the second becomes a hard
// one, as styled text would otherwise merge them.
TEST(RichText, KnowsTwoTagsAndEscapesTheRest) {
    const std::pair<QString, QString> cases[] = {
        {"<color=#31D158>a&b</color>", R"(<font color="#31d158">a&amp;b</font>)"},
        {R"(5 <sprite name="Enegry">)",
         R"(5 <img src="qrc:/art/inline/Enegry.svg" width="50" height="50" align="middle">)"},
        {R"(<sprite name="Nope">)", "&lt;sprite name=&quot;Nope&quot;&gt;"},
        {R"(<sprite name="../logo">)", "&lt;sprite name=&quot;../logo&quot;&gt;"},
        {"<img src=http://x>", "&lt;img src=http://x&gt;"},
        {"<color=#zz>a</color>", "&lt;color=#zz&gt;a&lt;/color&gt;"},
        {"a  b\nc", "a &nbsp;b<br>c"},
    };
    for (const auto& [rich, styled] : cases) EXPECT_EQ(RichTextToStyledText(rich, 40), styled);
}

// First and Second are both open from the start, with Second on top. Fixed and Bare stay inactive
// until those two are closed, so they cannot take the earlier keys and taps.
TEST_F(Widgets, APopupClosesByItsButtonATapOutsideItsCardAndEscapeToTheLastOpened) {
    LoadScene(
        "Popup { name: 'First'; cardHeight: 400 }"
        "Popup { name: 'Second'; cardHeight: 400 }"
        "Popup { name: 'Fixed'; cardHeight: 400; closable: false; active: false }"
        "GameObject { name: 'Bare'; active: false; PopupCloser {} }");
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&app.stage, key);
        Step();
    };
    const auto tapAt = [&](QPoint point) {
        QTest::mouseClick(&app.stage, Qt::LeftButton, {}, point);
        Step();
    };
    // Four pixels from the left edge, level with the middle of the popup: beside the card, but
    // still on the dimmed area.
    const QPoint corner = ScreenPoint("First") - QPoint(ScreenPoint("First").x() - 4, 0);

    press(Qt::Key_Escape);
    EXPECT_FALSE(Named("Second").IsActive());
    EXPECT_TRUE(Named("First").IsActive());

    tapAt(ScreenPoint("First"));
    EXPECT_TRUE(Named("First").IsActive()) << "a tap on the card";
    tapAt(ScreenPoint("FirstClose") + QPoint(-300, 20));
    EXPECT_TRUE(Named("First").IsActive()) << "a tap on the title";
    tapAt(corner);
    EXPECT_FALSE(Named("First").IsActive());

    Named("Second").SetActive(true);
    Tap("SecondClose");
    EXPECT_FALSE(Named("Second").IsActive());

    Named("Fixed").SetActive(true);
    Step();
    tapAt(corner);
    press(Qt::Key_Escape);
    EXPECT_TRUE(Named("Fixed").IsActive());

    // Fixed is still open underneath, so this Escape must reach the popup opened last and leave
    // the other alone.
    Named("Bare").SetActive(true);
    Step();
    press(Qt::Key_Escape);
    EXPECT_FALSE(Named("Bare").IsActive()) << "one without a close button hides";
    EXPECT_TRUE(Named("Fixed").IsActive());
}

// At 1600 by 900 the scale is 900 / 1920, which makes the canvas about 506 pixels wide with bars
// of about 547 on both sides. The click at x = 20 is well inside the left bar, and the dimming
// there is seen in the window's own colour.
TEST_F(Widgets, OnAWideWindowAPopupDimsAndClosesOnTheBarsBesideTheCanvasToo) {
    app.stage.resize(1600, 900);
    LoadScene("Popup { name: 'Wide'; cardHeight: 400; active: false }");
    const QColor bare = app.stage.color();
    Named("Wide").SetActive(true);
    Step();
    EXPECT_NE(app.stage.color(), bare);

    QTest::mouseClick(&app.stage, Qt::LeftButton, {}, QPoint(20, 450));
    Step();
    EXPECT_FALSE(Named("Wide").IsActive());
    EXPECT_EQ(app.stage.color(), bare);
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

TEST_F(Widgets, AListInAStillSceneAsksForNoDrawing) {
    LoadScene(
        "ScrollView { name: 'List'; width: 600; height: 400 }"
        "Headline { name: 'Title'; y: 500; width: 600; fontSize: 60; text: 'Woof' }");
    app.stage.show();
    ASSERT_TRUE(WaitFor([this] { return app.stage.isExposed(); }));
    int drawn = 0;
    QObject::connect(&app.stage, &QQuickWindow::frameSwapped, [&] { ++drawn; });
    Named<Label>("Title").SetText("Grrr");
    ASSERT_TRUE(WaitFor([&] { return drawn > 0; }, 5));
    // One change of text is worth one frame. The extra wait gives a widget that keeps asking for
    // redraws the time to push the count past one.
    QTest::qWait(200);
    EXPECT_EQ(drawn, 1);
}

// The same text must give the same pixels after another has been shown in between. The comparison
// with the changed picture proves that the headline was really redrawn.
TEST_F(Widgets, AHeadlineLooksTheSameDrawnAgainAndFollowsItsText) {
    LoadScene("Headline { name: 'Title'; width: 600; fontSize: 60; text: 'Woof' }");
    auto& title = Named<Label>("Title");
    const QImage first = app.stage.grabWindow();
    title.SetText("Grrr");
    const QImage changed = app.stage.grabWindow();
    title.SetText("Woof");
    EXPECT_NE(changed, first);
    EXPECT_EQ(app.stage.grabWindow(), first);
}

}  // namespace
}  // namespace kestrun
