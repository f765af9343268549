/*
 * Turns a win into a payload map, holds it in the outgoing queue until the transport is subscribed
 * to the channel, and then publishes it. A published map goes through the same handler as a
 * received one, which renders the text, drops repeated ids and queues the rest for display.
 * Flushing is tried after a new win, on a subscribe answer and on each update, so a win made while
 * offline goes out later.
 */
#include "community/announcements/battle_win_announcement_manager.h"

#include "community/announcements/announcement_text.h"
#include "core/settings/manager_setting.h"
#include "engine/log.h"
#include "engine/random.h"

namespace kestrun {

BattleWinAnnouncementManager::BattleWinAnnouncementManager() {
    subscription.channel = AnnouncementChannel;
}

void BattleWinAnnouncementManager::PublishBattleWin(const QString& winnerName, const QString& loserName) {
    EnsureInstance().Publish(winnerName, loserName);
}

void BattleWinAnnouncementManager::Publish(const QString& winnerName, const QString& loserName) {
    const QString winner = FilterAnnouncedName(winnerName, "Player");
    const QString loser = FilterAnnouncedName(loserName, "Opponent");
    // A count of 0 or less still sends one message. With 3, each copy gets its own id and its own
    // template draw, so the receiver's check for repeats lets all of them through.
    for (int copy = 0; copy < std::max(nhanBan, 1); ++copy) {
        const QString templateKey = GetRandomTemplateKey();
        // Carries both the template key with the names and a finished text. The handler below
        // renders from the key and reads the finished text only when the key is blank.
        Queues().PendingOutgoingMessages.push_back(
            {{TypeKey, TypeValue},
             {IdKey, NewGuid()},
             {TemplateKeyKey, templateKey},
             {WinnerNameKey, winner},
             {LoserNameKey, loser},
             {MessageKey, BuildAnnouncementMessage(templateKey, winner, loser)}});
    }
    subscription.ConnectAfterConfig(Connection());
    FlushPendingOutgoingMessages();
}

QString BattleWinAnnouncementManager::GetRandomTemplateKey() {
    // An empty list would give the draw the bounds 0 and -1, so it is answered first.
    if (messageTemplates.isEmpty()) return fallbackTemplateKey;
    const auto& chosen =
        messageTemplates[App().random.RangeInt(0, static_cast<int>(messageTemplates.size()) - 1)];
    return OrIfBlank(chosen.entry, fallbackTemplateKey);
}

// A key without a local text falls back to the built-in template here, so an outgoing message has
// a text in any case.
QString BattleWinAnnouncementManager::BuildAnnouncementMessage(const QString& templateKey,
                                                               const QString& winner,
                                                               const QString& loser) const {
    return FormatAnnouncementMessage(TryGetLocalizedTemplate(templateKey).value_or(fallbackMessageTemplate),
                                     winner, loser, winnerNameColor, loserNameColor);
}

// Does not write the setting, which AnnouncementsEnabled reads from ManagerSetting. It drops what
// waits for display and tells the listeners; wins still to be sent stay queued.
void BattleWinAnnouncementManager::SetAnnouncementsEnabled(bool enabled) {
    if (!enabled) Queues().PendingAnnouncements.clear();
    emit Queues().AnnouncementsEnabledChanged(enabled);
}

bool BattleWinAnnouncementManager::AnnouncementsEnabled() {
    return ManagerSetting::AreBattleWinNotificationsEnabled();
}

bool BattleWinAnnouncementManager::TryTakeNextAnnouncement(BattleWinAnnouncement& announcement) {
    auto& pending = Queues().PendingAnnouncements;
    if (!AnnouncementsEnabled() || pending.empty()) {
        // Emptied on failure, so the caller can't show the previous announcement again by mistake.
        announcement = {};
        return false;
    }
    announcement = pending.front();
    pending.pop_front();
    return true;
}

// Puts back an announcement that was taken, ahead of the newer ones. It goes around MarkSeen,
// which would refuse an id it already knows. When 20 are waiting again, it is dropped.
void BattleWinAnnouncementManager::ReturnAnnouncementToFront(const BattleWinAnnouncement& announcement) {
    auto& queues = Queues();
    if (!AnnouncementsEnabled() || IsBlank(announcement.Message) || queues.IsPending(announcement.Id) ||
        std::ssize(queues.PendingAnnouncements) >= MaxPendingAnnouncements) {
        return;
    }
    queues.PendingAnnouncements.push_front(announcement);
    emit queues.AnnouncementReceived(announcement);
}

void BattleWinAnnouncementManager::ReplayBufferedAnnouncements(
    const std::function<void(const BattleWinAnnouncement&)>& receiver) {
    if (!receiver || !AnnouncementsEnabled()) return;
    // A copy, because a receiver may take or return announcements, and changing the deque during
    // the loop would break its iterators. The queue itself is not emptied by a replay.
    const auto pending = Queues().PendingAnnouncements;
    for (const auto& announcement : pending) receiver(announcement);
}

void BattleWinAnnouncementManager::Start() {
    if (connectOnStart) subscription.ConnectAfterConfig(Connection());
}

void BattleWinAnnouncementManager::Update() {
    subscription.ResubscribeIfConnected(Connection());
    subscription.KeepAlive(Connection());
    FlushPendingOutgoingMessages();
}

void BattleWinAnnouncementManager::OnApplicationPause(bool isPaused) {
    if (isPaused) return;
    subscription.ConnectAfterConfig(Connection());
    subscription.SubscribeToChannel(Connection());
}

void BattleWinAnnouncementManager::OnDestroy() {
    // Keeps the transport from calling a manager that is gone.
    ChatTransport::UnregisterListener(this);
}

ChatChannelSubscription::Settings BattleWinAnnouncementManager::Connection() const {
    return {.configUrl = chatTransportConfigUrl,
            .loadFromServer = loadChatTransportConfigFromServer,
            .keepConnected = keepConnected,
            .reconnectCheckSeconds = reconnectCheckSeconds};
}

bool BattleWinAnnouncementManager::IsTransportReady() const {
    return ChatTransport::CanChat() && ChatTransport::IsSubscribed(AnnouncementChannel);
}

void BattleWinAnnouncementManager::FlushPendingOutgoingMessages() {
    auto& outgoing = Queues().PendingOutgoingMessages;
    if (outgoing.empty() || !IsTransportReady()) return;
    while (!outgoing.empty()) {
        // A copy, since the map is still needed after its entry has been popped.
        const ChatPayloadMap head = outgoing.front();
        // On failure the map stays at the front, so the order holds and the next flush tries it
        // again.
        if (!ChatTransport::PublishMessage(AnnouncementChannel, head)) return;
        // Popped before it is handled: handling raises a signal, and a listener that publishes
        // another win would enter this loop again and send the same map twice.
        outgoing.pop_front();
        // The sender sees its own like anybody else; the copy that comes back is then a repeat.
        HandleAnnouncementPayload(head);
    }
}

void BattleWinAnnouncementManager::OnSharedPhotonChatConnected() {
    subscription.SubscribeToChannel(Connection());
}

void BattleWinAnnouncementManager::OnSharedPhotonChatSubscribed(const QStringList& channels,
                                                                const QList<bool>& results) {
    subscription.ApplySubscribed(channels, results);
    FlushPendingOutgoingMessages();
}

void BattleWinAnnouncementManager::OnSharedPhotonChatMessages(const QString& channelName,
                                                              const QStringList& /*senders*/,
                                                              const QList<ChatMessage>& messages) {
    // The transport is shared, so messages of other channels can arrive here too.
    if (channelName != AnnouncementChannel) return;
    for (const ChatMessage& message : messages) {
        if (message.IsAbsent()) continue;
        if (const ChatPayloadMap* map = message.Map()) {
            HandleAnnouncementPayload(*map);
        } else {
            // A plain text has no id. It gets a new one further on, so two equal texts count as
            // two announcements.
            HandleAnnouncement({}, SanitizeSentAnnouncement(message.Text()));
        }
    }
}

void BattleWinAnnouncementManager::OnSharedPhotonChatDebugReturn(int level, const QString& message) {
    if (level == ErrorLevel) LogWarning("[Battle Announcement Chat] " + message);
}

void BattleWinAnnouncementManager::HandleAnnouncementPayload(const ChatPayloadMap& map) {
    if (map.Text(TypeKey) != TypeValue) return;
    const QString templateKey = map.Text(TemplateKeyKey);
    QString message;
    if (IsBlank(templateKey)) {
        message = SanitizeSentAnnouncement(map.Text(MessageKey));
    } else {
        // Names are filtered again on receipt, because a sender can put anything in the map. A
        // missing name gets the default from value_or, a blank one from the filter's fallback.
        const QString winner = FilterAnnouncedName(map.Find(WinnerNameKey).value_or("Player"), "Player");
        const QString loser = FilterAnnouncedName(map.Find(LoserNameKey).value_or("Opponent"), "Opponent");
        const auto messageTemplate = TryGetLocalizedTemplate(templateKey);
        // A key with no text here drops the message before its id is marked as seen; the sender's
        // finished text is not used instead.
        if (!messageTemplate) return;
        message = FormatAnnouncementMessage(*messageTemplate, winner, loser, winnerNameColor, loserNameColor);
    }
    HandleAnnouncement(map.Text(IdKey), message);
}

// The order of the checks matters. An id that arrives while announcements are off is not
// remembered, so it can still be accepted later. One that meets a full queue is already marked:
// with 20 waiting, the 21st is dropped for good, and a repeat of it doesn't slip in once there is
// room.
void BattleWinAnnouncementManager::HandleAnnouncement(QString id, const QString& message) {
    auto& queues = Queues();
    if (!AnnouncementsEnabled() || IsBlank(message)) return;
    if (IsBlank(id)) id = NewGuid();
    if (!queues.MarkSeen(id)) return;
    if (std::ssize(queues.PendingAnnouncements) >= MaxPendingAnnouncements) return;
    queues.PendingAnnouncements.push_back({id, message});
    emit queues.AnnouncementReceived(queues.PendingAnnouncements.back());
}

}  // namespace kestrun
