/*
 * Static methods send a win and take, return or replay what waits, while the transport's callbacks
 * and the engine's start, update and resume calls keep the subscription going and bring messages
 * in. The two sides meet in the queues of the app's state, which are not members of the manager. A
 * taken announcement is gone from the queue unless it is handed back.
 */
#pragma once

#include "community/announcements/battle_win_announcement.h"
#include "community/chat/chat_transport.h"
#include "community/chat/kestrun_chat_transport_config_provider.h"
#include "engine/localization.h"
#include "engine/single_instance.h"

namespace kestrun {

/// Publishes our wins on the announcement channel of the chat's transport and queues everybody's for the
/// lobby's ticker, each rendered in the receiver's own language.
class BattleWinAnnouncementManager : public Behaviour,
                                     public SingleInstance<BattleWinAnnouncementManager>,
                                     public ISharedPhotonChatListener {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Battle Win Announcement Manager";
    static constexpr auto AnnouncementChannel = "battle_win_announcements";
    // These keys and this value are the format on the wire. Sender and receiver use the same
    // constants, so after a change, clients with the old ones and clients with the new ones would
    // no longer understand each other.
    static constexpr auto TypeKey = "type";
    static constexpr auto TypeValue = "battle_win";
    static constexpr auto IdKey = "id";
    static constexpr auto MessageKey = "m";
    static constexpr auto TemplateKeyKey = "tk";
    static constexpr auto WinnerNameKey = "w";
    static constexpr auto LoserNameKey = "l";
    // The same bound as the queue's own, so there is one number to change.
    static constexpr int MaxPendingAnnouncements = AnnouncementQueues::MaxPendingAnnouncements;
    static constexpr auto LocalizationTableName = "Table";

    // When off, Start makes no connection, but publishing a win or coming back from a pause still
    // asks for one.
    FIELD(bool, connectOnStart, true)
    FIELD(bool, keepConnected, true)
    FIELD(float, reconnectCheckSeconds, 5)
    FIELD(QString, chatTransportConfigUrl, KestrunChatTransportConfigProvider::DefaultConfigUrl())
    FIELD(bool, loadChatTransportConfigFromServer, true)
    FIELD(QList<kestrun::LocalizedString>, messageTemplates,
          {LocalizedString{.entry = "battle_win.template_01", .table = "Table"}})
    FIELD(QString, fallbackTemplateKey, "battle_win.template_01")
    FIELD(QString, fallbackMessageTemplate,
          "🐾 {winner} vừa tung màn sủa chí mạng, húc bay {loser} trong tích tắc!")
    FIELD(QString, winnerNameColor, "#31D158")
    FIELD(QString, loserNameColor, "#FF3B30")
    FIELD(int, nhanBan, 1)

    BattleWinAnnouncementManager();

    static void PublishBattleWin(const QString& winnerName, const QString& loserName);
    static void SetAnnouncementsEnabled(bool enabled);
    static bool TryTakeNextAnnouncement(BattleWinAnnouncement& announcement);
    static void ReturnAnnouncementToFront(const BattleWinAnnouncement& announcement);
    static void ReplayBufferedAnnouncements(
        const std::function<void(const BattleWinAnnouncement&)>& receiver);
    // Counts without looking at the setting, so a number above 0 does not promise that
    // TryTakeNextAnnouncement will give one.
    static int PendingAnnouncementCount() { return static_cast<int>(Queues().PendingAnnouncements.size()); }
    static bool AnnouncementsEnabled();
    /// Where `AnnouncementReceived` and `AnnouncementsEnabledChanged` are raised.
    static AnnouncementQueues& Queues() { return App().State<AnnouncementQueues>(); }

    void OnSharedPhotonChatConnected() override;
    // Resets the subscription alone. The outgoing queue is kept, so unsent wins wait for the next
    // time the channel is ready.
    void OnSharedPhotonChatDisconnected() override { subscription.Reset(); }
    void OnSharedPhotonChatStateChange(int /*state*/) override {}
    void OnSharedPhotonChatSubscribed(const QStringList& channels, const QList<bool>& results) override;
    void OnSharedPhotonChatUnsubscribed(const QStringList& /*channels*/) override { subscription.Reset(); }
    void OnSharedPhotonChatMessages(const QString& channelName, const QStringList& senders,
                                    const QList<ChatMessage>& messages) override;
    void OnSharedPhotonChatDebugReturn(int level, const QString& message) override;

    // The manager's own record of the subscription; sending asks the transport itself, through
    // IsTransportReady.
    bool IsSubscribed() const { return subscription.isSubscribed; }

protected:
    void Awake() override { ClaimInstanceForRun(); }
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool isPaused) override;
    void OnDestroy() override;

private:
    void Publish(const QString& winnerName, const QString& loserName);
    QString GetRandomTemplateKey();
    QString BuildAnnouncementMessage(const QString& templateKey, const QString& winner,
                                     const QString& loser) const;
    void HandleAnnouncementPayload(const ChatPayloadMap& map);
    // Queues the message as it is given, so a caller must filter or sanitize it first. Static,
    // since it needs only the shared queues.
    static void HandleAnnouncement(QString id, const QString& message);
    bool IsTransportReady() const;
    void FlushPendingOutgoingMessages();
    // Built from the fields at each call, so a changed field counts from the next call on.
    ChatChannelSubscription::Settings Connection() const;

    // Its channel is set in the constructor, before Start or a published win can connect with it.
    ChatChannelSubscription subscription{*this, *this};
};

}  // namespace kestrun
