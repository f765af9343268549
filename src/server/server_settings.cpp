/*
 * Reads the operator's JSON file over the built-in defaults and refuses to go on when it finds a
 * mistake. Load parses the text, fills the settings, looks for fields that they do not know and
 * then checks the values. The helpers report by throwing JsonTypeError, which Load turns into a
 * StartError that also names the file. The remaining functions answer questions about loaded
 * settings, and the value checks use two of them.
 */
#include "server/server_settings.h"

#include <boost/json/parser.hpp>

#include <fstream>
#include <sstream>

#include "server/errors.h"

namespace kestrun {
namespace {

// The message is built from both texts, such as `energy: max_energy: expected 1 or more`.
void Check(bool holds, const std::string& field, const std::string& expected) {
    if (!holds) throw JsonTypeError(field + ": expected " + expected);
}

boost::json::value ParseWithComments(const std::string& text) {
    boost::json::parse_options options;
    options.allow_comments = options.allow_trailing_commas = true;
    boost::json::parser parser({}, options);
    boost::json::error_code failure;
    const std::size_t consumed = parser.write(text, failure);
    if (!failure) return parser.release();
    const auto line = 1 + std::ranges::count(text.substr(0, consumed), '\n');
    throw JsonTypeError("line " + std::to_string(line) + ": " + failure.message());
}

/// A misspelt field would otherwise leave its default in force without a word.
void RefuseUnknownFields(const boost::json::value& given, const boost::json::value& understood,
                         const std::string& path) {
    // Relies on `understood` having been written from settings that were read from this same
    // `given`, so that arrays correspond index by index.
    if (const auto* items = given.if_array()) {
        for (std::size_t i = 0; i < items->size(); ++i)
            RefuseUnknownFields(items->at(i), understood.at(i), path);
    } else if (const auto* fields = given.if_object()) {
        for (const auto& field : *fields) {
            // The path grows by one name per level, so an unknown `foo` within `energy` is
            // reported as `energy: foo: unknown field`. Array elements add nothing to it.
            const std::string name = path + std::string(field.key()) + ": ";
            if (!understood.as_object().contains(field.key())) throw JsonTypeError(name + "unknown field");
            RefuseUnknownFields(field.value(), understood.at(field.key()), name);
        }
    }
}

void CheckValues(const ServerSettings& settings) {
    Check(settings.chat_transport == "photon" || settings.chat_transport == "websocket", "chat_transport",
          R"("photon" or "websocket")");
    for (const auto& language : settings.chat_languages) {
        // An empty key has no forbidden character either and would pass this search, so emptiness
        // is tested separately below.
        const bool isPlain =
            language.key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
        Check(isPlain && !language.key.empty(), "chat_languages: key", "a to z, 0 to 9, _ and -");
    }
    Check(settings.HasChatLanguage("global"), "chat_languages", R"(one with the key "global")");
    // Band compares ids exactly, so one written in capitals would never match its player. Refusing
    // it here tells the operator, where the ban would otherwise have no effect.
    Check(std::ranges::all_of(settings.banned_players, IsPlayerUid), "banned_players", "player ids");
    for (const Supporter& supporter : settings.supporters) {
        Check(IsPlayerUid(supporter.player_uid), "supporters: player_uid", "a player id");
        Check(supporter.support_usd >= 0 && supporter.support_usd < 1e12, "supporters: support_usd",
              "an amount");
    }

    const EnergyRules& energy = settings.energy;
    Check(energy.max_energy >= 1, "energy: max_energy", "1 or more");
    Check(energy.recovery_seconds >= 1, "energy: recovery_seconds", "1 or more");
    Check(energy.ad_reward >= 1, "energy: ad_reward", "1 or more");
    Check(energy.ad_cooldown_seconds >= 0, "energy: ad_cooldown_seconds", "0 or more");
    Check(energy.rewarded_ads_limit >= 0, "energy: rewarded_ads_limit", "0 or more");
    Check(energy.rewarded_interstitial_ads_limit >= 0, "energy: rewarded_interstitial_ads_limit",
          "0 or more");
}

}  // namespace

ServerSettings ServerSettings::Load(const std::filesystem::path& file) {
    ServerSettings settings;
    // Only a file that is surely absent gives the defaults. When its existence cannot be
    // determined, `unknown` is set and the read below decides, so an unreachable file is not
    // mistaken for a missing one.
    if (std::error_code unknown; !exists(file, unknown) && !unknown) return settings;

    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets the failbit, so this catches an
    // empty file as well as one that did not open.
    if (!(text << std::ifstream(file).rdbuf())) throw StartError(file.string() + ": empty or unreadable");
    try {
        const boost::json::value given = ParseWithComments(text.str());
        ReadJsonValue(given, settings);
        // Must follow the reading: `supporters`, for example, is empty by default, and the
        // comparison needs an element there for each one in the file.
        RefuseUnknownFields(given, JsonCodec<ServerSettings>::Write(settings), "");
        CheckValues(settings);
    } catch (const JsonTypeError& error) {
        throw StartError(file.string() + ": " + error.what());
    }
    return settings;
}

int ServerSettings::Band(const std::string& playerUid) const {
    return std::ranges::find(banned_players, playerUid) != banned_players.end();
}

bool ServerSettings::HasChatLanguage(const std::string& key) const {
    return std::ranges::any_of(chat_languages, [&](const auto& language) { return language.key == key; });
}

// A bot's id, such as `bot_001`, does not pass, so the settings can neither ban a bot nor list it
// as a supporter.
bool IsPlayerUid(std::string_view text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace kestrun
