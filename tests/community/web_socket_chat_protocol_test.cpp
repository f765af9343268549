/*
 * Checks the translation between chat messages and the JSON text of socket frames, with no
 * connection involved. Outgoing messages pass through TryBuildEnvelope and WriteJson, while
 * incoming text goes through ReadSocketMessage, which yields a delivery, a server error, a parse
 * failure or nothing. SetMembers and Describe flatten the results into text, so each case is one
 * input beside one expected value. The current time is handed in as a fixed string, which makes
 * the fallback for a missing time comparable.
 */
#include "community/chat/web_socket_chat_protocol.h"

#include <QRegularExpression>

#include "game_test.h"

namespace kestrun {
namespace {

// Where this appears in an expected value, the message or frame brought no time of its own.
constexpr auto EnvelopeNow = "2026-01-02T03:04:05.6780000Z";

/// The envelope's members that are not empty, as "name=value" in the order they are written.
QStringList SetMembers(const WebSocketChatEnvelope& envelope) {
    QStringList set;
    // Reads back the written JSON instead of the struct, so the order checked is the one on the
    // wire. Boost.JSON keeps the members in the order they were parsed, and as_string throws on a
    // member that is not text.
    const auto json = boost::json::parse(WriteJson(envelope)).as_object();
    for (const auto& member : json) {
        const QString value = QString::fromStdString(std::string(member.value().as_string()));
        if (!value.isEmpty()) set << QString::fromStdString(member.key()) + "=" + value;
    }
    return set;
}

TEST(WebSocketChatEnvelopes, APublishedMessageBecomesTheFrameOfItsKind) {
    struct Case {
        const char* what;
        ChatMessage message;
        /// Empty when nothing is sent.
        QStringList members;
    };
    // A blank value counts as missing, so the name " " becomes "Player". A map without "c" takes
    // the channel as its chat_channel. A plain string gets the time but no fallback name, avatar
    // or chat_channel. Text that is blank sends nothing, except in an announcement, which needs
    // none.
    const Case cases[] = {
        {"a lobby line, with the fallbacks for what it lacks",
         ChatPayloadMap{{"id", "m1"}, {"m", "hi"}, {"n", " "}, {"u", "uid"}},
         {"type=chat", "channel=chat_en", "chat_channel=chat_en", "messageId=m1", "message=hi",
          "playerUid=uid", "playerName=Player", "avatarId=avatar_01", QString("createdAt=") + EnvelopeNow}},
        {"a lobby line with all of its own",
         ChatPayloadMap{{"m", "yo"}, {"n", "Rex"}, {"a", "avatar_03"}, {"t", "T"}, {"c", "en"}},
         {"type=chat", "channel=chat_en", "chat_channel=en", "message=yo", "playerName=Rex",
          "avatarId=avatar_03", "createdAt=T"}},
        {"a lobby line without text", ChatPayloadMap{{"m", "  "}, {"n", "Rex"}}, {}},
        {"an announcement, even without text",
         ChatPayloadMap{{"type", "battle_win"}, {"id", "a1"}, {"tk", "k"}, {"w", "Rex"}, {"l", "Fido"}},
         {"type=battle_win", "channel=chat_en", "id=a1", "createdAt=" + QString(EnvelopeNow), "templateKey=k",
          "winnerName=Rex", "loserName=Fido"}},
        {"an announcement's type is case-sensitive",
         ChatPayloadMap{{"type", "BATTLE_WIN"}, {"m", "x"}},
         {"type=chat", "channel=chat_en", "chat_channel=chat_en", "message=x", "playerName=Player",
          "avatarId=avatar_01", QString("createdAt=") + EnvelopeNow}},
        {"a value that is no map",
         QString("plain words"),
         {"type=chat", "channel=chat_en", "message=plain words", QString("createdAt=") + EnvelopeNow}},
        {"a value that is no map, blank", QString(" "), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The padding around the channel has to be gone in the expected "channel=chat_en" of each
        // case.
        const auto envelope = TryBuildEnvelope(" chat_en ", test.message, EnvelopeNow);
        // A refused message compares as an empty list. It cannot be mistaken for a built envelope,
        // as those expected here have at least a type.
        EXPECT_EQ(envelope ? SetMembers(*envelope) : QStringList(), test.members);
    }
}

TEST(WebSocketChatEnvelopes, EveryMemberIsWrittenInItsOrderAsText) {
    const auto envelope = TryBuildEnvelope("c", QString("x"), EnvelopeNow);
    ASSERT_TRUE(envelope);
    const std::string json = WriteJson(*envelope);
    // The short aliases such as "c", "w" and "l" are written too, even when empty.
    EXPECT_THAT(
        json, testing::StartsWith(R"({"type":"chat","channel":"c","chat_channel":"","c":"","messageId":"")"));
    EXPECT_THAT(json, testing::EndsWith(R"("winnerName":"","w":"","loserName":"","l":""})"));
    const auto members = boost::json::parse(json).as_object();
    // All 26 members are there although the message was a single letter, so a receiver finds the
    // same set in a plain line as in an announcement.
    EXPECT_EQ(members.size(), 26);
    EXPECT_TRUE(std::ranges::all_of(members, [](const auto& member) { return member.value().is_string(); }));
    // A subscription frame carries just its type and the trimmed channel, not the full set.
    EXPECT_EQ(WriteSubscriptionEnvelope("subscribe", " chat_en "),
              R"({"type":"subscribe","channel":"chat_en"})");
}

// Tries the alternatives in turn, and what is left over is the frame that calls for no action. A
// payload is written as {key=value, ...}, so the order of its keys is compared as well.
QString Describe(const WebSocketChatIncoming& incoming) {
    if (const auto* delivery = std::get_if<WebSocketChatDelivery>(&incoming)) {
        return delivery->channel + " from " + delivery->sender + ": " + ChatMessage(delivery->payload).Text();
    }
    if (const auto* error = std::get_if<WebSocketChatServerError>(&incoming)) return "error " + error->text;
    if (std::holds_alternative<WebSocketChatParseFailure>(incoming)) return "unreadable";
    return "nothing";
}

TEST(WebSocketChatEnvelopes, AReceivedFrameBecomesAPayloadAnErrorOrNothing) {
    // Types match in any letter case, a missing type means chat and a missing channel means
    // "global". Blank values give way to the next alias: "message" " " yields to "m" "too fast".
    // The channel " en " is trimmed for the delivery but kept as it is in the payload. An
    // announcement without "u" comes from its winner, so "Rex", while one with "u" comes from
    // "p7". An unknown member holding a number is ignored, but a number in "m" makes the whole
    // frame unreadable.
    const std::pair<const char*, QString> cases[] = {
        {"  ", "nothing"},
        {R"({"type":"PONG"})", "nothing"},
        {R"({"type":"Subscribed","channel":"x"})", "nothing"},
        {R"({"type":"Error"})", "error websocket_error"},
        {R"({"type":"error","message":" ","m":"too fast"})", "error too fast"},
        {R"({"m":"hello","u":"p1"})",
         QString("global from p1: {id=, m=hello, n=Player, a=avatar_01, u=p1, t=%1, c=global}")
             .arg(EnvelopeNow)},
        {R"({"type":"chat","c":" en ","message":"","m":"x","player_name":"Rex","avatarId":"avatar_02",)"
         R"("created_at":"T","messageId":"","id":"i2","extra":5})",
         "en from websocket: {id=i2, m=x, n=Rex, a=avatar_02, u=websocket, t=T, c= en }"},
        {R"({"type":"chat","channel":"chat_en","message":" "})", "nothing"},
        {R"({"type":"BATTLE_WIN","channel":"battle","w":"Rex","tk":"k","messageId":"a9"})",
         "battle from Rex: {type=battle_win, id=a9, tk=k, w=Rex, l=, m=}"},
        {R"({"type":"battle_win","winnerName":"Rex","u":"p7"})",
         "global from p7: {type=battle_win, id=, tk=, w=Rex, l=, m=}"},
        {R"({"type":"chat","m":5})", "unreadable"},
        {R"({"type":"chat",)", "unreadable"},
        {"[1]", "unreadable"},
    };
    for (const auto& [frame, expected] : cases) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(Describe(ReadSocketMessage(frame, EnvelopeNow)), expected);
    }
}

TEST(WebSocketChatEnvelopes, NowHasSevenFractionalDigits) {
    // Only the shape is checked, not the moment: seven digits after the point and a closing Z, as
    // in EnvelopeNow.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z$)")
                    .match(WebSocketChatNow())
                    .hasMatch());
}

}  // namespace
}  // namespace kestrun
