#include "server/server.h"

#include <unistd.h>

#include "server/api/api.h"

namespace kestrun {
namespace {

std::unique_ptr<Api> OpenApi(const std::filesystem::path& dataDir) {
    std::error_code failure;
    create_directories(dataDir, failure);
    if (failure || access(dataDir.c_str(), W_OK) != 0) {
        throw StartError("Cannot write to the data folder '" + dataDir.string() + "'.");
    }
    const std::string databaseFile = dataDir / "kestrun.db";
    try {
        return std::make_unique<Api>(ServerSettings::Load(dataDir / ServerSettings::FileName), databaseFile);
    } catch (const SQLite::Exception& error) {
        throw StartError(databaseFile + ": " + error.what());
    }
}

}  // namespace

Server::Server(const HttpOptions& options, const std::filesystem::path& dataDir)
    : http(options),
      rooms(options.listen.Of(RealtimeService::Rooms)),
      voice(options.listen.Of(RealtimeService::Voice)),
      chat(options.listen.Of(RealtimeService::Chat)) {
    api = OpenApi(dataDir);
    http.Serve([this](const HttpCall& call) { return api->Handle(call, std::time(nullptr)); });
}

Server::~Server() = default;

std::filesystem::path Server::DefaultDataDir() {
    const auto variable = [](const char* name) {
        return std::filesystem::path(getenv(name) ? getenv(name) : "");
    };
    const std::filesystem::path shared = variable("XDG_DATA_HOME");
    return (shared.is_absolute() ? shared : variable("HOME") / ".local/share") / "kestrun-server";
}

}  // namespace kestrun
