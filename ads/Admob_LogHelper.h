// Analytics events of the ad lifecycle and of level milestones: each writes
// its switchable log line, then sends the event by name.
#pragma once

#include <string>
#include <string_view>

#include "ads/AdmobEvents.h"
#include "platform/component.h"

class Admob_LogHelper : public Component {
public:
    // Sends the member's event; the unnamed reward members send nothing.
    static void LogSender(AdmobEvents Log);
    // The line "QZ >> " + log, then the event `log`.
    static void LogGAEvent(std::string_view log);
    static void MissionOrLevelStartedEventLog(std::string_view GameMode, int LevelNumber);
    // The line says "_Level_Number_", the event "_Level_".
    static void MissionOrLevelFailEventLog(std::string_view GameMode, int LevelNumber);
    static void MissionOrLevelCompletedEventLog(std::string_view GameMode, int LevelNumber);
};
