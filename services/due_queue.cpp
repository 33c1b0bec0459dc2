/*
 * Holds calls until their time has come and runs them from poll(), by due time and then in the
 * order they were added.
 */
#include "services/due_queue.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/services.h"

namespace services_impl {

double DueQueue::now() const {
    if (now_) return now_();
    GameClock* clock = services().clock;
    return clock ? clock->unscaledTime() : 0.0;
}

void DueQueue::after(double seconds, std::function<void()> call) {
    items_.push_back({now() + std::max(0.0, seconds), seq_++, std::move(call)});
}

void DueQueue::poll() {
    // The small margin absorbs rounding: 0.1 + 0.2 comes out just above 0.3 and still counts as
    // due at 0.3.
    const double t = now() + 1e-9;
    const std::uint64_t limit = seq_;
    std::vector<Item> due;
    auto split = std::stable_partition(items_.begin(), items_.end(),
                                       [&](const Item& i) { return !(i.due <= t && i.seq < limit); });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(items_.end()));
    items_.erase(split, items_.end());
    std::sort(due.begin(), due.end(),
              [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // The due calls have already left items_, so a call may add another through after(); even with
    // no delay it waits for the next poll().
    for (Item& i : due) i.call();
}

}  // namespace services_impl
