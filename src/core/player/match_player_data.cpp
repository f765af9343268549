/*
 * Keeps the local player and the current opponent in the settings store and carries player data
 * through room properties. CreateLocalPlayerProperties writes the keys that GetUid, GetName,
 * GetScore and the other readers take from a RoomPlayer, with a fallback for what is absent. Bot
 * and human opponents share one set of settings, so each of the two opponent savers writes the
 * whole set and nothing of the last match remains. Opponents' names go through FilterPlayerName
 * before they are stored or returned.
 */
#include "core/player/match_player_data.h"

#include <QRegularExpression>

#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {
namespace {

// Saves the store after a single value. The opponent savers write their eight values directly
// instead, to save once for them all.
void SaveSetting(const char* key, const QString& value) {
    App().settings.SetString(key, value);
    App().settings.Save();
}

void SaveSetting(const char* key, int value) {
    App().settings.SetInt(key, value);
    App().settings.Save();
}

QString GetOrCreateSetting(const char* key, QString (*create)()) {
    // A blank value counts as missing. The new one is stored before it is read back, so later
    // calls return the same.
    if (IsBlank(App().settings.GetString(key))) SaveSetting(key, create());
    return App().settings.GetString(key);
}

QString ReadTextProperty(const RoomPlayer* player, const char* key, const QString& fallback) {
    const std::string* text = player ? player->properties.FindString(key) : nullptr;
    // No player, no such property and blank text all end in the fallback.
    return OrIfBlank(text ? QString::fromStdString(*text) : QString(), fallback);
}

int ReadIntProperty(const RoomPlayer* player, const char* key) {
    // A missing number reads as 0, the same as a real 0; HasMatchData can tell them apart for the
    // score.
    return player ? player->properties.FindInt(key).value_or(0) : 0;
}

}  // namespace

QString MatchPlayerData::PlayerAvatarId() {
    return App().settings.GetString(PlayerAvatarIdKey, DefaultAvatarId);
}

int MatchPlayerData::PlayerScore() {
    return App().settings.GetInt(PlayerScoreKey);
}

bool MatchPlayerData::IsPlayerBanned() {
    return App().settings.GetInt(PlayerBandKey) != 0;
}

QString MatchPlayerData::CurrentMatchType() {
    return App().settings.GetString(CurrentMatchTypeKey, QuickMatchType);
}

QString MatchPlayerData::GetOrCreatePlayerUid() {
    // The server takes no other form, so a mangled id would shut the player out of every request: it is
    // replaced as a missing one is.
    static const QRegularExpression Uid("^[0-9a-f]{32}$");
    // Dashes, capitals or another length fail the match. NewGuid has to give exactly this form, or
    // each call would replace the player's id.
    if (!Uid.match(App().settings.GetString(PlayerUidKey)).hasMatch()) SaveSetting(PlayerUidKey, NewGuid());
    return App().settings.GetString(PlayerUidKey);
}

QString MatchPlayerData::GetOrCreatePlayerName() {
    return GetOrCreateSetting(PlayerNameKey, GenerateDefaultPlayerName);
}

QString MatchPlayerData::GenerateDefaultPlayerName() {
    // Padded to five digits, so 42 gives "Player#00042". Two players can draw the same number, so
    // the uid and not the name tells them apart.
    return QString::asprintf("Player#%05d", App().random.RangeInt(0, 99999));
}

QString MatchPlayerData::FilterPlayerName(const QString& playerName) {
    // Whoever sent it, a name never poses as another by what it hides.
    const QString plain = PlainText(playerName);
    return IsBlank(plain) ? KestrunLocalizedText::Get("player.default", "Player")
                          : ChatBadWordsFilter::Mask(plain);
}

void MatchPlayerData::SavePlayerName(const QString& playerName) {
    const QString plain = PlainText(playerName);
    // Unlike FilterPlayerName, a blank name here gets a numbered one of its own and not the shared
    // default. The masked text is what is stored, so the words typed are not kept.
    SaveSetting(PlayerNameKey,
                IsBlank(plain) ? GenerateDefaultPlayerName() : ChatBadWordsFilter::Mask(plain.trimmed()));
}

void MatchPlayerData::SavePlayerAvatarId(const QString& avatarId) {
    SaveSetting(PlayerAvatarIdKey, OrIfBlank(avatarId, DefaultAvatarId));
}

void MatchPlayerData::SavePlayerScore(int score) {
    // A score of -20 is stored as 0.
    SaveSetting(PlayerScoreKey, std::max(0, score));
}

void MatchPlayerData::SavePlayerBandStatus(bool isBanned) {
    SaveSetting(PlayerBandKey, isBanned ? 1 : 0);
}

void MatchPlayerData::SaveCurrentMatchType(const QString& matchType) {
    SaveSetting(CurrentMatchTypeKey, matchType);
}

void MatchPlayerData::SaveBotOpponent(const BotOpponentProfile* bot) {
    // Without a bot, one is made up with a translated name, score 0, the default strength and no
    // uid.
    const BotOpponentProfile profile =
        bot ? *bot : BotOpponentProfile(KestrunLocalizedText::Get("player.bot", "Bot"), 0);
    // SaveHumanOpponent has no such step: there the match type stays as it was last saved.
    SaveCurrentMatchType(QuickMatchType);

    SettingsStore& settings = App().settings;
    settings.SetInt(MatchOpponentIsBotKey, 1);
    settings.SetString(MatchOpponentNameKey, FilterPlayerName(profile.BotName()));
    settings.SetInt(MatchOpponentScoreKey, profile.Score());
    settings.SetString(MatchOpponentAvatarIdKey, profile.AvatarId());
    // Cleared so that the last human opponent's uid and rules version do not stick to a bot match.
    settings.SetString(MatchOpponentUidKey, {});
    settings.SetInt(MatchOpponentBattleRulesVersionKey, 0);
    settings.SetString(MatchOpponentBotUidKey, profile.BotUid());
    settings.SetInt(MatchOpponentBotStrengthKey, profile.Strength());
    settings.Save();
}

void MatchPlayerData::SaveHumanOpponent(const QString& opponentName, int opponentScore,
                                        const QString& opponentAvatarId, const QString& opponentUid,
                                        int opponentBattleRulesVersion) {
    SettingsStore& settings = App().settings;
    settings.SetInt(MatchOpponentIsBotKey, 0);
    settings.SetString(MatchOpponentNameKey, FilterPlayerName(opponentName));
    settings.SetInt(MatchOpponentScoreKey, opponentScore);
    // The fallback is needed here because the id comes in raw; a bot's has had its own in
    // BotOpponentProfile.
    settings.SetString(MatchOpponentAvatarIdKey, OrIfBlank(opponentAvatarId, DefaultAvatarId));
    settings.SetString(MatchOpponentUidKey, opponentUid);
    // Never below 0, which is also what GetBattleRulesVersion returns for a player who sent no
    // version.
    settings.SetInt(MatchOpponentBattleRulesVersionKey, std::max(0, opponentBattleRulesVersion));
    settings.SetString(MatchOpponentBotUidKey, {});
    settings.SetInt(MatchOpponentBotStrengthKey, 0);
    settings.Save();
}

Properties MatchPlayerData::CreateLocalPlayerProperties() {
    // The types must fit the readers below: text is fetched with FindString as std::string,
    // numbers with FindInt.
    return {{UidProperty, PlayerUid().toStdString()},
            {NameProperty, PlayerName().toStdString()},
            {ScoreProperty, PlayerScore()},
            {AvatarIdProperty, PlayerAvatarId().toStdString()},
            {BattleRulesVersionProperty, CurrentBattleRulesVersion}};
}

QString MatchPlayerData::GetUid(const RoomPlayer* player) {
    return ReadTextProperty(player, UidProperty, {});
}

QString MatchPlayerData::GetName(const RoomPlayer* player) {
    // The nickname is filtered like the property, and without a player the result is the default
    // name.
    return FilterPlayerName(ReadTextProperty(player, NameProperty, player ? player->nickName : QString()));
}

int MatchPlayerData::GetScore(const RoomPlayer* player) {
    return ReadIntProperty(player, ScoreProperty);
}

QString MatchPlayerData::GetAvatarId(const RoomPlayer* player) {
    return ReadTextProperty(player, AvatarIdProperty, DefaultAvatarId);
}

int MatchPlayerData::GetBattleRulesVersion(const RoomPlayer* player) {
    return ReadIntProperty(player, BattleRulesVersionProperty);
}

bool MatchPlayerData::HasMatchData(const RoomPlayer* player) {
    // Asks only whether both are present, so a score of 0 counts. GetName and GetScore cannot show
    // this, as they fill in for what is missing.
    return player && player->properties.Find(NameProperty) && player->properties.Find(ScoreProperty);
}

}  // namespace kestrun
