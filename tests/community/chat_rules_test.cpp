/*
 * Checks the chat rules that need no scene or running game: reading times, caching messages by
 * language, naming channels, interpreting server replies, lifting the input above the keyboard and
 * cutting text. The tests are independent and call the rules directly with fixed inputs. The time
 * and cache tests share one reference instant, from which their messages are dated.
 */
#include <QTimeZone>

#include "community/chat/chat_history_rules.h"
#include "community/chat/chat_languages.h"
#include "community/chat/chat_message_cache.h"
#include "community/chat/chat_time.h"
#include "community/chat/keyboard_lift.h"
#include "engine/text.h"
#include "game_test.h"

namespace kestrun {
namespace {

const QDateTime Ten = QDateTime(QDate(2024, 1, 1), QTime(10, 0), QTimeZone::utc());

// Dates a message a number of minutes after Ten. Without an id the cache recognises a message by
// sender, instant and text, so two calls with the same arguments make duplicates.
LobbyChatMessageData MessageAt(int minutes, const QString& id = {}, const QString& text = "hi") {
    LobbyChatMessageData message;
    message.MessageId = id;
    message.SenderUid = "u1";
    message.Message = text;
    message.SentAt = Ten.addSecs(60LL * minutes);
    return message;
}

TEST(ChatTimes, ReadZonesAsTheirSendersMeantThem) {
    EXPECT_EQ(ChatTime::ParseUtcTime("2024-01-01T10:00:00Z"), Ten);
    // Seven decimals are accepted, but only whole milliseconds are kept: .1234567 becomes 123 ms.
    EXPECT_EQ(ChatTime::ParseUtcTime("2024-01-01T10:00:00.1234567Z"), Ten.addMSecs(123));
    EXPECT_EQ(ChatTime::ParseUtcTime("2024-01-01T12:00:00+02:00"), Ten);
    // A text without zone is read as local time here, whereas ParseServerTime below takes the same
    // omission as UTC.
    EXPECT_EQ(ChatTime::ParseUtcTime("2024-01-01T10:00:00"),
              QDateTime(QDate(2024, 1, 1), QTime(10, 0), QTimeZone::systemTimeZone()).toUTC());
    EXPECT_EQ(ChatTime::RoundTrip(Ten), "2024-01-01T10:00:00.0000000Z");
    // Ticks are steps of 100 ns counted from the start of year 1.
    EXPECT_EQ(ChatTime::Ticks(Ten), 638'397'000'000'000'000);

    ChatServerMessage stored;
    stored.created_at = "2024-01-01 10:00:00";
    EXPECT_EQ(ChatTime::ParseServerTime(stored), Ten) << "a stored time without zone is UTC";
    // Each field filled in from here on outranks the ones before it: the Unix time comes first,
    // then created_at_utc, then created_at.
    stored.created_at_utc = "2024-01-01T11:00:00Z";
    EXPECT_EQ(ChatTime::ParseServerTime(stored), Ten.addSecs(3600));
    stored.created_at_unix = Ten.toSecsSinceEpoch();
    EXPECT_EQ(ChatTime::ParseServerTime(stored), Ten);
    stored.created_at_unix = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(ChatTime::ParseServerTime(stored), Ten.addSecs(3600)) << "beyond the range: the next rule";

    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Empty, unreadable and out-of-range times become the current time. As that cannot be known
    // exactly, it is enclosed between two readings of the clock.
    for (const QString text : {"", "  ", "yesterday", "99999-01-01T00:00:00Z", "0000-01-01T00:00:00Z"}) {
        const QDateTime read = ChatTime::ParseUtcTime(text);
        EXPECT_GE(read, before) << text.toStdString();
        EXPECT_LE(read, QDateTime::currentDateTimeUtc()) << text.toStdString();
    }
}

TEST(ChatCache, KeepsEachMessageOnceInTimeOrderAndTrimsTheOldest) {
    ChatMessageCache cache;
    EXPECT_TRUE(cache.StoreMessageInCache("en", MessageAt(5, "b"), 80));
    EXPECT_TRUE(cache.StoreMessageInCache("en", MessageAt(1), 80));
    EXPECT_TRUE(cache.StoreMessageInCache("en", MessageAt(5, "a"), 80));
    EXPECT_FALSE(cache.StoreMessageInCache("EN", MessageAt(9, "b"), 80)) << "the same id";
    EXPECT_FALSE(cache.StoreMessageInCache("en", MessageAt(1), 80)) << "sender, instant and text";
    EXPECT_TRUE(cache.StoreMessageInCache("en", MessageAt(1, {}, "other"), 80));
    QStringList order;
    for (const auto& message : *cache.Messages("en")) order << message.MessageId + message.Message;
    // Messages of the same minute are ordered by id: a was stored after b and still stands before
    // it.
    EXPECT_EQ(order, QStringList({"hi", "other", "ahi", "bhi"}));

    // Ninety more join the four already there, and 94 - 80 = 14 have to go: those four and the
    // minutes 10 to 19. Minute 20 is then the oldest.
    for (int minute = 10; minute < 100; ++minute) cache.StoreMessageInCache("en", MessageAt(minute), 80);
    ASSERT_EQ(cache.Messages("en")->size(), 80);
    EXPECT_EQ(cache.Messages("en")->front().SentAt, Ten.addSecs(60LL * 20));
    // True means the message was accepted as new, not that it is still there: older than all 80
    // others, it is the one trimmed.
    EXPECT_TRUE(cache.StoreMessageInCache("en", MessageAt(1), 80)) << "its key left with it";
    EXPECT_EQ(cache.Messages("en")->front().SentAt, Ten.addSecs(60LL * 20)) << "and it was trimmed at once";

    // Made-up languages cannot grow the cache without end, and the selected one stays.
    for (int language = 0; language < 3 * ChatMessageCache::MaxLanguages; ++language)
        cache.StoreMessageInCache(QString("x%1").arg(language), MessageAt(200 + language), 80, "en");
    EXPECT_EQ(cache.LanguageCount(), ChatMessageCache::MaxLanguages);
    EXPECT_NE(cache.Messages("en"), nullptr);
    EXPECT_NE(cache.Messages(QString("x%1").arg(3 * ChatMessageCache::MaxLanguages - 1)), nullptr);
}

TEST(ChatLanguageKeys, AreNormalizedAndGetTheirChannels) {
    EXPECT_EQ(ChatLanguages::NormalizeLanguageKey("  ZH_cn "), "zh_cn");
    // Characters that do not belong in a key are removed, not replaced. If nothing is left, as in
    // the next line, the channel is global.
    EXPECT_EQ(ChatLanguages::NormalizeLanguageKey("pt-BR!é"), "pt-br");
    EXPECT_EQ(ChatLanguages::NormalizeMessageChannel(" ?? "), "global");
    EXPECT_EQ(ChatLanguages::GetDefaultPhotonChannelName("GLOBAL"), "global");
    EXPECT_EQ(ChatLanguages::GetDefaultPhotonChannelName("fil"), "chat_fil");
}

TEST(ChatHistoryRules, ConvertStoredMessagesAndReadSaveReplies) {
    // Addresses ending in an earlier script name, whatever the capitals, are replaced by the new
    // one, and so is a blank. Any other address is kept, only trimmed.
    EXPECT_EQ(ChatHistoryRules::NormalizeSerializedServerUrls(" http://a/CHAT_MESSAGES.PHP ", "new"), "new");
    EXPECT_EQ(ChatHistoryRules::NormalizeSerializedServerUrls("http://a/chat_messages_v2.php", "new"), "new");
    EXPECT_EQ(ChatHistoryRules::NormalizeSerializedServerUrls("  ", "new"), "new");
    EXPECT_EQ(ChatHistoryRules::NormalizeSerializedServerUrls(" http://a/mine.php ", "new"),
              "http://a/mine.php");
    // The limit is held between 1 and 100, and the channel is escaped for use in an address.
    EXPECT_EQ(ChatHistoryRules::HistoryAddress("h", 500, "zh cn"), "h?limit=100&channel=zh%20cn");
    EXPECT_EQ(ChatHistoryRules::HistoryAddress("h", 0, "en"), "h?limit=1&channel=en");

    struct Reply {
        int band;
        int canChat;
        std::optional<bool> banned;
    };
    // A band of 0 or more decides alone, so 2 bans although can_chat is 1. At -1 a can_chat of 0
    // bans, and a 1 says nothing, which gives an empty result and not false.
    for (const Reply reply : {Reply{0, 0, false}, Reply{2, 1, true}, Reply{-1, 0, true}, Reply{-1, 1, {}}}) {
        ChatSubmitResponse answer;
        answer.band = reply.band;
        answer.can_chat = reply.canChat;
        EXPECT_EQ(ChatHistoryRules::BanFromSubmitResponse(answer), reply.banned)
            << reply.band << " " << reply.canChat;
    }
}

TEST(KeyboardLiftMaths, RisesAboveTheKeyboardAndEasesThere) {
    const KeyboardLift::Settings settings;
    // With no keyboard height reported, a share of the screen is used: 2400 x 0.42 = 1008, halved
    // by the scale of 2 to 504, plus a margin of 12.
    EXPECT_FLOAT_EQ(KeyboardLift::GetKeyboardLiftCanvasUnits(settings, 0, 2400, 2), 516);
    // A scale of 0 counts as 1, so 800 + 12.
    EXPECT_FLOAT_EQ(KeyboardLift::GetKeyboardLiftCanvasUnits(settings, 800, 2400, 0), 812);
    KeyboardLift::Settings tall;
    tall.fallbackKeyboardScreenRatio = 3;
    // The ratio is capped at 1, the whole screen: 100 + 12.
    EXPECT_FLOAT_EQ(KeyboardLift::GetKeyboardLiftCanvasUnits(tall, 0, 100, 1), 112);
    // One step covers 14 times the frame time of the remaining way: 14/60 of 60 is 14. At 0.1 s
    // the share would be 1.4; it is capped at 1, so the target is reached and not overshot. The x
    // value stays.
    EXPECT_NEAR(KeyboardLift::Step(settings, {5, 0}, 60, 1.0f / 60).y(), 14, 1e-4);
    EXPECT_EQ(KeyboardLift::Step(settings, {5, 0}, 60, 0.1f), QVector2D(5, 60));

    ChatScrollPosition noted;
    noted.contentPosition = {3, 100};
    noted.contentHeight = 1000;
    // The content grew by 200. With 1 as the second argument the position holds; with 0 the whole
    // growth is taken off, 100 - 200 = -100.
    EXPECT_EQ(noted.RestoredContentPosition(1200, 1), QVector2D(3, 100));
    EXPECT_EQ(noted.RestoredContentPosition(1200, 0), QVector2D(3, -100));
}

TEST(WholeCharacterCuts, NeverSplitASurrogatePair) {
    // This character takes two UTF-16 units, so a cut after three units of the text below would
    // fall inside it.
    const QString dog = "🐶";
    EXPECT_EQ(LeftWholeUnits("ab" + dog, 3), "ab");
    EXPECT_EQ(LeftWholeUnits("ab" + dog, 4), "ab" + dog);
    EXPECT_EQ(LeftWholeUnits(dog, 1), "");
    EXPECT_EQ(LeftWholeUnits("abc", 0), "");
}

}  // namespace
}  // namespace kestrun
