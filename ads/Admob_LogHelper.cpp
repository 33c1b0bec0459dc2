/*
 * Turns ad events and level milestones into named analytics events, each announced by a log line.
 * The public methods differ in how they build the text, and what they build goes through
 * lineThenEvent, which logs first and then hands the name to the sink.
 */
#include "ads/Admob_LogHelper.h"

#include "ads/Logging.h"
#include "platform/analytics_sink.h"
#include "platform/services.h"

namespace {
void send(std::string_view event) {
    // Without an analytics sink the event is dropped, although its line has already gone to
    // Logging.
    if (AnalyticsSink* sink = services().analytics) sink->logEvent(event);
}

void lineThenEvent(const std::string& line, const std::string& event) {
    Logging::Log("QZ >> " + line);
    send(event);
}
}  // namespace

void Admob_LogHelper::LogSender(AdmobEvents Log) {
    std::string_view name = admobEventName(Log);
    if (!name.empty()) LogGAEvent(name);
}

void Admob_LogHelper::LogGAEvent(std::string_view log) { lineThenEvent(std::string(log), std::string(log)); }

void Admob_LogHelper::MissionOrLevelStartedEventLog(std::string_view GameMode, int LevelNumber) {
    // Mode "Easy" and level 3 give "LevelStarted_Easy_Level_3", used unchanged for line and event.
    std::string name = "LevelStarted_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber);
    lineThenEvent(name, name);
}

void Admob_LogHelper::MissionOrLevelFailEventLog(std::string_view GameMode, int LevelNumber) {
    std::string mode(GameMode), n = std::to_string(LevelNumber);
    lineThenEvent("LevelFail_" + mode + "_Level_Number_" + n, "LevelFail_" + mode + "_Level_" + n);
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(std::string_view GameMode, int LevelNumber) {
    std::string name = "LevelComplete_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber);
    lineThenEvent(name, name);
}

THROTTLE_COMPONENT(Admob_LogHelper)
