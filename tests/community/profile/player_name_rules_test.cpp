/*
 * Checks the name rules without a scene or a server: how long a name counts, which characters it
 * may have, and the text of the counter. Length is measured in text elements, so what a reader
 * sees as one character counts once.
 */
#include "community/profile/player_name_rules.h"

#include <gtest/gtest.h>

namespace kestrun {
namespace {

TEST(PlayerNameRules, CountTextElementsAndRefuseWhatIsNoLetterDigitSpaceOrHash) {
    const QString a24(24, 'a');
    // Three code units, a letter with two marks, that count as one element: 23 letters plus this
    // one are 24 and still valid.
    const QString combining = QString("e") + QChar(0x0301) + QChar(0x0323);
    // Marks without a base letter count one by one, so two of them and a letter make 3. The emoji
    // is a surrogate pair but adds one, as does half a pair. Four plain spaces count as 4, yet a
    // name of nothing but spaces is refused.
    const struct {
        QString name;
        int length;
        bool valid;
    } cases[] = {
        {a24, 24, true},
        {a24 + "a", 25, false},
        {combining, 1, true},
        {QString(23, 'a') + combining, 24, true},
        {QString(QChar(0x0301)) + QChar(0x0301) + "a", 3, true},
        {"Rex #1 the 2nd", 14, true},
        {"Ngọc Anh", 8, true},
        {"Ковбой", 6, true},
        {"강아지 멍멍", 6, true},
        {"柴犬太郎", 4, true},
        {"สุนัขเห่า", 6, true},
        {"कुत्ता", 3, true},
        {"ခွေး", 1, true},
        {"Rex🐶", 4, false},
        {"Rex.", 4, false},
        {"Rex-1", 5, false},
        {"Rex_1", 5, false},
        {"R*x", 3, false},
        {"Rex\tDog", 7, false},
        {QString("Rex") + QChar(0x00a0) + "Dog", 7, false},
        {QString("Rex") + QChar(0x200d), 4, false},
        {QString("Rex") + QChar(0xd83d), 4, false},
        {"", 0, false},
        {"    ", 4, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(PlayerNameRules::TextElementCount(test.name), test.length) << test.name.toStdString();
        EXPECT_EQ(PlayerNameRules::IsValidName(test.name), test.valid) << test.name.toStdString();
    }
}

TEST(PlayerNameRules, TheCounterTurnsRedPastTheLimit) {
    EXPECT_EQ(PlayerNameRules::CharacterCountText(""), "0/24");
    EXPECT_EQ(PlayerNameRules::CharacterCountText(QString(24, 'x')), "24/24");
    EXPECT_EQ(PlayerNameRules::CharacterCountText(QString(25, 'x')), "<color=red>25</color>/24");
    EXPECT_EQ(PlayerNameRules::CharacterCountText("  ab  "), "6/24") << "the raw input is counted";
}

}  // namespace
}  // namespace kestrun
