// Callbacks due at a time of a clock the owner reads (the simulated ad
// networks use the runtime's unscaled time, so a paused game still sees a
// shown ad end). Run from poll() on the main thread, in due order; what is
// queued while they run waits for the next poll.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace services_impl {

class DueQueue {
public:
    // Seconds since an arbitrary start; by default the runtime's unscaled time.
    void setTimeSource(std::function<double()> now) { now_ = std::move(now); }
    double now() const;
    void after(double seconds, std::function<void()> call);
    void poll();
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    struct Item {
        double due;
        std::uint64_t seq;
        std::function<void()> call;
    };
    std::vector<Item> items_;
    std::uint64_t seq_ = 0;
    std::function<double()> now_;
};

}  // namespace services_impl
