/*
 * Runs the tests after gmock has taken its own flags out of the arguments, with one Headless set
 * up around them all.
 */
#include <gmock/gmock.h>

#include "support/headless.h"

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    const kestrun::Headless headless(argc, argv);
    return RUN_ALL_TESTS();
}
