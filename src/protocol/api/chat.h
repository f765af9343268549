/*
 * Defines the JSON records for chat and a built-in list of languages. Every record names its
 * members a second time in JSON_FIELDS, so a new member has two places to go. Text defaults to
 * std::string, and the nested records take the same Text as the one that holds them.
 */
#pragma once

// Chat history, languages, banned words and the choice of transport.

#include "protocol/json_record.h"

namespace kestrun::api {

template <class Text = std::string>
struct ChatServerMessage {
    Text message_id{};
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    Text chat_channel{};
    Text channel{};
    Text message{};
    Text created_at{};
    Text created_at_utc{};
    // Stays 0 until set, which cannot be told from the start of Unix time.
    std::int64_t created_at_unix = 0;
    Text display_time{};

    JSON_FIELDS(ChatServerMessage, message_id, player_uid, player_name, avatar_id, chat_channel, channel,
                message, created_at, created_at_utc, created_at_unix, display_time)
};

template <class Text = std::string>
struct ChatHistoryResponse {
    Text status{};
    // Unset and empty are different values here: no list at all, or a list without messages.
    std::optional<std::vector<ChatServerMessage<Text>>> messages{};

    JSON_FIELDS(ChatHistoryResponse, status, messages)
};

template <class Text = std::string>
struct ChatSubmitRequest {
    Text message_id{};
    Text player_uid{};
    Text player_name{};
    Text avatar_id{};
    Text chat_channel{};
    Text message{};
    /// The secret that the id is bound to; empty from a game that knows none.
    Text player_key{};

    JSON_FIELDS(ChatSubmitRequest, message_id, player_uid, player_name, avatar_id, chat_channel, message,
                player_key)
};

template <class Text = std::string>
struct ChatSubmitResponse {
    Text status{};
    /// Below 0 when the reply does not say.
    int band = -1;
    // Starts at 1, so a response in which nothing sets it reads as a yes, while band starts at -1
    // to show that it is unknown.
    int can_chat = 1;

    JSON_FIELDS(ChatSubmitResponse, status, band, can_chat)
};

template <class Text = std::string>
struct ChatLanguageDefinition {
    Text key{};
    Text label{};
    Text photon_channel{};
    Text timezone{};
    bool fixed_tab = false;

    JSON_FIELDS(ChatLanguageDefinition, key, label, photon_channel, timezone, fixed_tab)
};

// Builds a new vector on each call. Designated initializers must keep the order in which the
// struct declares its members, and those left out keep their defaults: photon_channel and timezone
// are empty in every entry, and fixed_tab is true only for the first four, "global" to "pt".
template <class Text = std::string>
std::vector<ChatLanguageDefinition<Text>> BuiltInChatLanguages() {
    return {
        {.key = "global", .label = "Global", .fixed_tab = true},
        {.key = "en", .label = "English", .fixed_tab = true},
        {.key = "vi", .label = "Tiếng Việt", .fixed_tab = true},
        {.key = "pt", .label = "Português", .fixed_tab = true},
        {.key = "es", .label = "Español"},
        {.key = "ko", .label = "한국어"},
        {.key = "zh_cn", .label = "简体中文"},
        {.key = "zh_tw", .label = "繁體中文"},
        {.key = "ja", .label = "日本語"},
        {.key = "de", .label = "Deutsch"},
        {.key = "fr", .label = "Français"},
        {.key = "id", .label = "Indonesia"},
        {.key = "th", .label = "ไทย"},
        {.key = "ru", .label = "Русский"},
        {.key = "fil", .label = "Filipino"},
        {.key = "hi", .label = "हिन्दी"},
        {.key = "my", .label = "မြန်မာ"},
        {.key = "other", .label = "Other"},
    };
}

template <class Text = std::string>
struct ChatLanguageConfigResponse {
    Text status{};
    Text default_extra_key{};
    // A plain vector, so a missing list looks the same as an empty one; the optional languages
    // below can tell the two apart.
    std::vector<ChatLanguageDefinition<Text>> fixed_languages{};
    std::optional<std::vector<ChatLanguageDefinition<Text>>> languages{};

    JSON_FIELDS(ChatLanguageConfigResponse, status, default_extra_key, fixed_languages, languages)
};

template <class Text = std::string>
struct ChatBadWordsResponse {
    Text status{};
    std::optional<std::vector<Text>> words{};

    JSON_FIELDS(ChatBadWordsResponse, status, words)
};

template <class Text = std::string>
struct ChatTransportConfigResponse {
    Text status{};
    // Nothing here ties this to transport: the two can differ, and whoever reads the record has to
    // choose between them.
    Text chat_transport{};
    Text transport{};
    Text websocket_url{};

    JSON_FIELDS(ChatTransportConfigResponse, status, chat_transport, transport, websocket_url)
};

}  // namespace kestrun::api
