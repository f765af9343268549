#include "server/rooms/room_records.h"

#include <gtest/gtest.h>

namespace kestrun {
namespace {

std::string NumberedPlayer(std::size_t number) {
    return "player-" + std::to_string(number);
}

TEST(BattleRecords, AClaimedBattleTakesNoPlaceFromTheNewestOfItsPair) {
    RoomRecords records;
    // A rematch: the first battle of the two is claimed, and later, with many others between, they play
    // again.
    records.RecordBattle("ann", "bob");
    ASSERT_TRUE(records.ClaimBattle("ann", "bob"));
    for (std::size_t i = 0; i + 2 < RoomRecords::MaxBattles; ++i)
        records.RecordBattle(NumberedPlayer(i), "carl");
    records.RecordBattle("ann", "bob");
    records.RecordBattle("dora", "carl");
    EXPECT_TRUE(records.ClaimBattle("ann", "bob"));
    EXPECT_FALSE(records.ClaimBattle("ann", "bob"));

    // With as many unclaimed as are kept, the oldest unclaimed goes first, and no other.
    records.RecordBattle("eve", "carl");
    records.RecordBattle("fred", "carl");
    EXPECT_FALSE(records.ClaimBattle(NumberedPlayer(0), "carl"));
    EXPECT_TRUE(records.ClaimBattle(NumberedPlayer(1), "carl"));
    EXPECT_TRUE(records.ClaimBattle("dora", "carl"));
    EXPECT_TRUE(records.ClaimBattle("fred", "carl"));
}

TEST(BattleRecords, APairPlayedTwiceIsOwedTwoClaimsAndTheOldestIsForgottenFirst) {
    RoomRecords records;
    records.RecordBattle("ann", "bob");
    records.RecordBattle("ann", "bob");
    for (std::size_t i = 0; i + 1 < RoomRecords::MaxBattles; ++i)
        records.RecordBattle(NumberedPlayer(i), "carl");
    EXPECT_TRUE(records.ClaimBattle("ann", "bob"));
    EXPECT_FALSE(records.ClaimBattle("ann", "bob"));
}

}  // namespace
}  // namespace kestrun
