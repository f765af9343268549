/*
 * Runs a real frame loop over the game's window and counts frames through app.time.frame, first
 * across a minimise and restore, then across idle seconds and a mouse move.
 */
#include "engine/frame_loop.h"

#include <QTest>

#include "game_test.h"
#include "support/headless.h"

namespace kestrun {
namespace {

using RealFrames = GameTest;

TEST_F(RealFrames, StopWhileTheWindowIsMinimised) {
    const FrameLoop loop(app);
    ASSERT_TRUE(WaitFor([this] { return app.time.frame > 2; }));

    app.stage.showMinimized();
    ASSERT_TRUE(WaitFor([this] { return app.IsPaused(); }));
    const GameTime paused = app.time;
    QTest::qWait(100);
    EXPECT_EQ(app.time.frame, paused.frame);

    app.stage.showNormal();
    ASSERT_TRUE(WaitFor([&] { return app.time.frame > paused.frame; }));
    // The wait alone takes 100 ms, so 0.09 s leaves a little room for timer rounding.
    EXPECT_GE(app.time.real - paused.real, 0.09) << "real time went on meanwhile";
}

TEST_F(RealFrames, SlowDownWhileNothingIsDrawnOrTouchedAndComeBackAtOnceWhenTouched) {
    app.targetFrameRate = 60;
    const FrameLoop loop(app);
    const auto framesInASecond = [this] {
        const int before = app.time.frame;
        QTest::qWait(1000);
        return app.time.frame - before;
    };
    // Drawn once when shown, then left alone.
    QTest::qWait(2500);
    // At the target of 60 a full-rate second would give about 60 frames, so 25 can only be met by
    // slowing down.
    EXPECT_LE(framesInASecond(), 25);

    QTest::mouseMove(&app.stage, {10, 10});
    EXPECT_GT(framesInASecond(), 35);
}

}  // namespace
}  // namespace kestrun
