#pragma once

#include <QString>

#include "protocol/properties.h"

namespace kestrun {

/// A player as the others in a room see them.
struct RoomPlayer {
    QString nickName;
    Properties properties;
};

}  // namespace kestrun
