#pragma once

#include <filesystem>

#include "protocol/api/chat.h"
#include "server/chat/default_banned_words.h"

namespace kestrun {

struct EnergyRules {
    int max_energy = 10;
    int recovery_seconds = 300;
    int ad_reward = 5;
    int ad_cooldown_seconds = 20;
    /// For one day of the server's clock, in UTC; 0 is unlimited.
    int rewarded_ads_limit = 10;
    int rewarded_interstitial_ads_limit = 5;

    JSON_FIELDS(EnergyRules, max_energy, recovery_seconds, ad_reward, ad_cooldown_seconds, rewarded_ads_limit,
                rewarded_interstitial_ads_limit)
};

struct Supporter {
    std::string player_uid;
    double support_usd = 0;
    std::string support_usd_text;

    JSON_FIELDS(Supporter, player_uid, support_usd, support_usd_text)
};

/// What an operator decides. docs/server.example.json explains each field.
struct ServerSettings {
    static constexpr auto FileName = "server.json";

    int min_version_code = 0;
    std::string store_url;
    std::string chat_transport = "photon";
    std::vector<api::ChatLanguageDefinition<>> chat_languages = api::BuiltInChatLanguages();
    /// The operator's list replaces the default one as a whole.
    std::vector<std::string> banned_words = DefaultBannedWords();
    std::vector<std::string> banned_players;
    std::vector<Supporter> supporters;
    EnergyRules energy;

    JSON_FIELDS(ServerSettings, min_version_code, store_url, chat_transport, chat_languages, banned_words,
                banned_players, supporters, energy)

    /// The defaults when there is no such file. Throws a `StartError` that names any mistake in it.
    static ServerSettings Load(const std::filesystem::path& file);

    /// 1 for a banned player, as the API says it.
    int Band(const std::string& playerUid) const;
    bool HasChatLanguage(const std::string& key) const;
};

/// 32 lower-case hexadecimal digits.
bool IsPlayerUid(std::string_view text);

}  // namespace kestrun
