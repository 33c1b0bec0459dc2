// The device's local date and time.
#pragma once

#include <cstdint>
#include <string>

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() const = 0;
    // 100 ns ticks since 0001-01-01 local time, as a 64-bit count.
    virtual std::int64_t ticks() const = 0;
};

// Calendar arithmetic on local date-times (no time zones: these are wall-clock values).
namespace localtime_calc {
// Seconds since 1970-01-01 00:00:00 of the same wall clock.
std::int64_t toSeconds(const LocalDateTime& t);
LocalDateTime fromSeconds(std::int64_t seconds);
// "2026-12-22T23:12:41"
std::string toIso(const LocalDateTime& t);
// Parses the text written by toIso; false when it is not such a text or names no real date.
bool fromIso(const std::string& text, LocalDateTime& out);
}  // namespace localtime_calc
