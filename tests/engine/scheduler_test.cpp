// Timed calls: the order they run in, against a plain model of the rule
// (due time, then the order made; what a pass makes waits for the next
// pass), and what a running call may do to the queue.
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace {

// The calls that ran, in order, as caller id and method letter: caller 3 running B adds "3B".
// Model writes the same form, so the two lists compare directly.
std::vector<std::string> fired;
std::function<void(Component&, char)> during;  // runs inside every call, when set

class Caller : public Component {
public:
    int id = 0;
    void A() { note('A'); }
    void B() { note('B'); }
    // Timed calls name their method by text, so "A" and "B" must be declared here for invoke and
    // cancelInvoke to find them.
    static void declare(ClassDecl<Caller>& d) { d.method("A", &Caller::A).method("B", &Caller::B); }

private:
    // Records first and runs the hook second, so a call whose hook cancels or clears the queue
    // still shows in fired.
    void note(char m) {
        fired.push_back(std::to_string(id) + m);
        if (during) during(*this, m);
    }
};
THROTTLE_COMPONENT(Caller)

class SchedulerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        fired.clear();
        during = nullptr;
    }
    void TearDown() override {
        // Dropped before the base class takes the runtime down: a hook captures locals of a case
        // by reference, and that case has returned by now.
        during = nullptr;
        RuntimeTest::TearDown();
    }
    // Puts n callers on one object, with ids equal to their index. They share object and method
    // names, so a cancel has to tell them apart by component.
    std::vector<Caller*> callers(int n) {
        std::vector<Caller*> out;
        engine::Object* o = object("Callers");
        for (int i = 0; i < n; ++i) {
            out.push_back(add<Caller>(o));
            out.back()->id = i;
        }
        start();
        return out;
    }
};

// The rule written out plainly: every pass runs, one at a time, the earliest
// (due, made) entry made before the pass began, until none is due.
struct Model {
    // One timed call: due is in clock seconds, seq is its place in the order made, and a repeat of
    // 0 means it runs once.
    struct Entry {
        double due;
        unsigned long long seq;
        int caller;
        char method;
        float repeat;
        // A cancel only marks the entry. pass() drops it when it comes due, and until then
        // pending() leaves it out of the count.
        bool cancelled = false;
    };
    std::vector<Entry> entries;
    unsigned long long next = 0;
    std::vector<std::string> fired;

    void add(int caller, char method, double now, float delay, float repeat) {
        entries.push_back({now + delay, next++, caller, method, repeat});
    }
    void cancel(int caller, char method) {
        for (Entry& e : entries)
            if (e.caller == caller && e.method == method) e.cancelled = true;
    }
    void pass(double now) {
        // Taken before anything runs. Entries numbered from here on were made during this pass,
        // repeats put back included, so a repeating call runs at most once a pass however many
        // intervals are overdue.
        const unsigned long long limit = next;
        for (;;) {
            Entry* first = nullptr;
            // A full scan for the smallest (due, seq). The slack of 1e-7 lets a call run whose due
            // time rounding left a hair after now.
            for (Entry& e : entries)
                if (e.due <= now + 1e-7 && e.seq < limit &&
                    (!first || e.due < first->due || (e.due == first->due && e.seq < first->seq)))
                    first = &e;
            if (!first) return;
            // Copied before the erase, which moves later entries into the place first points to.
            Entry e = *first;
            entries.erase(entries.begin() + (first - entries.data()));
            if (e.cancelled) continue;
            fired.push_back(std::to_string(e.caller) + e.method);
            if (e.repeat > 0) {
                // Counted from the old due time, not from now, so late frames do not add up: due
                // at 0.25 and run at 0.26, a 0.25 s repeat is next due at 0.5. The new seq puts it
                // behind calls already queued for that time.
                e.due += e.repeat;
                e.seq = next++;
                entries.push_back(e);
            }
        }
    }
    std::size_t pending() const {
        std::size_t n = 0;
        for (const Entry& e : entries) n += !e.cancelled;
        return n;
    }
};

TEST_F(SchedulerTest, CallsRunInDueThenMadeOrderLikeThePlainRule) {
    // Many equal due times and repeats, so the order among equals decides most of it.
    auto cs = callers(12);
    Model model;
    // A fixed seed gives the same sequence on every run, so a frame named in a failure can be
    // reached again.
    std::mt19937 random(7);
    // 0.25, 0.5 and 1.0 are exact in binary, so their sums meet on equal times; 0.3 is not. As a
    // repeat, 0 makes a single call.
    const float steps[] = {0.0f, 0.25f, 0.5f, 1.0f, 0.3f};
    auto schedule = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int c = static_cast<int>(random() % cs.size());
            const char m = random() % 2 ? 'A' : 'B';
            const float delay = steps[random() % 5], repeat = steps[random() % 5];
            cs[static_cast<std::size_t>(c)]->invokeRepeating(m == 'A' ? "A" : "B", delay, repeat);
            model.add(c, m, rt->clock().time(), delay, repeat);
        }
    };
    schedule(300);
    for (int frame = 0; frame < 400; ++frame) {
        if (frame % 50 == 17) {
            // New calls and cancels between frames, into a queue already full of repeats.
            schedule(40);
            const int c = frame % 12;
            cs[static_cast<std::size_t>(c)]->cancelInvoke("A");
            model.cancel(c, 'A');
        }
        rt->frame(1.0f / 60.0f);
        // The model gets the clock as the frame left it, so both sides judge what is due by the
        // same number.
        model.pass(rt->clock().time());
        ASSERT_EQ(fired, model.fired) << "frame " << frame;
    }
    // Without this, two lists that both stayed nearly empty would pass as equal.
    EXPECT_GT(fired.size(), 2000u);
    EXPECT_EQ(rt->scheduler().pendingCalls(), model.pending());
}

TEST_F(SchedulerTest, WhatARunningCallDoesToTheQueue) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Caller*>&)> act;
    };
    const Case cases[] = {
        {"a repeating call that cancels itself runs no more and is not pending while it runs",
         [this](std::vector<Caller*>& cs) {
             bool pendingInside = true;
             cs[0]->invokeRepeating("A", 0.1f, 0.1f);
             during = [&](Component& c, char) {
                 // Asked from inside the call, right after the cancel, when the repeat must
                 // already be gone.
                 c.cancelInvoke("A");
                 pendingInside = c.isInvoking("A");
             };
             frames(60);
             EXPECT_EQ(fired, std::vector<std::string>{"0A"});
             EXPECT_FALSE(pendingInside);
             EXPECT_EQ(rt->scheduler().pendingCalls(), 0u);
         }},
        {"a call made with no delay by a running call waits for the next pass",
         [this](std::vector<Caller*>& cs) {
             cs[0]->invoke("A", 0.1f);
             during = [&](Component&, char m) {
                 if (m == 'A') cs[1]->invoke("B", 0);
             };
             // Six frames of 1/60 s reach 0.1 s, where A runs. The B it makes is due at that same
             // moment, yet must wait for the seventh frame.
             frames(6);
             EXPECT_EQ(fired, std::vector<std::string>{"0A"});
             frames(1);
             EXPECT_EQ(fired, (std::vector<std::string>{"0A", "1B"}));
         }},
        {"a call due within the clock's slack that makes a call due before itself keeps its rate",
         [this](std::vector<Caller*>& cs) {
             cs[0]->invokeRepeating("A", 0.25f, 0.25f);
             for (int i = 0; i < 3; ++i) cs[2]->invokeRepeating("B", 0.25f, 0.25f);  // a heap with more below
             // The clock stands about 1.5e-8 s short of 0.25, so the B made here is due before the
             // call that is running. It sorts ahead of that call, and the queue cannot take its
             // earliest entry for the running one when the call returns.
             during = [&](Component& c, char m) {
                 if (m == 'A' && static_cast<Caller&>(c).id == 0) {
                     cs[1]->invoke("B", 0);
                     during = nullptr;
                 }
             };
             // Just short of the due time, so the call runs on the clock's slack.
             frames(1, std::nextafter(0.25f, 0.0f));
             EXPECT_EQ(fired, (std::vector<std::string>{"0A", "2B", "2B", "2B"}));
             frames(1, 0.001f);
             EXPECT_EQ(fired.back(), "1B");
             fired.clear();
             // The clock passes 0.5, the second due time counted from 0.25, so the four repeats
             // run once more in their old order.
             frames(1, 0.25f);
             EXPECT_EQ(fired, (std::vector<std::string>{"0A", "2B", "2B", "2B"}));
         }},
        {"a call that cancels another due in the same pass stops it",
         [this](std::vector<Caller*>& cs) {
             cs[0]->invoke("A", 0.1f);
             cs[1]->invoke("A", 0.1f);
             // Both calls are due at 0.1 s and caller 0's was made first, so it runs first and
             // cancels the other while that still waits in the same pass.
             during = [&](Component&, char) { cs[1]->cancelInvoke("A"); };
             frames(10);
             EXPECT_EQ(fired, std::vector<std::string>{"0A"});
         }},
        {"a call that ends every call runs no more itself",
         [this](std::vector<Caller*>& cs) {
             cs[0]->invokeRepeating("A", 0.1f, 0.1f);
             cs[1]->invokeRepeating("A", 0.1f, 0.1f);
             during = [&](Component&, char) { rt->scheduler().clear(); };
             frames(60);
             EXPECT_EQ(fired, std::vector<std::string>{"0A"});
             EXPECT_EQ(rt->scheduler().pendingCalls(), 0u);
             cs[1]->invoke("B", 0);  // and the queue still works
             frames(1);
             EXPECT_EQ(fired.back(), "1B");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh runtime and an empty fired. The framework has already called
        // SetUp once, so the pair starts with TearDown, and the framework's own TearDown closes
        // the last case.
        TearDown();
        SetUp();
        auto cs = callers(3);
        c.act(cs);
    }
}

}  // namespace
