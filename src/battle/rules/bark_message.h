#pragma once

#include <span>

#include "engine/maths.h"
#include "protocol/properties.h"

namespace kestrun {

/// How one side barks at this moment: what a bot produces, and what a player sends to the other.
struct BarkMessage {
    float power = 0;
    bool isBarking = false;

    /// Nothing for content that is not a finite power followed by a flag.
    static std::optional<BarkMessage> Decode(std::span<const Value> content) {
        if (content.size() < 2) return std::nullopt;
        const auto* power = std::get_if<float>(&content[0]);
        const auto* isBarking = std::get_if<bool>(&content[1]);
        if (!power || !isBarking || !std::isfinite(*power)) return std::nullopt;
        return BarkMessage{Clamp01(*power), *isBarking};
    }

    std::vector<Value> Encode() const { return {power, isBarking}; }
};

}  // namespace kestrun
