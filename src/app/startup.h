#pragma once

namespace kestrun {

class Application;

/// Makes the scenes known by their names.
void RegisterScenes(Application& app);

/// Where a lower layer tells a higher one of a change: the signals, connected in their order.
void ConnectLayers(Application& app);

/// Starts the self-starting services and loads the lobby. The platform services must be there already.
void StartGame(Application& app);

}  // namespace kestrun
