// The timer wheel against a deliberately naive scheduler that keeps every client's next due
// millisecond and scans time one millisecond at a time, over seeded random runs of
// insertions, removals, period changes and advances, with clients that insert and remove
// clients from inside their ticks. Both must make the same calls in the same order.
//
// What the naive one has to know of the wheel, besides the periods:
// - a first delay a ticks a + 1 ms on, or a + 2 ms on from 999 up (through the overflow list);
// - clients due in the same millisecond run in the reverse order of their arrival in its
//   bucket, and clients come out of the overflow list when the wheel wraps before their lap,
//   the earliest arrival in the overflow list taking the latest place in its bucket;
// - a removed client is not called again; one removed during its own tick is not put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/gscheduler.h"

namespace {

constexpr int     STEPS_PER_SEED = 300;
constexpr int     MAX_CLIENTS    = 80;
constexpr int     SENTINEL       = 0;     // ticks every ms: the wheel's clock, never touched
constexpr int64_t LAP_MS         = 1000;

// splitmix64: small, and the same numbers on every machine.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    int below(int n)
    {
        state = mix(state);
        return static_cast<int>(state % static_cast<uint64_t>(n));
    }

private:
    uint64_t state;
};

struct PeriodForm {
    uint32_t numerator;
    uint32_t denominator;
    bool     ratio;
};

PeriodForm randomForm(Random& random)
{
    switch (random.below(9)) {
    case 0: return {uint32_t(1 + random.below(1200)), 0, false};
    case 1: return {uint32_t(1 + random.below(2100)), uint32_t(random.below(2)), true};
    case 2: {  // a fraction of a millisecond spread by lengthening
        const uint32_t d = 2 + random.below(6);
        return {d + 1 + random.below(3000), d, true};
    }
    case 3: {  // extra ticks within a millisecond
        const uint32_t d = 2 + random.below(3);
        return {uint32_t(1 + random.below(d)), d, true};
    }
    case 4:  // zero numerators (refused) and the step kept from a ratio form
        return {uint32_t(random.below(40)), uint32_t(random.below(6)), false};
    case 5: return {25, 0, false};
    case 6: return {15, 0, false};
    case 7: return {999, 1, true};
    default: return {1000, 0, false};
    }
}

int randomDelay(Random& random)
{
    static const int edges[] = {-1, 0, 1, 997, 998, 999, 1000, 1001, 1999, 2000};
    if (random.below(3) == 0)
        return edges[random.below(10)];
    return random.below(2501);
}

// What a client does inside one of its ticks: the same for the wheel and the naive run.
enum class Act { NOTHING, REMOVE_SELF, REMOVE_OTHER, ADD_NEW, REINSERT_SELF, CHANGE_PERIOD };

struct Decision {
    Act        act   = Act::NOTHING;
    int        other = 0;
    int        delay = 0;
    PeriodForm form{1, 1, true};
};

Decision decide(uint64_t seed, int id, int tickIndex, int clientCount)
{
    Decision d;
    if (id == SENTINEL)
        return d;
    Random random(mix(seed ^ mix(uint64_t(id) * 1000003u + uint64_t(tickIndex))));
    const int roll = random.below(100);
    if (roll < 3) {
        d.act = Act::REMOVE_SELF;
    } else if (roll < 7) {
        d.act = Act::REMOVE_OTHER;
        d.other = 1 + random.below(clientCount - 1);
    } else if (roll < 11 && clientCount < MAX_CLIENTS) {
        d.act = Act::ADD_NEW;
        d.delay = randomDelay(random);
        d.form = randomForm(random);
    } else if (roll < 14) {
        d.act = Act::REINSERT_SELF;
        d.delay = randomDelay(random);
    } else if (roll < 17) {
        d.act = Act::CHANGE_PERIOD;
        d.form = randomForm(random);
    }
    return d;
}

struct Call {
    int64_t ms;       // tick: its millisecond; frame: elapsed ms when the advance began
    int     id;
    bool    frame;
    int     frameMs;  // frame: the advance's ms
    bool operator==(const Call& o) const
    {
        return ms == o.ms && id == o.id && frame == o.frame && frameMs == o.frameMs;
    }
};

std::string describe(const Call& call)
{
    std::ostringstream text;
    text << (call.frame ? "frame(" + std::to_string(call.frameMs) + ")" : "tick") << " of "
         << call.id << " at " << call.ms;
    return text.str();
}

// ----- the wheel -----

class WheelRun;

class WheelClient : public GTimed {
public:
    WheelClient(WheelRun* run, int id) : run(run), id(id) {}
    void tick() override;
    void frame(int ms) override;

    WheelRun* run;  // not owned
    int       id;
    int       tickIndex = 0;
};

class WheelRun {
public:
    explicit WheelRun(uint64_t seed) : seed(seed) {}

    bool add(int delay, PeriodForm form, bool everyFrame)
    {
        auto client = std::make_unique<WheelClient>(this, static_cast<int>(clients.size()));
        client->everyFrame = everyFrame;
        client->setPeriod(form.numerator, form.denominator, form.ratio);
        clients.push_back(std::move(client));
        return reinsert(*clients.back(), delay);
    }
    bool reinsert(WheelClient& client, int delay)
    {
        // A listed client in the overflow list keeps its remaining time in `delay`.
        if (client.listNode())
            return scheduler.insert(&client);
        client.delay = delay;
        const bool inserted = scheduler.insert(&client);
        if (inserted)
            client.scheduled = true;
        return inserted;
    }
    void advance(int ms)
    {
        frameStart = elapsed;
        lastTickMs = elapsed + 1;
        scheduler.advance(ms);
        elapsed += std::max(ms, 0);
    }
    // No two ticks are a lap apart, thanks to the sentinel: the tick's millisecond is the
    // first from the last one seen on that falls on the bucket.
    int64_t tickMs()
    {
        const int64_t bucket = scheduler.currentBucket - 1;
        lastTickMs += ((bucket - lastTickMs) % LAP_MS + LAP_MS) % LAP_MS;
        return lastTickMs;
    }
    void act(WheelClient& client, const Decision& d)
    {
        switch (d.act) {
        case Act::NOTHING: break;
        case Act::REMOVE_SELF: scheduler.remove(&client); break;
        case Act::REMOVE_OTHER: scheduler.remove(clients[d.other].get()); break;
        case Act::ADD_NEW: add(d.delay, d.form, false); break;
        case Act::REINSERT_SELF:
            scheduler.remove(&client);
            reinsert(client, d.delay);
            break;
        case Act::CHANGE_PERIOD:
            client.setPeriod(d.form.numerator, d.form.denominator, d.form.ratio);
            break;
        }
    }

    uint64_t                                  seed;
    GScheduler                                scheduler;
    std::vector<std::unique_ptr<WheelClient>> clients;  // owned, by id; outlive nothing listed
    std::vector<Call>                         calls;
    int64_t                                   elapsed    = 0;
    int64_t                                   frameStart = 0;
    int64_t                                   lastTickMs = 0;
};

void WheelClient::tick()
{
    run->calls.push_back({run->tickMs(), id, false, 0});
    run->act(*this, decide(run->seed, id, tickIndex++, static_cast<int>(run->clients.size())));
}

void WheelClient::frame(int ms)
{
    run->calls.push_back({run->frameStart, id, true, ms});
}

// ----- the naive scheduler -----

struct NaiveClient {
    GTimed   timing;              // the period set-up only, by the real setPeriod; never listed
    bool     everyFrame = false;
    bool     listed     = false;
    bool     overflow   = false;  // due a lap or more after it arrived
    int64_t  due        = 0;      // ms of the next tick
    uint64_t arrival    = 0;      // when it joined its bucket or list: later ones run first
    int      removals   = 0;
    int      tickIndex  = 0;
};

class NaiveRun {
public:
    explicit NaiveRun(uint64_t seed) : seed(seed) {}

    bool add(int delay, PeriodForm form, bool everyFrame, int64_t now)
    {
        clients.push_back(std::make_unique<NaiveClient>());
        NaiveClient& client = *clients.back();
        client.everyFrame = everyFrame;
        client.timing.setPeriod(form.numerator, form.denominator, form.ratio);
        return insert(client, delay, now);
    }
    bool insert(NaiveClient& client, int delay, int64_t now)
    {
        if (client.listed || (!client.everyFrame && delay < 0))
            return false;
        client.listed = true;
        client.arrival = ++arrivals;
        client.overflow = delay >= 999;
        client.due = now + delay + (client.overflow ? 2 : 1);
        return true;
    }
    bool remove(NaiveClient& client)
    {
        if (!client.listed)
            return false;
        client.listed = false;
        client.removals += 1;
        return true;
    }
    void advance(int ms)
    {
        for (int id : latestFirst([](const NaiveClient& c) { return c.everyFrame; }))
            if (clients[id]->listed)
                calls.push_back({elapsed, id, true, ms});
        for (int i = 0; i < ms; ++i) {
            const int64_t now = ++elapsed;
            for (int id : latestFirst([now](const NaiveClient& c) {
                     return !c.everyFrame && !c.overflow && c.due == now;
                 })) {
                NaiveClient& client = *clients[id];
                if (client.listed && client.due == now && !client.overflow)
                    runTicks(id, now);
            }
            if (now % LAP_MS == 0)
                wrap(now);
        }
    }

    std::vector<std::unique_ptr<NaiveClient>> clients;  // by id, as in the wheel run
    std::vector<Call>                         calls;
    int64_t                                   elapsed = 0;

private:
    // The listed clients that pass the test, the latest arrival first.
    template <typename Test>
    std::vector<int> latestFirst(Test test) const
    {
        std::vector<int> ids;
        for (size_t id = 0; id < clients.size(); ++id)
            if (clients[id]->listed && test(*clients[id]))
                ids.push_back(static_cast<int>(id));
        std::sort(ids.begin(), ids.end(),
                  [this](int a, int b) { return clients[a]->arrival > clients[b]->arrival; });
        return ids;
    }
    // One tick and what the client decides in it; false when it was removed meanwhile.
    bool tickOnce(int id, int64_t now)
    {
        NaiveClient& client = *clients[id];
        const int removals = client.removals;
        calls.push_back({now, id, false, 0});
        const Decision d = decide(seed, id, client.tickIndex++, static_cast<int>(clients.size()));
        switch (d.act) {
        case Act::NOTHING: break;
        case Act::REMOVE_SELF: remove(client); break;
        case Act::REMOVE_OTHER: remove(*clients[d.other]); break;
        case Act::ADD_NEW: add(d.delay, d.form, false, now); break;
        case Act::REINSERT_SELF:
            remove(client);
            insert(client, d.delay, now);
            break;
        case Act::CHANGE_PERIOD:
            client.timing.setPeriod(d.form.numerator, d.form.denominator, d.form.ratio);
            break;
        }
        return clients[id]->removals == removals;
    }
    void runTicks(int id, int64_t now)
    {
        if (!tickOnce(id, now))
            return;
        GTimed& t = clients[id]->timing;
        int64_t interval = t.period;
        if (t.spread && t.lengthen) {
            t.accumulator += t.step;
            if (t.accumulator >= 2u * t.denominator) {
                t.accumulator -= 2u * t.denominator;
                interval += 1;
            }
        } else if (t.spread) {
            // d ticks every n ms: every extra tick pays back 2n of the 2d owed per millisecond.
            t.accumulator += 2u * t.numerator - 2u * t.denominator;
            while (static_cast<int32_t>(t.accumulator) < 0) {
                if (!tickOnce(id, now))
                    return;
                t.accumulator += 2u * t.numerator;
            }
        }
        NaiveClient& client = *clients[id];
        client.due = now + interval;
        client.overflow = interval >= LAP_MS;
        client.arrival = ++arrivals;
    }
    // The clients waiting for the coming lap take their places in it, the earliest first.
    void wrap(int64_t now)
    {
        std::vector<int> coming = latestFirst([now](const NaiveClient& c) {
            return !c.everyFrame && c.overflow && c.due <= now + LAP_MS;
        });
        for (int id : coming) {
            clients[id]->overflow = false;
            clients[id]->arrival = ++arrivals;
        }
    }

    uint64_t seed;
    uint64_t arrivals = 0;
};

// ----- the comparison -----

std::string firstDifference(const std::vector<Call>& wheel, const std::vector<Call>& naive)
{
    size_t i = 0;
    while (i < wheel.size() && i < naive.size() && wheel[i] == naive[i])
        ++i;
    std::ostringstream text;
    text << "call " << i << ": wheel " << (i < wheel.size() ? describe(wheel[i]) : "none")
         << ", naive " << (i < naive.size() ? describe(naive[i]) : "none") << " ("
         << wheel.size() << " and " << naive.size() << " calls)";
    return text.str();
}

class WheelAgainstNaive : public ::testing::TestWithParam<uint64_t> {};

TEST_P(WheelAgainstNaive, SameCallsInTheSameOrder)
{
    const uint64_t seed = GetParam();
    Random random(seed);
    WheelRun wheel(seed);
    NaiveRun naive(seed);
    const PeriodForm everyMs{1, 1, true};
    ASSERT_TRUE(wheel.add(0, everyMs, false));
    ASSERT_TRUE(naive.add(0, everyMs, false, 0));

    for (int step = 0; step < STEPS_PER_SEED; ++step) {
        std::ostringstream what;
        const int roll = random.below(100);
        const int count = static_cast<int>(wheel.clients.size());
        const int someone = 1 + random.below(std::max(count - 1, 1));
        bool wheelAnswer = true;
        bool naiveAnswer = true;
        if (roll < 22 && count < MAX_CLIENTS) {
            const int delay = randomDelay(random);
            const PeriodForm form = randomForm(random);
            const bool everyFrame = random.below(10) == 0;
            what << "add delay " << delay << " (" << form.numerator << ", " << form.denominator
                 << ", " << form.ratio << ")" << (everyFrame ? " every frame" : "");
            wheelAnswer = wheel.add(delay, form, everyFrame);
            naiveAnswer = naive.add(delay, form, everyFrame, naive.elapsed);
        } else if (count > 1 && roll < 32) {
            what << "remove " << someone;
            wheelAnswer = wheel.scheduler.remove(wheel.clients[someone].get());
            naiveAnswer = naive.remove(*naive.clients[someone]);
        } else if (count > 1 && roll < 40) {
            const int delay = randomDelay(random);
            what << "insert " << someone << " again with delay " << delay;
            wheelAnswer = wheel.reinsert(*wheel.clients[someone], delay);
            naiveAnswer = naive.insert(*naive.clients[someone], delay, naive.elapsed);
        } else if (count > 1 && roll < 48) {
            const PeriodForm form = randomForm(random);
            what << "set period of " << someone << " to (" << form.numerator << ", "
                 << form.denominator << ", " << form.ratio << ")";
            wheel.clients[someone]->setPeriod(form.numerator, form.denominator, form.ratio);
            naive.clients[someone]->timing.setPeriod(form.numerator, form.denominator,
                                                     form.ratio);
        } else {
            const int ms = random.below(20) == 0 ? -3 : random.below(2501);
            what << "advance " << ms << " ms from " << naive.elapsed;
            wheel.advance(ms);
            naive.advance(ms);
        }

        const std::string where =
            "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what.str();
        ASSERT_EQ(wheelAnswer, naiveAnswer) << where;
        ASSERT_TRUE(wheel.calls == naive.calls) << where << "\n" << firstDifference(wheel.calls, naive.calls);
        ASSERT_EQ(wheel.clients.size(), naive.clients.size()) << where;
        for (size_t id = 0; id < wheel.clients.size(); ++id)
            ASSERT_EQ(wheel.clients[id]->listNode() != nullptr, naive.clients[id]->listed)
                << where << ", client " << id;
        wheel.calls.clear();
        naive.calls.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WheelAgainstNaive, ::testing::Range<uint64_t>(1, 17));

}  // namespace
