/*
 * Plays queued battle-win announcements one at a time by sliding their text across a frame.
 * Enabling subscribes to the shared queues and starts one routine, which takes announcements until
 * none is left, waits out each slide and a gap, then hides the banner. A new arrival starts the
 * routine only when none is running, so playRoutine is what keeps two messages off the one label.
 * currentAnnouncement remembers what is on screen, so that disabling can put it back in the queue.
 */
#include "community/announcements/lobby_battle_win_ticker_ui.h"

#include <QQuickWindow>

#include "community/announcements/battle_win_announcement_manager.h"
#include "engine/maths.h"

namespace kestrun {

void LobbyBattleWinTickerUI::Awake() {
    ResolveReferences();
    HidePanel();
}

void LobbyBattleWinTickerUI::OnEnable() {
    ResolveReferences();
    BattleWinAnnouncementManager::EnsureInstance();
    AnnouncementQueues& queues = BattleWinAnnouncementManager::Queues();
    ListenWhileEnabled(&queues, &AnnouncementQueues::AnnouncementReceived,
                       &LobbyBattleWinTickerUI::StartPlayingIfNeeded);
    ListenWhileEnabled(&queues, &AnnouncementQueues::AnnouncementsEnabledChanged,
                       &LobbyBattleWinTickerUI::HandleAnnouncementsEnabledChanged);
    StartPlayingIfNeeded();
}

void LobbyBattleWinTickerUI::OnDisable() {
    playRoutine.Stop();
    // So that it plays again from the start next time.
    if (currentAnnouncement) BattleWinAnnouncementManager::ReturnAnnouncementToFront(*currentAnnouncement);
    // Reset once the announcement has gone back, so that a later disable cannot return it a second
    // time.
    currentAnnouncement.reset();
    HidePanel();
}

// Fills only what is still unset, so the call from OnEnable keeps what Awake found. The order
// counts: textMover falls back to the label and clipFrame to panelRoot, so those two are settled
// first.
void LobbyBattleWinTickerUI::ResolveReferences() {
    if (!panelRoot) panelRoot = &Object();
    if (!messageText) messageText = Object().FindInChildren<Label>();
    if (messageText && !textMover) textMover = messageText.data();
    if (messageText) messageText->SetRichText(true);
    if (!clipFrame) clipFrame = panelRoot;
    if (clipTextToFrame && autoAddRectMask && clipFrame) clipFrame->setClip(true);
    // Taken once, before a slide has moved the text; read again later, a position in mid-slide
    // could become the resting place.
    if (textMover && !hasOriginalTextPosition) {
        originalTextPosition = textMover->AnchoredPosition();
        hasOriginalTextPosition = true;
    }
}

void LobbyBattleWinTickerUI::StartPlayingIfNeeded() {
    // A running routine reaches a newly queued announcement by itself on its next turn of the
    // loop.
    if (playRoutine || !IsActiveAndEnabled() || !BattleWinAnnouncementManager::AnnouncementsEnabled()) return;
    playRoutine = StartRoutine(PlayQueue());
}

void LobbyBattleWinTickerUI::HandleAnnouncementsEnabledChanged(bool enabled) {
    if (enabled) return StartPlayingIfNeeded();
    // Unlike OnDisable, switching announcements off drops the message on screen instead of
    // returning it to the queue.
    playRoutine.Stop();
    currentAnnouncement.reset();
    HidePanel();
}

Routine LobbyBattleWinTickerUI::PlayQueue() {
    for (BattleWinAnnouncement next; BattleWinAnnouncementManager::TryTakeNextAnnouncement(next);) {
        // Set before the wait so that OnDisable finds it during the slide, and cleared before the
        // gap so that a message shown in full is not queued again.
        currentAnnouncement = next;
        co_await PlayAnnouncement(next.Message);
        currentAnnouncement.reset();
        if (gapSeconds > 0) co_await RealSeconds(gapSeconds);
    }
    HidePanel();
}

// The text travels from just outside one edge to just outside the other. With the default fields,
// a frame of 800 and a text of 300 give 2 * (400 + 150 + 40) = 1180, about 7.9 seconds at speed
// 150; a frame of 200 and a text of 100 give 380, about 2.5 seconds, raised to the minimum of 5.
// The floors of 0.1 and 1 keep both this division and the one in PlayAnnouncement away from zero.
float LobbyBattleWinTickerUI::MessageDuration(float frameWidth, float textWidth, float moverWidth) const {
    const float half = std::max(textWidth, moverWidth) / 2;
    const float path = 2 * (frameWidth / 2 + half + sidePadding);
    return std::max(std::max(minMessageSeconds, 0.1f), path / std::max(scrollSpeed, 1.0f));
}

Routine LobbyBattleWinTickerUI::PlayAnnouncement(QString message) {
    if (!panelRoot || !messageText || !textMover) co_return;
    ShowPanel();
    messageText->SetText(message);

    const float width = GetPanelWidth();
    // Measured after SetText, so that it is the width of this message and not of the last one.
    const float half = static_cast<float>(std::max(messageText->implicitWidth(), textMover->width())) / 2;
    const float startX = width / 2 + half + sidePadding;
    const float endX = -startX;
    // 2 * half is already the larger of the two widths, so the mover's is passed as 0.
    const float duration = MessageDuration(width, 2 * half, 0);
    const float y = hasOriginalTextPosition ? originalTextPosition.y() : textMover->AnchoredPosition().y();
    for (float elapsed = 0; elapsed < duration;) {
        elapsed += App().time.realDelta;
        // Checked on each frame because the object can go away while the routine waits; the
        // message then still takes its full time.
        if (textMover) textMover->SetAnchoredPosition({Lerp(startX, endX, elapsed / duration), y});
        co_await NextFrame();
    }
}

// A width of 1 or less counts as no usable size, and the next candidate is asked: frame, panel,
// window, then 0.
float LobbyBattleWinTickerUI::GetPanelWidth() const {
    if (clipFrame && clipFrame->width() > 1) return static_cast<float>(clipFrame->width());
    if (panelRoot && panelRoot->width() > 1) return static_cast<float>(panelRoot->width());
    const QQuickWindow* window = Object().window();
    return window ? static_cast<float>(window->width()) : 0;
}

// Reads panelRoot unchecked, so callers must rule out null first. Even with hideWithCanvasGroup
// off, a panel that is or contains this object is made transparent.
bool LobbyBattleWinTickerUI::HidesByTransparency() const {
    // Switched off, a banner that holds the ticker would stop it listening for the next win.
    return hideWithCanvasGroup || panelRoot == &Object() || panelRoot->isAncestorOf(&Object());
}

void LobbyBattleWinTickerUI::ShowPanel() {
    if (!panelRoot) return;
    if (!panelRoot->IsActive()) panelRoot->SetActive(true);
    if (HidesByTransparency()) {
        panelRoot->setOpacity(1);
        panelRoot->SetRaycastTarget(false);
    }
}

void LobbyBattleWinTickerUI::HidePanel() {
    SetText(messageText, {});
    if (textMover && hasOriginalTextPosition) textMover->SetAnchoredPosition(originalTextPosition);
    if (!panelRoot) return;
    if (HidesByTransparency()) {
        panelRoot->setOpacity(0);
        panelRoot->SetRaycastTarget(false);
    } else {
        panelRoot->SetActive(false);
    }
}

}  // namespace kestrun
