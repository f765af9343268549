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
    EXPECT_GE(app.time.real - paused.real, 0.09) << "real time went on meanwhile";
}

}  // namespace
}  // namespace kestrun
