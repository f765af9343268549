/*
 * Serves chat history and the settings that a game's chat starts from, and takes in new messages.
 * A submit is cleaned and checked before its player or message is stored; reading asks for no key.
 * The configuration endpoints only copy from the server's settings.
 */
#include "protocol/plain_text.h"
#include "server/api/endpoints.h"

namespace kestrun::endpoints {
namespace {

constexpr std::size_t MaxChatTextBytes = 2048;

// Reading and saving both pass through here, so a message sent without a channel is found again by
// a request without one.
std::string OrGlobal(const std::string& language) {
    return language.empty() ? "global" : language;
}

}  // namespace

std::string ChatMessages(Api& server, const Request& request) {
    // Out of range is bent, not refused: a limit of 0 gives one message.
    const int limit = request.Number("limit", 30, 1, ChatHistory::MessagesPerLanguage);
    return WriteJson(
        api::ChatHistoryResponse<>{"ok", server.chat.Newest(OrGlobal(request.Parameter("channel")), limit)});
}

std::string SaveChatMessage(Api& server, const Request& request) {
    auto sent = request.Body<api::ChatSubmitRequest<>>();
    sent.chat_channel = OrGlobal(sent.chat_channel);
    // Nobody's message or name may pose as another's, or run across the rows around it.
    sent.message = PlainText(sent.message);
    // Cleaned ahead of the checks below, so the length limits hold for the text that is stored,
    // and a message of which nothing is left is refused as empty.
    sent.player_name = PlainText(sent.player_name);
    RequirePlayerUid(sent.player_uid);
    RequirePlayerKey(server, sent.player_uid, sent.player_key);
    RequireShort(sent.message_id, "message_id");
    RequireShort(sent.avatar_id, "avatar_id");
    RequireShort(sent.player_name, "player_name", MaxChatTextBytes);
    RequireShort(sent.message, "message", MaxChatTextBytes);
    Require(!sent.message.empty(), "message: empty");
    // Or made-up languages would grow the history without end.
    Require(server.settings.HasChatLanguage(sent.chat_channel), "chat_channel: unknown");
    // Ahead of `AdmitPlayer`, so a banned sender takes nothing from its address's share of new
    // players.
    if (server.settings.Band(sent.player_uid)) {
        return WriteJson(api::ChatSubmitResponse<>{.status = "error", .band = 1, .can_chat = 0});
    }

    // Has to come before `Add`, after which the id would no longer be new.
    server.AdmitPlayer(request, sent.player_uid);
    server.players.Add({sent.player_uid, sent.player_name, sent.avatar_id}, request.now);
    // A message that the history does not add is not counted either, though its sender still reads
    // "ok".
    if (server.chat.Add(sent, request.now)) server.players.CountChatMessage(sent.player_uid);
    return WriteJson(api::ChatSubmitResponse<>{.status = "ok", .band = 0, .can_chat = 1});
}

std::string ChatLanguages(Api& server, const Request& /*request*/) {
    api::ChatLanguageConfigResponse<> reply{.status = "ok"};
    // Filled even when every language has a fixed tab, so the reply then carries an empty list
    // rather than none.
    auto& extras = reply.languages.emplace();
    for (const auto& language : server.settings.chat_languages) {
        (language.fixed_tab ? reply.fixed_languages : extras).push_back(language);
    }
    if (!extras.empty()) reply.default_extra_key = extras.front().key;
    return WriteJson(reply);
}

std::string ChatBadWords(Api& server, const Request& /*request*/) {
    return WriteJson(api::ChatBadWordsResponse<>{.status = "ok", .words = server.settings.banned_words});
}

std::string ChatTransportConfig(Api& server, const Request& /*request*/) {
    // Without an address: a game knows better than we do by which name it reached us.
    return WriteJson(
        api::ChatTransportConfigResponse<>{.status = "ok", .chat_transport = server.settings.chat_transport});
}

}  // namespace kestrun::endpoints
