/*
 * Implements the headless adapters that need more than a line: named materials made on first
 * request, a search of recorded events, a clock and web requests that have failed before they are
 * returned. The clock has two modes, chosen by set_: the system's time, or a set time plus the
 * seconds its source has run since. now and ticks each read both modes, and advance shifts either
 * one through offset_.
 */
#include "services/headless.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace services_impl {

class MaterialLibrary::Mat final : public RenderMaterial {
public:
    explicit Mat(std::string n) : name_(std::move(n)) {}
    const std::string& name() const override { return name_; }
    Color color() const override { return color_; }
    void setColor(Color c) override { color_ = c; }

private:
    std::string name_;
    Color color_ = Color::white();
};

// Defaulted here and not in the header, where Mat is incomplete: destroying a unique_ptr<Mat>
// needs the full type.
MaterialLibrary::MaterialLibrary() = default;
MaterialLibrary::~MaterialLibrary() = default;

RenderMaterial& MaterialLibrary::material(std::string_view name) {
    auto it = mats_.find(name);
    // The map owns each Mat through a pointer, so a reference handed out stays valid when other
    // names are added.
    if (it == mats_.end()) it = mats_.emplace(std::string(name), std::make_unique<Mat>(std::string(name))).first;
    return *it->second;
}

RenderMaterial& MaterialLibrary::material(std::string_view name, Color initial) {
    // Checked before the call below, which makes the entry. `initial` applies to a new material
    // only, so a colour set since is kept.
    bool made = mats_.find(name) == mats_.end();
    RenderMaterial& m = material(name);
    if (made) m.setColor(initial);
    return m;
}

bool MemoryAnalytics::contains(std::string_view name) const {
    for (auto& e : events_)
        if (e == name) return true;
    return false;
}

// runtimeNow must be read from the same clock that source_ points at, since elapsed time is their
// difference. Earlier advances are dropped.
void DeviceClock::set(const LocalDateTime& t, double runtimeNow) {
    set_ = true;
    base_ = localtime_calc::toSeconds(t);
    at_ = runtimeNow;
    offset_ = 0;
}

LocalDateTime DeviceClock::now() const {
    if (set_) {
        // Without a source the difference is zero and only advance moves a set clock. With at_ 10,
        // a source at 12.7 and an offset of 60, elapsed is 62.7 and the cast below adds 62
        // seconds.
        double elapsed = (source_ ? *source_ : at_) - at_ + offset_;
        return localtime_calc::fromSeconds(base_ + static_cast<std::int64_t>(elapsed));
    }
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset_);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t DeviceClock::ticks() const {
    // 100 ns ticks since 0001-01-01: the days from year 1 to 1970 are 719162.
    constexpr std::int64_t kEpochTicks = 719162LL * 86400LL * 10000000LL;
    constexpr double kTicksPerSecond = 1e7;
    // The part below the second too, so what is read off the clock moves smoothly.
    if (set_) {
        double elapsed = (source_ ? *source_ : at_) - at_ + offset_;
        // Whole seconds are added as integers and only the fraction passes through a double, which
        // cannot hold a count of about 6e17 ticks exactly. An elapsed 2.25 adds 20000000 and
        // 2500000 ticks.
        double whole = std::trunc(elapsed);
        return kEpochTicks + (base_ + static_cast<std::int64_t>(whole)) * 10000000LL +
               static_cast<std::int64_t>((elapsed - whole) * kTicksPerSecond);
    }
    double real = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + offset_;
    std::time_t t = static_cast<std::time_t>(std::floor(real));
    std::tm tm{};
    localtime_r(&t, &tm);
    // Built from local calendar fields, so the ticks count local time and not UTC.
    LocalDateTime local{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return kEpochTicks + localtime_calc::toSeconds(local) * 10000000LL +
           static_cast<std::int64_t>((real - std::floor(real)) * kTicksPerSecond);
}

namespace {
class FailedRequest final : public WebRequest {
public:
    bool isDone() const override { return true; }
    bool networkError() const override { return true; }
    std::string error() const override { return "no network in this host"; }
    const std::string& text() const override { return empty_; }
    std::shared_ptr<const Texture> texture() const override { return nullptr; }

private:
    std::string empty_;
};
}  // namespace

std::shared_ptr<WebRequest> NoWeb::getText(std::string_view) { return std::make_shared<FailedRequest>(); }
std::shared_ptr<WebRequest> NoWeb::getImage(std::string_view) { return std::make_shared<FailedRequest>(); }

}  // namespace services_impl
