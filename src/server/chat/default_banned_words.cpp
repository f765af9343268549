#include "server/chat/default_banned_words.h"

#include <boost/json/parse.hpp>

#include <algorithm>
#include <set>

namespace kestrun {
namespace {

/// Kana, CJK ideographs and Hangul write a syllable or a word in one character: three are a long word.
bool IsDenseScript(char32_t codePoint) {
    return (codePoint >= 0x1100 && codePoint <= 0x11FF) || (codePoint >= 0x3040 && codePoint <= 0x30FF) ||
           (codePoint >= 0x3400 && codePoint <= 0x9FFF) || (codePoint >= 0xAC00 && codePoint <= 0xD7AF) ||
           (codePoint >= 0xF900 && codePoint <= 0xFAFF);
}

bool IsThai(char32_t codePoint) {
    return codePoint >= 0x0E00 && codePoint <= 0x0E7F;
}

/// The lists' marks that sit on a letter: Latin accents, Devanagari and Thai vowel signs and tones.
bool IsMark(char32_t codePoint) {
    return (codePoint >= 0x0300 && codePoint <= 0x036F) || (codePoint >= 0x0900 && codePoint <= 0x0903) ||
           (codePoint >= 0x093A && codePoint <= 0x094F) || (codePoint >= 0x0951 && codePoint <= 0x0957) ||
           (codePoint >= 0x0962 && codePoint <= 0x0963) || codePoint == 0x0E31 ||
           (codePoint >= 0x0E34 && codePoint <= 0x0E3A) || (codePoint >= 0x0E47 && codePoint <= 0x0E4E);
}

std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        codePoints.push_back(codePoint);
        i += static_cast<std::size_t>(length);
    }
    return codePoints;
}

bool IsLetter(char32_t codePoint) {
    // Enough for the lists' scripts: ASCII letters, and the letters of the other scripts, which lie
    // above Latin-1's punctuation and apart from the symbols and emoji.
    if (codePoint < 0x80) return (codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z';
    return (codePoint >= 0xC0 && codePoint < 0x2000) || (codePoint >= 0x3040 && codePoint <= 0xD7AF) ||
           (codePoint >= 0xF900 && codePoint <= 0xFAFF);
}

std::string AsciiLower(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return text;
}

}  // namespace

bool IsMaskableEverywhere(std::string_view word) {
    const auto codePoints = CodePoints(word);
    // Times and counts ("13.") stand in ordinary messages.
    if (std::ranges::any_of(codePoints, [](char32_t c) { return c >= '0' && c <= '9'; })) return false;
    // A symbol of its own, such as an emoji, is one whatever surrounds it.
    if (std::ranges::none_of(codePoints, IsLetter))
        return !codePoints.empty() && std::ranges::all_of(codePoints, [](char32_t c) { return c >= 0x2000; });
    const auto letters = std::ranges::count_if(codePoints, [](char32_t c) { return !IsMark(c) && c != ' '; });
    if (std::ranges::any_of(codePoints, IsDenseScript)) return letters >= 3;
    if (std::ranges::any_of(codePoints, IsThai)) return letters >= 4;
    return letters >= 5;
}

const std::vector<std::string>& DefaultBannedWords() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> kept{"asshole", "bitch", "cunt", "fuck", "shit"};
        std::set<std::string> seen(kept.begin(), kept.end());
        const auto keep = [&](std::string word) {
            if (seen.insert(AsciiLower(word)).second) kept.push_back(std::move(word));
        };
        for (const BannedWordList& list : BannedWordLists()) {
            const boost::json::value entries = boost::json::parse(list.json);
            for (const auto& entry : entries.as_array()) {
                std::string word(entry.as_string());
                word.erase(0, word.find_first_not_of(' '));
                word.erase(word.find_last_not_of(' ') + 1);
                if (!IsMaskableEverywhere(word)) continue;
                // Written without the letter ß as often as with it.
                for (std::size_t at; (at = word.find("ß")) != std::string::npos;) {
                    keep(word);
                    word.replace(at, 2, "ss");
                }
                keep(word);
            }
        }
        return kept;
    }();
    return words;
}

}  // namespace kestrun
