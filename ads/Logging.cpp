/*
 * Passes a message to the platform's debug log, or drops it when no log service exists.
 */
#include "ads/Logging.h"

#include "ads/AdmobAdsManager.h"
#include "platform/debug_log.h"
#include "platform/services.h"

void Logging::Log(std::string_view message) {
    if (AdmobAdsManager::Logs) return;
    if (DebugLog* log = services().log) log->info(message);
}
