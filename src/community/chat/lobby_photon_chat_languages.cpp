/*
 * Runs the language side of the lobby chat: the tabs, the popup's list, the stored choice and the
 * channel that follows from it. InitializeLanguages must come first, as it builds the default
 * lists and picks the first channel; the server's lists may replace them later through
 * ApplyLanguageConfig. Choosing a language in a tab or in the list ends in SelectLanguage, which
 * saves it, switches the channel and queues a refresh of the messages. That refresh runs over
 * several frames, and a version number lets a newer choice cancel it.
 */
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/text/kestrun_localized_text.h"
#include "engine/log.h"
#include "engine/net/json_request.h"

namespace kestrun {

void LobbyPhotonChatManager::InitializeLanguages() {
    languages.BuildDefaultLanguages();

    languageTabs.clear();
    for (const auto& tabObject : std::as_const(languageTabObjects)) {
        ChatLanguageTabUI* tab = nullptr;
        if (tabObject) tab = tabObject->Get<ChatLanguageTabUI>();
        if (tabObject && !tab) tab = &tabObject->Add<ChatLanguageTabUI>();
        // A missing object still takes a slot, as null, because a tab's position decides its
        // language.
        languageTabs.emplace_back(tab);
    }

    if (!languagePopupClickCloser && languageSettingsPopup) {
        languagePopupClickCloser = languageSettingsPopup->FindInChildren<DongPopupKhiClickNenToiUI>();
        // The closer may sit inside the popup or on one of its ancestors; the nearest ancestor
        // that has one is taken.
        for (GameObject* above = languageSettingsPopup->Parent(); above && !languagePopupClickCloser;
             above = above->Parent())
            languagePopupClickCloser = above->Get<DongPopupKhiClickNenToiUI>();
    }

    languages.selectedLanguageKey = App().settings.GetString(LanguagePrefsKey, ChatLanguages::GlobalKey);
    languages.dynamicLanguageKey = App().settings.GetString(DynamicLanguagePrefsKey, "es");
    // The stored keys may name languages that the lists do not have, so they are checked before
    // the channel is derived from them.
    languages.EnsureValidLanguageSelection();
    subscription.channel = languages.GetPhotonChannelName(languages.selectedLanguageKey);
    RefreshLanguageTabs();
    RebuildLanguageList();
    // The label of the tab for all is translated, so a new locale needs both the tabs and the list
    // drawn again.
    bindings.push_back(connect(&App().localization, &Localization::SelectedLocaleChanged, this, [this] {
        RefreshLanguageTabs();
        RebuildLanguageList();
    }));
}

QString LobbyPhotonChatManager::TabLabel(const ChatLanguageDefinition& language) {
    // Every other tab names its language in that language; the one for all speaks the player's.
    if (language.key.compare(ChatLanguages::GlobalKey, Qt::CaseInsensitive) != 0) return language.label;
    return KestrunLocalizedText::Get(QString("chat.global"), language.label);
}

void LobbyPhotonChatManager::RefreshLanguageTabs() {
    if (languageTabs.empty()) return;
    languages.EnsureValidLanguageSelection();
    const int count = static_cast<int>(languageTabs.size());
    for (int i = 0; i < count; ++i) {
        ChatLanguageTabUI* tab = languageTabs[i];
        if (!tab) continue;
        // `count` includes the empty slots, so that `i` and `count` describe the same row of tabs.
        // A position without a known language hides its tab.
        const ChatLanguageDefinition* language =
            languages.Find(languages.GetTabLanguageKey(i, count, dynamicTabIndex));
        if (!language) {
            tab->Object().SetActive(false);
            continue;
        }
        tab->Configure(language->key, TabLabel(*language),
                       language->key.compare(languages.selectedLanguageKey, Qt::CaseInsensitive) == 0,
                       {this, [this](const QString& key) { SelectLanguage(key); }});
    }
}

void LobbyPhotonChatManager::UnregisterLanguagePopupRects() {
    // The member is emptied before the loop, so each rect is taken off the closer once.
    for (const auto& rect : std::exchange(languagePopupExclusionRects, {})) {
        if (languagePopupClickCloser) languagePopupClickCloser->XoaVungLoaiTru(rect);
    }
}

void LobbyPhotonChatManager::RebuildLanguageList() {
    // The flag keeps a call that arrives during a rebuild from changing the rows under the loop.
    // Nothing between here and the end may return without clearing it, or the list would never be
    // rebuilt again.
    if (!languageListRoot || !languageListItemPrefab || rebuildingLanguageList) return;
    rebuildingLanguageList = true;
    UnregisterLanguagePopupRects();
    languages.EnsureValidLanguageSelection();

    // True only the first time: rows already placed under the root join the pool, hidden until a
    // language needs them.
    if (!std::exchange(languageListPoolInitialized, true)) {
        for (QQuickItem* child : languageListRoot->childItems()) {
            auto* row = qobject_cast<GameObject*>(child);
            if (!row) continue;
            auto* item = row->Get<ChatLanguageListItemUI>();
            spawnedLanguageItems.emplace_back(item ? item : &row->Add<ChatLanguageListItemUI>());
            row->SetActive(false);
        }
    }
    // UnregisterLanguagePopupRects above has removed the rect of the last rebuild, so the closer
    // does not collect duplicates.
    if (auto* rect = qobject_cast<GameObject*>(languageListRoot.data())) {
        languagePopupExclusionRects.emplace_back(rect);
        if (languagePopupClickCloser) languagePopupClickCloser->ThemVungLoaiTru(rect);
    }

    // Entries whose row no longer exists would otherwise take up an index and be dereferenced
    // below.
    std::erase(spawnedLanguageItems, nullptr);
    const QStringList keys = languages.DisplayKeys();
    for (int i = 0; i < keys.size(); ++i) {
        while (static_cast<int>(spawnedLanguageItems.size()) <= i) {
            GameObject* row = App().scenes.Instantiate(*languageListItemPrefab, *languageListRoot);
            if (!row) break;
            auto* item = row->Get<ChatLanguageListItemUI>();
            spawnedLanguageItems.emplace_back(item ? item : &row->Add<ChatLanguageListItemUI>());
        }
        // No row could be made, so the remaining languages are left out rather than indexing past
        // the pool.
        if (static_cast<int>(spawnedLanguageItems.size()) <= i) break;
        ChatLanguageListItemUI* item = spawnedLanguageItems[i];
        GameObject& row = item->Object();
        // Child order is the list's order.
        const auto siblings = languageListRoot->childItems();
        if (siblings.indexOf(&row) != i && i < siblings.size()) row.stackBefore(siblings[i]);
        row.SetActive(true);
        const ChatLanguageDefinition* language = languages.Find(keys[i]);
        item->Configure(language->key, TabLabel(*language),
                        language->key.compare(languages.selectedLanguageKey, Qt::CaseInsensitive) == 0,
                        {this, [this](const QString& key) { SelectExtraLanguage(key); }});
    }
    // With 8 rows and 5 languages, rows 5 to 7 are hidden and kept for a later rebuild.
    for (auto i = static_cast<std::size_t>(keys.size()); i < spawnedLanguageItems.size(); ++i)
        spawnedLanguageItems[i]->Object().SetActive(false);
    rebuildingLanguageList = false;
}

void LobbyPhotonChatManager::MarkSelectedLanguageRows() {
    // Changes only the highlight, leaving the rows and their order as they are.
    for (const auto& item : spawnedLanguageItems) {
        if (item)
            item->SetSelected(
                item->LanguageKey().compare(languages.selectedLanguageKey, Qt::CaseInsensitive) == 0);
    }
}

void LobbyPhotonChatManager::OpenLanguagePopup() {
    SetActive(languageSettingsPopup, true);
    RebuildLanguageList();
}

void LobbyPhotonChatManager::SelectExtraLanguage(const QString& key) {
    const QString normalized = ChatLanguages::NormalizeLanguageKey(key);
    // A fixed language has its own tab, so it may not take the place of the dynamic one.
    if (normalized.isEmpty() || languages.IsFixed(normalized) || !languages.IsKnown(normalized)) return;
    languages.dynamicLanguageKey = normalized;
    // Written to disk by the Save in SelectLanguage.
    App().settings.SetString(DynamicLanguagePrefsKey, normalized);
    SelectLanguage(normalized);
}

void LobbyPhotonChatManager::SelectLanguage(const QString& key) {
    const QString normalized = ChatLanguages::NormalizeLanguageKey(key);
    if (normalized.isEmpty() || !languages.IsKnown(normalized)) return;
    if (!languages.IsFixed(normalized)) {
        languages.dynamicLanguageKey = normalized;
        App().settings.SetString(DynamicLanguagePrefsKey, normalized);
    }
    // Compared before the key is overwritten below; afterwards it would always be true.
    const bool wasSelected = normalized.compare(languages.selectedLanguageKey, Qt::CaseInsensitive) == 0;
    languages.selectedLanguageKey = normalized;
    App().settings.SetString(LanguagePrefsKey, normalized);
    App().settings.Save();

    const QString previous = subscription.channel;
    subscription.channel = languages.GetPhotonChannelName(normalized);
    RefreshLanguageTabs();
    MarkSelectedLanguageRows();
    // Choosing the current language again still saves and redraws, but keeps the subscription and
    // the messages.
    if (wasSelected) return;
    SwitchPhotonChannel(previous, subscription.channel);
    QueueSelectedLanguageContentRefresh();
}

void LobbyPhotonChatManager::SwitchPhotonChannel(const QString& previous, const QString& next) {
    // Languages that share a channel keep the subscription. `next` is only compared: callers have
    // already put it in `subscription.channel`.
    if (previous == next) return;
    // Clears the old channel's flags, which would otherwise make the new subscription request
    // return early.
    subscription.Reset();
    if (!IsBlank(previous)) ChatTransport::Unsubscribe(previous, this);
    SubscribeToChannel();
}

void LobbyPhotonChatManager::QueueSelectedLanguageContentRefresh() {
    // After two quick choices with versions 4 and 5, the routine holding 4 finds 5 here and ends
    // without touching the content.
    const int version = ++languageContentRefreshVersion;
    languageContentRefreshRoutine.Stop();
    languageContentRefreshRoutine =
        StartRoutine(LanguageContentRefresh(version, languages.selectedLanguageKey));
}

Routine LobbyPhotonChatManager::LanguageContentRefresh(int version, QString key) {
    // Waiting a frame lets a burst of choices clear the content once, for the last of them. The
    // second wait separates clearing from filling, and the version is checked after each.
    co_await NextFrame();
    const auto isCurrent = [&] { return version == languageContentRefreshVersion; };
    if (!isCurrent() || ChatLanguages::NormalizeLanguageKey(key).compare(languages.selectedLanguageKey,
                                                                         Qt::CaseInsensitive) != 0)
        co_return;
    ClearContent();
    ClearMiniContent();
    co_await NextFrame();
    if (!isCurrent()) co_return;
    // Cached messages are drawn only when no server load was requested.
    if (!RequestServerHistoryLoadForSelectedLanguage()) RenderCachedMessagesForSelectedLanguage();
    // A newer refresh has stored its own handle here, which an outdated one must not clear.
    if (isCurrent()) languageContentRefreshRoutine = {};
}

void LobbyPhotonChatManager::RequestHistoryFallback() {
    if (loadServerHistoryOnStart) RequestServerHistoryLoadForSelectedLanguage();
}

Routine LobbyPhotonChatManager::LoadLanguageConfig() {
    // Without a URL, and after any failure below, the lists already in use stay and only the
    // history is requested.
    if (IsBlank(chatLanguagesUrl)) {
        RequestHistoryFallback();
        co_return;
    }
    JsonRequest<ChatLanguageConfigResponse> request(chatLanguagesUrl, RequestTimeoutSeconds);
    co_await request.Wait();
    if (!request.error.isEmpty()) {
        LogWarning("[Chat] Load language config failed: " + request.error);
        RequestHistoryFallback();
    } else if (!request.parseError.isEmpty()) {
        LogWarning("[Chat] Language config parse failed: " + request.parseError);
        RequestHistoryFallback();
    } else if (!request.record || request.record->status.compare("ok", Qt::CaseInsensitive) != 0) {
        RequestHistoryFallback();
    } else {
        ApplyLanguageConfig(*request.record);
    }
}

void LobbyPhotonChatManager::ApplyLanguageConfig(const ChatLanguageConfigResponse& config) {
    // Noted before the lists change, since they may rename the channel or drop the selected
    // language. The two are compared below, so an unchanged channel stays subscribed.
    const QString previous = subscription.channel;
    languages.ApplyLists(config);
    languages.EnsureValidLanguageSelection(config.default_extra_key);
    subscription.channel = languages.GetPhotonChannelName(languages.selectedLanguageKey);
    RefreshLanguageTabs();
    RebuildLanguageList();
    if (subscription.channel != previous) SwitchPhotonChannel(previous, subscription.channel);
    if (!loadServerHistoryOnStart) return;
    // A load begun under the old lists is dropped, and its handle and language are cleared with
    // it, so that nothing still marks it as running.
    if (serverHistoryLoadRoutine) {
        serverHistoryLoadRoutine.Stop();
        serverHistoryLoadRoutine = {};
        loadingServerHistoryLanguage.clear();
    }
    // The selected language may be the one just asked for, so its cooldown is lifted before the
    // history is requested again.
    history.ClearCooldown(ChatLanguages::NormalizeMessageChannel(languages.selectedLanguageKey));
    RequestServerHistoryLoadForSelectedLanguage();
}

}  // namespace kestrun
