/*
 * Assembles the HTTP server, the realtime services, the API and the battle journal around one
 * shared RoomRecords. The constructor brings up the network members first, then opens the store,
 * attaches the journal and finally lets HTTP calls through to the API. Failures to open the data
 * folder or the database leave as a StartError, with the path in the message.
 */
#include "server/server.h"

#include <unistd.h>

#include <ctime>

#include "server/api/api.h"
#include "server/store/battle_journal.h"

namespace kestrun {
namespace {

/// A store that lost its players is not quietly begun anew: the operator decides.
void CheckStore(const std::string& databaseFile, bool startNewStore) {
    // A file that does not exist yet counts as undamaged, so a first start passes.
    const auto damage = Database::FindDamage(databaseFile);
    if (!damage) return;
    if (!startNewStore) {
        throw StartError(databaseFile + ": " + *damage +
                         ". Restore it from a backup, or start with --new-database to set it aside.");
    }
    const std::string aside = databaseFile + ".damaged-" + std::to_string(std::time(nullptr));
    // SQLite finds the write-ahead log and its index by the database's name, so they must move
    // along with it and not lie beside the new file. Either may be absent, which is why an error
    // does not stop the loop.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(databaseFile + suffix, aside + suffix, ignored);
    }
    LogServer("Set " + databaseFile + " aside as " + aside + " and began a new one.");
}

std::unique_ptr<Api> OpenApi(const std::filesystem::path& dataDir, RoomRecords& roomRecords,
                             bool startNewStore) {
    std::error_code failure;
    create_directories(dataDir, failure);
    // A folder that exists already is no failure for create_directories, so whether it can be
    // written to needs a test of its own.
    if (failure || access(dataDir.c_str(), W_OK) != 0) {
        throw StartError("Cannot write to the data folder '" + dataDir.string() + "'.");
    }
    const std::string databaseFile = dataDir / "kestrun.db";
    ServerSettings settings = ServerSettings::Load(dataDir / ServerSettings::FileName);
    // This has to precede the opening: the Database constructor reads an empty file as version 0
    // and fills it with new tables, after which the loss would no longer show.
    CheckStore(databaseFile, startNewStore);
    try {
        return std::make_unique<Api>(std::move(settings), databaseFile, &roomRecords);
    } catch (const SQLite::Exception& error) {
        throw StartError(databaseFile + ": " + error.what());
    }
}

}  // namespace

// Members are built in the order of their declaration, so `roomRecords` exists before the services
// take its address. `api` and `battleJournal` stay null until the body fills them, so Serve, whose
// handler dereferences `api`, must come after OpenApi.
Server::Server(const HttpOptions& options, const std::filesystem::path& dataDir, bool startNewStore,
               int peersPerService)
    : http(options, &roomRecords),
      rooms(options.listen.Of(RealtimeService::Rooms), peersPerService, SteadyMilliseconds, &roomRecords,
            RoomService::Kind::Game),
      voice(options.listen.Of(RealtimeService::Voice), peersPerService, SteadyMilliseconds, &roomRecords,
            RoomService::Kind::Voice),
      chat(options.listen.Of(RealtimeService::Chat), peersPerService, SteadyMilliseconds, &roomRecords) {
    api = OpenApi(dataDir, roomRecords, startNewStore);
    try {
        battleJournal = std::make_unique<BattleJournal>(dataDir / "kestrun.db");
    } catch (const SQLite::Exception& error) {
        throw StartError((dataDir / "kestrun.db").string() + ": " + error.what());
    }
    roomRecords.Keep(*battleJournal);
    http.Serve([this](const HttpCall& call) { return api->Handle(call, std::time(nullptr)); });
}

// Defined here because destroying the unique_ptr members needs the complete Api and BattleJournal,
// which the header only declares.
Server::~Server() = default;

std::filesystem::path Server::DefaultDataDir() {
    const auto variable = [](const char* name) {
        return std::filesystem::path(getenv(name) ? getenv(name) : "");
    };
    const std::filesystem::path shared = variable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME falls back to HOME: `/home/me` gives
    // `/home/me/.local/share/kestrun-server`.
    return (shared.is_absolute() ? shared : variable("HOME") / ".local/share") / "kestrun-server";
}

}  // namespace kestrun
