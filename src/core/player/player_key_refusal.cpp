/*
 * Searches a raw reply body for the refusal's opening words, logs every match, and limits only the
 * toast, by a time kept in the application's state.
 */
#include "core/player/player_key_refusal.h"

#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "engine/application.h"
#include "engine/log.h"

namespace kestrun {
namespace {

constexpr double SecondsBetweenToasts = 60;

struct ToldAt {
    // Starts one interval in the past, so a refusal at time 0 gives 0 - (-60) = 60 and is shown at
    // once.
    double time = -SecondsBetweenToasts;
};

}  // namespace

bool PlayerKeyRefusal::TellIfRefused(const QString& replyBody) {
    if (!replyBody.contains(QString("\"message\":\"") + MessageStart)) return false;
    Log("[Player] The server keeps this player id for another key; nothing was saved.");
    double& toldAt = App().State<ToldAt>().time;
    if (App().time.real - toldAt >= SecondsBetweenToasts) {
        toldAt = App().time.real;
        ToastManager::Show(KestrunLocalizedText::Get(
            "player.key_refused", "This player belongs to another copy of the game. Nothing was saved."));
    }
    return true;
}

}  // namespace kestrun
