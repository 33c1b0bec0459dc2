// The ad code's switchable developer log: silent while AdmobAdsManager::Logs is on.
#pragma once

#include <string_view>

class Logging {
public:
    // An info line, unless the ad manager's Logs switch silences it.
    static void Log(std::string_view message);
};
