#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

/// One language's list of the naughty-words package, as the package has it: a JSON array of strings.
struct BannedWordList {
    const char* language;
    const char* json;
};

/// Every list of the chat's languages that the package has; made into the program when it is built.
const std::vector<BannedWordList>& BannedWordLists();

/// Whether a listed word may be masked wherever it occurs, inside longer words too, as the game masks:
/// short ones sit inside too many ordinary words ("ass" in "class", "乳" in "牛乳").
bool IsMaskableEverywhere(std::string_view word);

/// The server's list when the operator names none: the package's lists of the chat's languages, less what
/// is too short to mask everywhere, with "ss" spellings of "ß", and the words that it always had.
const std::vector<std::string>& DefaultBannedWords();

}  // namespace kestrun
