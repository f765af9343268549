/*
 * Runs the lobby chat as a player meets it, through its scene, input field, rows, language tabs
 * and popup. Outgoing text is cleaned, shown at once, sent over the realtime channel and saved to
 * the server; incoming messages and stored history pass through a cache kept by language and
 * become rows in the full list and the mini chat. The tests play the other side by handing
 * messages to the manager's callbacks, scripting server replies and cutting the realtime service.
 * Language choices are read from the settings at start-up, so they have to be set before Enter.
 */
#include "community/chat/chat_time.h"
#include "community/chat/lobby_chat_message_item_ui.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/player/match_player_data.h"
#include "engine/json.h"
#include "engine/text.h"
#include "game_test.h"

namespace kestrun {
namespace {

// Read once when the program starts, so payloads that use the default all carry the same instant.
const QString Now = ChatTime::RoundTrip(QDateTime::currentDateTimeUtc());

ChatPayloadMap Payload(const QString& id, const QString& text, const QString& time = Now,
                       const QString& language = {}) {
    ChatPayloadMap map{{"id", id}, {"m", text}, {"n", "Pip"}, {"a", "avatar_02"}, {"u", "p1"}, {"t", time}};
    // Without this entry a message counts for the language currently shown.
    if (!language.isEmpty()) map.Insert("c", language);
    return map;
}

class LobbyChatTest : public GameTest {
protected:
    /// The lobby's chat in a scene of its own; `adjust` sets it up before its first frame.
    void Enter(const std::function<void(LobbyPhotonChatManager&)>& adjust = {}) {
        LoadScene("LobbyChat {} Toasts {}");
        chat = &Named<LobbyPhotonChatManager>("LobbyChat");
        if (adjust) adjust(*chat);
        // A few frames let the chat start up and its first history request be answered.
        Step(3);
    }
    void Receive(const QList<ChatMessage>& messages, const QString& channel = {}) {
        QStringList senders;
        for (qsizetype i = 0; i < messages.size(); ++i) senders << "sender";
        // Without a channel the message arrives on the one the chat is using now, whatever
        // language is selected.
        chat->OnSharedPhotonChatMessages(channel.isEmpty() ? chat->ChannelName() : channel, senders,
                                         messages);
    }
    static QStringList Texts(const QQueue<QPointer<GameObject>>& rows) {
        QStringList texts;
        for (const auto& row : rows) {
            // Rows are held by weak pointers and may be gone or switched off, so only live, active
            // ones count as shown.
            if (row && row->IsActive()) texts << row->Get<LobbyChatMessageItemUI>()->CurrentData()->Message;
        }
        return texts;
    }
    QStringList Rows() const { return Texts(chat->MessageItemsOnly()); }
    QStringList MiniRows() const { return Texts(chat->MiniMessageItemsOnly()); }
    int DayRows() const {
        return static_cast<int>(std::ranges::count_if(chat->SpawnedItems(), [](const auto& row) {
            // The word template is needed because the type of row is only known when this generic
            // lambda is instantiated; without it the angle bracket would be read as a comparison.
            return row && row->IsActive() && row->template Get<LobbyChatDayItemUI>();
        }));
    }
    InputField& Input() { return Named<InputField>("ChatInput"); }
    void Send(const QString& text) {
        Input().SetText(text);
        // Sends directly, without a tap on the button, so a test can also try it while the button
        // is disabled.
        chat->SendCurrentInput();
    }
    // Counts by the channel in the address, which history requests carry.
    int HistoryRequests(const QString& language = "global") { return http->Count("channel=" + language); }

    LobbyPhotonChatManager* chat = nullptr;
};

TEST_F(LobbyChatTest, SendsLiveWhenSubscribedAndShowsItsOwnEchoOnce) {
    Enter();
    ASSERT_TRUE(RunUntil([this] { return chat->Subscription().isSubscribed; }, 5));
    Send("  hello  ");
    // Shown before any frame has run: the row does not wait for the service or the server.
    EXPECT_EQ(Rows(), QStringList{"hello"});
    EXPECT_EQ(MiniRows(), QStringList{"hello"});
    EXPECT_EQ(Input().Text(), "");
    // Time for the service to send the message back; the echo is recognised by its id.
    RunFor(1);
    EXPECT_EQ(Rows(), QStringList{"hello"}) << "the service's copy has the same id";
    EXPECT_EQ(http->Count(R"("message":"hello")"), 1) << "also saved";

    // The service takes only so many at once; a refused one is only saved, or kept in the field.
    chat->saveMessagesToServer = false;
    // Saving is off now, so a refused message has nowhere to go. It stays in the field, which is
    // how the loop recognises it and stops.
    int refused = 0;
    for (int i = 0; i < 30 && refused == 0; ++i) {
        Send(QString("burst %1").arg(i));
        refused += Input().Text() == QString("burst %1").arg(i);
    }
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(Rows().contains(Input().Text()));
    EXPECT_EQ(TakeLines("saving to VPS only"), 1);
}

TEST_F(LobbyChatTest, WithoutTheRealtimeChannelSavesOrRefusesAndGuardsItsSender) {
    realtime->isDown = true;
    Enter([](LobbyPhotonChatManager& chat) { chat.emptyMessageToast = "Write something"; });
    // Only spaces: the player gets the toast and nothing is posted.
    Send("   ");
    EXPECT_EQ(Named("Toast").FindInChildren<Label>()->Text(), "Write something");
    EXPECT_EQ(http->Count("POST"), 0);

    // Without the channel the server alone takes the message. That is enough for it to be shown
    // and the field to be cleared.
    Send("only saved");
    EXPECT_EQ(Rows(), QStringList{"only saved"});
    EXPECT_EQ(Input().Text(), "");
    EXPECT_EQ(TakeLines("Chat send using VPS fallback"), 1);
    Step(2);
    EXPECT_EQ(http->Count(R"("message":"only saved")"), 1);

    chat->saveMessagesToServer = false;
    // With neither way open the message gets no row and stays in the field, so the player can try
    // again.
    Send("lost");
    EXPECT_EQ(Rows(), QStringList{"only saved"});
    EXPECT_EQ(Input().Text(), "lost");
    EXPECT_EQ(TakeLines("VPS saving disabled"), 1);

    MatchPlayerData::SavePlayerBandStatus(true);
    chat->saveMessagesToServer = true;
    Send("banned");
    EXPECT_EQ(Rows(), QStringList{"only saved"});
    // The button follows the ban on the next frame, both when it is set and when it is lifted.
    Step();
    EXPECT_FALSE(Named<Button>("ChatSend").IsInteractable());
    MatchPlayerData::SavePlayerBandStatus(false);
    Step();
    EXPECT_TRUE(Named<Button>("ChatSend").IsInteractable());
    TakeWarnings("[Realtime Chat] Disconnected");
}

TEST_F(LobbyChatTest, SaveRepliesSetTheBanOnlyWhenTheySaySo) {
    realtime->isDown = true;
    Enter();
    struct Case {
        const char* reply;
        bool bannedBefore;
        bool bannedAfter;
    };
    // In order: can_chat 0 bans; band -1 with can_chat 1 says nothing; an empty reply changes
    // nothing; band 0 lifts a ban that was in place.
    for (const Case test :
         {Case{R"({"can_chat":0})", false, true}, Case{R"({"band":-1,"can_chat":1})", false, false},
          Case{"{}", false, false}, Case{R"({"status":"ok","band":0})", true, false}}) {
        // A ban that came while the save was under way.
        http->hold = "chat_messages_v3.php";
        Send("hi");
        // Set only after Send, since a banned player's message would not be sent and there would
        // be no reply to test.
        MatchPlayerData::SavePlayerBandStatus(test.bannedBefore);
        http->scripted = {{"", test.reply}};
        http->Release();
        Step(2);
        EXPECT_EQ(MatchPlayerData::IsPlayerBanned(), test.bannedAfter) << test.reply;
        EXPECT_EQ(Named<Button>("ChatSend").IsInteractable(), !test.bannedAfter) << test.reply;
        // The next case has to begin unbanned, or its own message would be refused.
        MatchPlayerData::SavePlayerBandStatus(false);
    }
    TakeWarnings("[Realtime Chat] Disconnected");
}

TEST_F(LobbyChatTest, NothingShownOrSentHidesWhatCouldMakeItPoseAsAnother) {
    Enter();
    ASSERT_TRUE(RunUntil([this] { return chat->Subscription().isSubscribed; }, 5));
    // The override, the null character and the zero-width space would change how the text reads
    // without being seen; the name below gets similar ones. All of them are removed, so the row
    // shows plain Pip.
    ChatPayloadMap posing = Payload("p", QString("hi\u202E there") + QChar(0) + "\u200B");
    posing.Insert("n", "P\u200Bi\u2066p\u200F");
    Receive({posing});
    ASSERT_EQ(Rows(), QStringList{"hi there"});
    const auto* row = chat->MessageItemsOnly().back()->Get<LobbyChatMessageItemUI>();
    // The isolating marks around the name are added by the row itself, after the sender's own have
    // been taken out.
    EXPECT_EQ(row->nameText->Text(), IsolateDirection("Pip")) << "set apart, and nothing inside";

    Send(" he\u200Bl\u2060lo\u202E ");
    EXPECT_EQ(Rows().last(), "hello");
    Step(2);
    // The cleaned text is also what the server stores, not what was typed.
    EXPECT_EQ(http->Count(R"("message":"hello")"), 1);
    // Made up of invisible characters only, this is empty after cleaning, so it is not sent and
    // the field keeps it.
    Send("\u200B\u202E");
    EXPECT_EQ(Input().Text(), "\u200B\u202E") << "nothing left to send";
}

TEST_F(LobbyChatTest, ReceivedMessagesAreMaskedAndShownOnceInTheirOwnLanguage) {
    Enter();
    const QString earlier = ChatTime::RoundTrip(QDateTime::currentDateTimeUtc().addSecs(-5));
    // Six messages give three rows. The second a repeats an id, the second without id matches the
    // first in sender, time and text, and VI belongs to another language and goes only into that
    // cache. The blank language counts as the current one.
    Receive({Payload("a", "what the fuck"), Payload("a", "again"), Payload({}, "no id", earlier),
             Payload({}, "no id", earlier), Payload("v", "xin chào", Now, "VI"),
             Payload("n", "plain?", Now, " ")});
    Receive({QString("just text")});
    Receive({Payload("b", "elsewhere")}, "chat_en");
    // New rows are added as they arrive: the one without an id is dated five seconds earlier and
    // still stands second. The message from the other channel is not among them.
    EXPECT_EQ(Rows(), QStringList({"what the ****", "no id", "plain?", "just text"}));
    EXPECT_EQ(MiniRows(), QStringList({"plain?", "just text"}));
    ASSERT_NE(chat->Cache().Messages("vi"), nullptr);
    EXPECT_EQ(chat->Cache().Messages("vi")->front().Message, "xin chào");

    // Whatever it holds, a message is plain text set apart from its row, without its controls and overrides.
    const QString odd = "<b>bold</b><img src='x'>\u202Eevil\u0007" + QString(300, QChar(0x0301));
    Receive({Payload("c", odd)});
    const auto* row = chat->MessageItemsOnly().back()->Get<LobbyChatMessageItemUI>();
    EXPECT_FALSE(row->messageText->IsRichText());
    // The tags stay as visible letters because the label is not rich text. The override and the
    // bell character are gone, but the 300 combining marks remain.
    EXPECT_EQ(row->messageText->Text(),
              IsolateDirection("<b>bold</b><img src='x'>evil" + QString(300, QChar(0x0301))));
    // Stacked marks can rise far above their line, so the row clips them before they cover its
    // neighbours.
    EXPECT_TRUE(chat->MessageItemsOnly().back()->clip());
}

TEST_F(LobbyChatTest, DayRowsSeparateTheDaysAndOutliveTrimmedMessages) {
    // A limit of 0 is raised to 10 rows.
    Enter([](LobbyPhotonChatManager& chat) { chat.maxVisibleMessages = 0; });
    const QDateTime today = QDateTime::currentDateTime();
    // Day rows go by the player's local date, so the days are counted in local time and only the
    // payload is turned into UTC.
    const QDateTime yesterday = today.addDays(-1);
    Receive({Payload("y", "yesterday", ChatTime::RoundTrip(yesterday.toUTC()))});
    for (int i = 0; i < 12; ++i) Receive({Payload(QString::number(i), QString("today %1").arg(i))});
    // Thirteen messages for ten rows: yesterday's and the first two of today are trimmed, which
    // leaves today 2 to today 11.
    EXPECT_EQ(Rows().size(), 10);
    EXPECT_EQ(Rows().front(), "today 2");
    // Yesterday's day row stays at the top although its only message has been trimmed.
    EXPECT_EQ(DayRows(), 2);
    EXPECT_EQ(chat->SpawnedItems().front()->Get<LobbyChatDayItemUI>()->dayText->Text(),
              yesterday.toString("yyyy-MM-dd"));
    EXPECT_EQ(MiniRows(), QStringList({"today 10", "today 11"}));

    // Any sender may date a message on any day; the oldest day rows go at the bound.
    for (int day = 0; day < LobbyPhotonChatManager::MaxDayRows + 20; ++day)
        Receive({Payload(QString("d%1").arg(day), "old",
                         ChatTime::RoundTrip(today.addDays(-400 + day).toUTC()))});
    // Twenty more days than fit were received, each with a row of its own; day rows have this
    // bound because the limit on messages does not remove them.
    EXPECT_EQ(DayRows(), LobbyPhotonChatManager::MaxDayRows);
}

TEST_F(LobbyChatTest, AMiniChatOfOneRowOrNoneKeepsTheNewest) {
    // A limit of 0 is treated as 1, so both cases end with the newest message alone.
    for (const int limit : {0, 1}) {
        Enter([limit](LobbyPhotonChatManager& chat) { chat.miniMaxVisibleMessages = limit; });
        for (const QString id : {"1", "2", "3"}) Receive({Payload(id, "message " + id)});
        EXPECT_EQ(MiniRows(), QStringList{"message 3"}) << limit;
    }
}

TEST_F(LobbyChatTest, HistoryReplacesTheCacheAndHoldsItsCooldown) {
    api::ChatSubmitRequest<> stored{"s1", "p9", "Rex", "avatar_03", "global", "from the server"};
    // Stored before Enter, so that the start-up request finds it.
    http->server.chat.Add(stored, 1'800'000'000);
    Enter([](LobbyPhotonChatManager& chat) { chat.serverHistoryLimit = 500; });
    // The configured 500 is cut to 100 before it goes into the address.
    EXPECT_EQ(http->Count("chat_messages_v3.php?limit=100&channel=global"), 1);
    EXPECT_EQ(Rows(), QStringList{"from the server"});
    const auto& first = *chat->MessageItemsOnly().front()->Get<LobbyChatMessageItemUI>()->CurrentData();
    EXPECT_EQ(first.SentAt, QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc()));

    chat->OpenChatPopup();
    chat->OpenChatPopup();
    EXPECT_EQ(HistoryRequests(), 1) << "the start-up load began the cooldown";

    Receive({Payload("live", "live only")});
    // Long enough for the cooldown to end, so the next opening asks the server again.
    RunFor(31);
    // The first entry is one minute later than the second, so the list is sorted by time on
    // arrival. The blank message is dropped, and the Vietnamese one goes into its own cache.
    http->scripted = {{"", R"({"status":"OK","messages":[
        {"message_id":"h2","player_uid":"","player_name":"","message":"anonymous","created_at_unix":1704103260},
        {"message_id":"h1","player_uid":"p3","message":"older","created_at_utc":"2024-01-01T10:00:00Z"},
        {"message_id":"blank","message":"  "},
        {"message_id":"vi1","message":"chào","chat_channel":"vi"}]})"}};
    chat->OpenChatPopup();
    // The second opening comes before the reply and still asks nothing: the cooldown counts from
    // the request.
    chat->OpenChatPopup();
    Step(2);
    EXPECT_EQ(HistoryRequests(), 2);
    // The reply replaces what was cached, so the live message received before it is gone as well.
    EXPECT_EQ(Rows(), QStringList({"older", "anonymous"}));
    const auto& anonymous = *chat->MessageItemsOnly().back()->Get<LobbyChatMessageItemUI>()->CurrentData();
    EXPECT_EQ(anonymous.SenderUid, "unknown");
    EXPECT_EQ(anonymous.SenderName, "Player");
    EXPECT_FALSE(chat->MessageItemsOnly().back()->Get<LobbyChatMessageItemUI>()->OpensProfileOnTap());
    EXPECT_EQ(chat->Cache().Messages("vi")->size(), 1);

    RunFor(31);
    // A successful reply that has no messages field is not taken as an empty history, so the rows
    // stay.
    http->scripted = {{"", R"({"status":"ok"})"}};
    chat->OpenChatPopup();
    Step(2);
    EXPECT_EQ(Rows(), QStringList({"older", "anonymous"})) << "a reply without messages changes nothing";
}

TEST_F(LobbyChatTest, StoredLanguagesAreMendedAndTheServersListsApplied) {
    struct Stored {
        const char* selected;
        const char* expected;
        const char* dynamicTab;
    };
    // The first key is valid once trimmed and in lower case; as it has no fixed tab, it takes the
    // dynamic one in place of the stored es. The second is not offered, so the choice falls back
    // to global and es keeps its tab.
    for (const Stored stored :
         {Stored{" ZH_CN ", "zh_cn", "简体中文"}, Stored{"zh-TW", "global", "Español"}}) {
        app.settings.SetString(LobbyPhotonChatManager::LanguagePrefsKey, stored.selected);
        app.settings.SetString(LobbyPhotonChatManager::DynamicLanguagePrefsKey, "es");
        Enter();
        EXPECT_EQ(chat->SelectedLanguageKey(), stored.expected);
        EXPECT_EQ(chat->ChannelName(), chat->Languages().GetPhotonChannelName(stored.expected));
        EXPECT_EQ(chat->LanguageTabs()[4]->labelTexts.front()->Text(), stored.dynamicTab);
    }

    auto config = ReadJson<ChatLanguageConfigResponse>(R"({"status":"ok","default_extra_key":" JA ",
        "fixed_languages":[],"languages":[{"key":"ja","label":"日本語"},{"key":"en"},{"key":"xx"}]})");
    chat->ApplyLanguageConfig(config.record.value());
    // An empty fixed list leaves the four existing languages in place.
    EXPECT_EQ(chat->Languages().FixedLanguageKeys(), QStringList({"global", "en", "vi", "pt"}));
    // English is left out of the extras because it already has a fixed tab; the unknown xx is
    // accepted and, without a label, shows its key.
    EXPECT_EQ(chat->Languages().ExtraLanguageKeys(), QStringList({"ja", "xx"}));
    EXPECT_EQ(chat->DynamicLanguageKey(), "ja");
    EXPECT_EQ(chat->Languages().GetPhotonChannelName("xx"), "chat_xx");
    EXPECT_EQ(chat->Languages().Find("xx")->label, "xx");
    EXPECT_EQ(chat->LanguageTabs()[4]->labelTexts.front()->Text(), "日本語");
    const auto active = std::ranges::count_if(chat->SpawnedLanguageItems(),
                                              [](const auto& row) { return row->Object().IsActive(); });
    // One row for each extra language, ja and xx; rows that are switched off are not counted.
    EXPECT_EQ(active, 2);

    config = ReadJson<ChatLanguageConfigResponse>(R"({"status":"ok","languages":[]})");
    chat->ApplyLanguageConfig(config.record.value());
    // With no extra language left there is nothing for the dynamic tab, so its key is emptied and
    // the tab hidden.
    EXPECT_EQ(chat->DynamicLanguageKey(), "");
    EXPECT_FALSE(chat->LanguageTabs()[4]->Object().IsActive()) << "no fifth fixed language either";
}

TEST_F(LobbyChatTest, TheTabForAllSpeaksThePlayersLanguageAndTheOthersTheirOwn) {
    Enter();
    const auto tab = [this](int i) { return chat->LanguageTabs()[i]->labelTexts.front()->Text(); };
    EXPECT_EQ(tab(0), "Global");
    EXPECT_EQ(tab(1), "English");
    app.localization.Select("ja");
    // The label changes as soon as the language is selected, without a frame in between.
    EXPECT_EQ(tab(0), "全体");
    EXPECT_EQ(tab(1), "English");
}

TEST_F(LobbyChatTest, TheDynamicTabIsClampedIntoTheTabs) {
    // Of five tabs, 9 becomes the last and -3 the first. In the second case the dynamic language
    // takes the place of Global, and the fifth tab stays hidden because there are only four fixed
    // languages.
    for (const int index : {9, -3}) {
        Enter([index](LobbyPhotonChatManager& chat) { chat.dynamicTabIndex = index; });
        QStringList labels;
        for (const auto& tab : chat->LanguageTabs())
            labels << (tab->Object().IsActive() ? tab->labelTexts.front()->Text() : "-");
        EXPECT_EQ(labels, index > 0 ? QStringList({"Global", "English", "Tiếng Việt", "Português", "Español"})
                                    : QStringList({"Español", "English", "Tiếng Việt", "Português", "-"}));
    }
}

TEST_F(LobbyChatTest, SwitchingLanguagesMovesTheChannelAndRefreshesOnce) {
    Enter();
    ASSERT_TRUE(RunUntil([this] { return chat->Subscription().isSubscribed; }, 5));
    Receive({Payload("g", "global talk")});
    chat->OpenChatPopup();
    // The global tab is already selected, so the tap must not clear or reload the rows.
    Tap("ChatTab0");
    Step(3);
    EXPECT_EQ(Rows(), QStringList{"global talk"}) << "the selected tab changes nothing";

    chat->SelectLanguage("en");
    // Two choices in the same frame: the refresh runs once, for the last one, and no request for
    // en is sent.
    chat->SelectLanguage("vi");
    EXPECT_TRUE(chat->IsLanguageContentRefreshRunning());
    EXPECT_EQ(chat->ChannelName(), "chat_vi");
    Step(3);
    EXPECT_FALSE(chat->IsLanguageContentRefreshRunning());
    EXPECT_EQ(HistoryRequests("vi"), 1);
    EXPECT_EQ(HistoryRequests("en"), 0);
    // Nothing is stored for vi, and the rows of the language just left must not remain.
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(app.settings.GetString(LobbyPhotonChatManager::LanguagePrefsKey), "vi");
    ASSERT_TRUE(RunUntil([this] { return chat->Subscription().isSubscribed; }, 5));

    // Back within the cooldown: the cache shows what was there.
    Tap("ChatTab0");
    Step(3);
    EXPECT_EQ(Rows(), QStringList{"global talk"});
    // Still the single request from start-up; the row came from the cache.
    EXPECT_EQ(HistoryRequests(), 1);
}

TEST_F(LobbyChatTest, ARefusedSubscriptionWaitsForThePeriodicCheck) {
    Enter();
    ASSERT_TRUE(RunUntil([this] { return chat->Subscription().isSubscribed; }, 5));
    // Takes the lines logged while connecting, so the counts below begin at zero.
    TakeLines("Chat subscribing: ");
    chat->OnSharedPhotonChatUnsubscribed({});
    // Channels and results are parallel lists: the chat's own channel is second and its result is
    // false. The success of the other channel must not be taken for its own.
    chat->OnSharedPhotonChatSubscribed({"other", chat->ChannelName()}, {true, false});
    EXPECT_FALSE(chat->Subscription().isSubscribed);
    RunFor(1);
    // A refusal brings no new try at once; the periodic check makes the next one within the
    // following five seconds, and only one.
    EXPECT_EQ(TakeLines("Chat subscribing: "), 0);
    RunFor(5);
    EXPECT_EQ(TakeLines("Chat subscribing: "), 1);
}

TEST_F(LobbyChatTest, AReaderOfOlderMessagesKeepsThemInView) {
    Enter();
    chat->OpenChatPopup();
    QList<ChatMessage> many;
    for (int i = 0; i < 30; ++i) many << Payload(QString("m%1").arg(i), QString("message %1").arg(i));
    Receive(many);
    auto& list = Named<ScrollView>("ChatList");
    // A position of 0 is the bottom, where the newest message stands.
    EXPECT_EQ(list.VerticalNormalizedPosition(), 0);
    // The content must be much taller than the view, or halfway up would hardly differ from the
    // bottom.
    ASSERT_GT(list.ContentHeight(), 3 * list.height());

    list.SetVerticalNormalizedPosition(0.5f);
    const float offset = list.ContentOffset();
    Receive({Payload("new1", "new one")});
    Step(3);
    // The offset stays, so the same messages remain in view. The normalized position rises because
    // there is now more content below them.
    EXPECT_FLOAT_EQ(list.ContentOffset(), offset);
    EXPECT_GT(list.VerticalNormalizedPosition(), 0.5f);

    // This close to the bottom the reader counts as following the talk, and the list moves to the
    // new message.
    list.SetVerticalNormalizedPosition(0.05f);
    Receive({Payload("new2", "another")});
    EXPECT_EQ(list.VerticalNormalizedPosition(), 0);

    // With the option off, a new message pulls the list down from any position.
    chat->preserveScrollWhenReadingOldMessages = false;
    list.SetVerticalNormalizedPosition(0.5f);
    Receive({Payload("new3", "and another")});
    EXPECT_EQ(list.VerticalNormalizedPosition(), 0);
}

TEST_F(LobbyChatTest, TheFieldAndTheMessageAreCutAtWholeCharacters) {
    Enter();
    chat->OpenChatPopup();
    Input().SetText(QString(300, 'a'));
    EXPECT_EQ(Input().Text().size(), 150);
    // The caret would otherwise be left beyond the end of the shortened text.
    EXPECT_EQ(Input().CaretPosition(), 150);
    // The first emoji would take units 150 and 151, so the limit of 150 falls inside it and it is
    // left out whole.
    Input().SetText(QString(149, 'a') + "🐶🐶");
    EXPECT_EQ(Input().Text(), QString(149, 'a'));

    EXPECT_EQ(chat->SanitizeMessage(" " + QString(149, 'b') + "🐶 "), QString(149, 'b'));
    // A limit of 0 counts as 1. One letter fits, but the emoji needs two units, so nothing remains
    // of it.
    chat->maxMessageCharacters = 0;
    EXPECT_EQ(chat->SanitizeMessage("xyz"), "x");
    EXPECT_EQ(chat->SanitizeMessage("🐶"), "");
}

TEST_F(LobbyChatTest, MiniChatTapsOpenThePopupAndItsCloseButtonClosesIt) {
    Enter();
    Receive({Payload("a", "hello")});
    EXPECT_FALSE(Named("ChatPopup").IsActive());
    // The popup is closed, so the row hit here is the mini chat's; its tap has to open the popup.
    Tap("ChatMessage");
    EXPECT_TRUE(Named("ChatPopup").IsActive()) << "the mini chat's row, which opens no profile";
    Named<Button>("ChatPopupClose").Clicked({});
    EXPECT_FALSE(Named("ChatPopup").IsActive());
    // The area around the rows opens the popup too, and it can be opened again after closing.
    Tap("MiniChat");
    EXPECT_TRUE(Named("ChatPopup").IsActive());
}

}  // namespace
}  // namespace kestrun
