/*
 * Binds a player id to the hash of the first key that writes for it, and checks later writes
 * against that hash. `Admit` writes inside the caller's transaction and notes new ids in
 * `newlyBound`. `Committed` then passes them on to the shared set, or `RolledBack` drops them, so
 * one of the two has to follow the transaction.
 */
#include "server/store/player_keys.h"

#include <openssl/evp.h>

#include <array>

namespace kestrun {

PlayerKeys::PlayerKeys(Database& database, BoundIds* bound) : database(database), bound(bound) {
    if (!bound) return;
    // A page at a time, so that a million ids are never all held as text at once.
    std::vector<BoundIds::Hash> hashes;
    std::string after;
    for (;;) {
        const auto page = database.Select<std::string>(
            "SELECT player_uid FROM player_keys WHERE player_uid > ? ORDER BY player_uid LIMIT 10000", after);
        if (page.empty()) break;
        for (const std::string& uid : page) hashes.push_back(BoundIds::HashOf(uid));
        // With the ids in order, going on after the last one read neither skips nor repeats a row.
        after = page.back();
    }
    bound->AddAll(std::move(hashes));
}

bool PlayerKeys::Admit(const std::string& uid, const std::string& key) {
    const auto kept =
        database.SelectOne<std::string>("SELECT key_hash FROM player_keys WHERE player_uid = ?", uid);
    // A bound id refuses a missing key as well as a wrong one.
    if (kept) return !key.empty() && *kept == Hash(key);
    if (!key.empty()) {
        database.Run("INSERT INTO player_keys VALUES (?, ?)", uid, Hash(key));
        if (bound) newlyBound.push_back(uid);
    }
    return true;
}

void PlayerKeys::Committed() {
    for (const std::string& uid : newlyBound) bound->Add(uid);
    newlyBound.clear();
}

bool PlayerKeys::IsBound(const std::string& uid) {
    return database.SelectOne<int>("SELECT 1 FROM player_keys WHERE player_uid = ?", uid).has_value();
}

std::string PlayerKeys::Hash(const std::string& key) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // SHA-256 fills 32 bytes, which become 64 digits.
    EVP_Digest(key.data(), key.size(), digest.data(), &size, EVP_sha256(), nullptr);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // The high half comes first: byte 0xA7 becomes "a7".
        text += Digits[digest[i] >> 4];
        text += Digits[digest[i] & 15];
    }
    return text;
}

}  // namespace kestrun
