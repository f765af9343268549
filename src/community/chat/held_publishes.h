#pragma once

#include <utility>
#include <vector>

#include "community/chat/chat_message.h"

namespace kestrun {

/// What is said on a new connection before a fresh ticket has proved our id: the service would not pass it
/// on in our name then, so it waits for the proof, which goes out first.
class HeldPublishes {
public:
    static constexpr std::size_t MaxHeld = 8;
    using Publish = std::pair<QString, ChatMessage>;

    void Hold() { isHolding = true; }
    bool IsHolding() const { return isHolding; }
    /// False when too many wait already.
    bool Add(const QString& channel, const ChatMessage& message) {
        if (held.size() >= MaxHeld) return false;
        held.emplace_back(channel, message);
        return true;
    }
    /// Ends the hold, with what waited, in the order said.
    std::vector<Publish> Release() {
        isHolding = false;
        return std::exchange(held, {});
    }

private:
    bool isHolding = false;
    std::vector<Publish> held;
};

}  // namespace kestrun
