/*
 * Issues and verifies tickets of the form `uid.expiry.signature`, where the signature is the
 * HMAC-SHA256, in hex, of all that precedes the last dot. Issue joins the parts, and Check takes
 * them apart from the right and recomputes the signature through Sign, so no ticket has to be
 * stored. Both rely on the secret that the constructor draws, so a ticket is good only for the
 * object that issued it.
 */
#include "server/rooms/room_tickets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <stdexcept>

namespace kestrun {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

RoomTickets::RoomTickets() : secret(32, '\0') {
    if (RAND_bytes(reinterpret_cast<unsigned char*>(secret.data()), static_cast<int>(secret.size())) != 1)
        throw std::runtime_error("No randomness for the room tickets");
}

std::string RoomTickets::Sign(std::string_view text) const {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &size);
    return Hex(digest.data(), size);
}

std::string RoomTickets::Issue(const std::string& uid, std::int64_t now) const {
    const std::string signedPart = uid + '.' + std::to_string(now + LifetimeSeconds);
    return signedPart + '.' + Sign(signedPart);
}

std::optional<std::string> RoomTickets::Check(std::string_view ticket, std::int64_t now) const {
    // Splitting from the right lets an id hold dots itself: `a.b.1600.<hex>` has the signed part
    // `a.b.1600`, which the second split turns into `a.b` and 1600.
    const std::size_t last = ticket.rfind('.');
    if (last == std::string_view::npos) return std::nullopt;
    const std::string_view signedPart = ticket.substr(0, last);
    const std::string expected = Sign(signedPart);
    const std::string_view signature = ticket.substr(last + 1);
    // CRYPTO_memcmp takes equally long wherever the bytes differ, so timing does not tell how much
    // of a signature was right. It reads `expected.size()` bytes of both, hence the length test
    // first.
    if (signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    const std::size_t dot = signedPart.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::int64_t expiry = 0;
    const std::string_view expiryText = signedPart.substr(dot + 1);
    if (std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry).ec != std::errc())
        return std::nullopt;
    // A ticket issued at 1000 expires at 1600: it passes at 1600 and fails at 1601. It also fails
    // at 999, as 601 seconds would remain, which a clock set back can cause.
    if (now > expiry || expiry - now > LifetimeSeconds) return std::nullopt;
    return std::string(signedPart.substr(0, dot));
}

}  // namespace kestrun
