/*
 * Cleans a UTF-8 text in three steps: it decodes the bytes to code points, drops the invisible
 * ones, then encodes the rest while deciding on each zero-width joiner. Joiners come last because
 * the decision needs the neighbours that remain once the invisible characters are gone. Broken
 * input raises no error; its bytes are left out, and the result may be empty.
 */
#include "protocol/plain_text.h"

#include <vector>

namespace kestrun {
namespace {

constexpr char32_t ZeroWidthNonJoiner = 0x200C;
constexpr char32_t ZeroWidthJoiner = 0x200D;

// Tab and newline count as controls too. The two joiners are absent here, since PlainText judges
// them by their neighbours.
bool IsInvisibleOrControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E || c == 0x200B ||
           c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

/// Where a joiner between two characters changes how they are drawn.
bool Joins(char32_t c) {
    return (c >= 0x0600 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x1000 && c <= 0x109F) ||
           (c >= 0x1780 && c <= 0x17FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
           (c >= 0x2600 && c <= 0x27BF) || c == 0x20E3 || c == 0xFE0F || (c >= 0x1F000 && c <= 0x1FAFF);
}

/// How many bytes a sequence that begins with `lead` takes; 0 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 0;
}

/// The code points of `text`; a broken sequence is left out, a byte at a time.
std::vector<char32_t> Decode(std::string_view text) {
    // Indexed by length, the least code point that needs that many bytes: E0 80 80 gives 0, below
    // 0x800.
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    std::vector<char32_t> decoded;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        bool whole = length > 0 && i + length <= text.size();
        // Keeps the payload bits of the lead, by 0x1F, 0x0F or 0x07 for lengths 2 to 4. E2 82 AC
        // gives 2, then 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms and surrogates are broken too.
        if (whole && c >= Least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
            decoded.push_back(c);
            i += length;
        } else {
            // One byte only, so that a good character after a cut sequence survives: E2 41 loses
            // E2 and keeps 41.
            ++i;
        }
    }
    return decoded;
}

void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string PlainText(std::string_view utf8) {
    std::vector<char32_t> kept;
    for (const char32_t c : Decode(utf8)) {
        if (!IsInvisibleOrControl(c)) kept.push_back(c);
    }
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const char32_t c = kept[i];
        if (c == ZeroWidthJoiner || c == ZeroWidthNonJoiner) {
            // Joins is false for a joiner itself, so two in a row both go, even between Arabic
            // letters.
            if (i == 0 || i + 1 == kept.size() || !Joins(kept[i - 1]) || !Joins(kept[i + 1])) continue;
        }
        Encode(c, out);
    }
    return out;
}

}  // namespace kestrun
