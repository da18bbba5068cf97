// SPDX-License-Identifier: GPL-3.0-or-later
// The timer wheel against a deliberately naive scheduler that keeps every client's next due
// millisecond and scans time one millisecond at a time, over seeded random runs of
// insertions, removals, period changes and advances, with clients that insert and remove
// clients and change periods from inside their ticks. Both must make the same calls in the
// same order.
//
// The naive one never asks a GTimed how far apart the ticks come: it reads the arguments of
// each setPeriod in its own terms and takes the tick times from closed forms (NaiveTiming),
// so a slip in the wheel's set-up or spreading arithmetic is not made twice.
//
// What the naive one has to know of the wheel, besides the periods:
// - a first delay a ticks a + 1 ms on, or a + 2 ms on from 999 up (through the overflow list);
// - clients due in the same millisecond run in the reverse order of their arrival in its
//   bucket, and clients come out of the overflow list when the wheel wraps before their lap,
//   the earliest arrival in the overflow list taking the latest place in its bucket;
// - a removed client is not called again; one removed during its own tick is not put back;
// - a client out of the scheduler keeps its place in the spacing of its set-up and goes on
//   from there when it comes back; extra ticks that a removal cut short are still owed, and
//   the next millisecond in which it ticks makes them up.
// The random runs leave out one thing: a client's extra ticks within a millisecond (its second
// and later in it) never change its period. There the wheel's extra-tick rule would carry
// what it still owes under the old set-up over into the new one, a mix with no plain reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/gscheduler.h"
#include "sim/periodforms.h"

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

PeriodForm randomForm(Random& random)
{
    switch (random.below(10)) {
    case 0: return {uint32_t(1 + random.below(1200)), 0, false};
    case 1: return {uint32_t(1 + random.below(2100)), uint32_t(random.below(2)), true};
    case 2: {  // a fraction of a millisecond spread by lengthening
        const uint32_t d = 2 + random.below(6);
        return {d + 1 + random.below(3000), d, true};
    }
    case 3: {  // extra ticks within a millisecond
        const uint32_t d = 2 + random.below(5);
        return {uint32_t(1 + random.below(d)), d, true};
    }
    case 4:  // zero numerators (nothing changes) and the fraction kept from a ratio form
        return {uint32_t(random.below(40)), uint32_t(random.below(6)), false};
    case 5:  // a fraction in 16.16 fixed point
        return {uint32_t(65536 * (1 + random.below(30)) + random.below(65536)), 65536, true};
    case 6: return {25, 0, false};
    case 7: return {15, 0, false};
    case 8: return {999, 1, true};
    default: return {1000, 0, false};
    }
}

// One or two set-ups: a second one reads what the first left behind.
std::vector<PeriodForm> randomSetUps(Random& random)
{
    std::vector<PeriodForm> forms{randomForm(random)};
    if (random.below(3) == 0)
        forms.push_back(randomForm(random));
    return forms;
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
    Act                     act   = Act::NOTHING;
    int                     other = 0;
    int                     delay = 0;
    std::vector<PeriodForm> forms;
};

// extraTick: the client ticked already in this millisecond; such a tick changes no period.
Decision decide(uint64_t seed, int id, int tickIndex, int clientCount, bool extraTick)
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
        d.forms = randomSetUps(random);
    } else if (roll < 14) {
        d.act = Act::REINSERT_SELF;
        d.delay = randomDelay(random);
    } else if (roll < 17 && !extraTick) {
        d.act = Act::CHANGE_PERIOD;
        d.forms = {randomForm(random)};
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
    int       tickIndex     = 0;
    int64_t   previousTick  = -1;  // ms of the last tick
};

class WheelRun {
public:
    explicit WheelRun(uint64_t seed) : seed(seed) {}

    bool add(int delay, const std::vector<PeriodForm>& forms, bool everyFrame)
    {
        auto client = std::make_unique<WheelClient>(this, static_cast<int>(clients.size()));
        client->everyFrame = everyFrame;
        for (const PeriodForm& form : forms)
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
        case Act::ADD_NEW: add(d.delay, d.forms, false); break;
        case Act::REINSERT_SELF:
            scheduler.remove(&client);
            reinsert(client, d.delay);
            break;
        case Act::CHANGE_PERIOD:
            for (const PeriodForm& form : d.forms)
                client.setPeriod(form.numerator, form.denominator, form.ratio);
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
    const int64_t ms = run->tickMs();
    const bool extraTick = ms == previousTick;
    previousTick = ms;
    run->calls.push_back({ms, id, false, 0});
    run->act(*this, decide(run->seed, id, tickIndex++, static_cast<int>(run->clients.size()),
                           extraTick));
}

void WheelClient::frame(int ms)
{
    run->calls.push_back({run->frameStart, id, true, ms});
}

// ----- the naive reading of the periods -----

// How a client's ticks are spaced, read from the arguments of setPeriod (n, d, ratio) alone.
// Every set-up starts a count of its own; a client keeps its place in it while it is out of
// the scheduler. Tick 0 of a set-up is the first tick after it; the spacing gives the ms from
// tick 0 to tick k (msToTick) or, for extra ticks, how many ticks its first m ms hold.
enum class Spacing {
    EVEN,      // every `every` ms: (n, 0 or 1, true) every n; (n, 0, false) every n + 1
    FRACTION,  // (n, d, true), 2 <= d < n: one tick every n/d ms, tick k at
               // floor((2kn + n mod d) / 2d): for 10/3 the intervals run 3, 3, 4, 3, 3, 4
    CARRIED,   // (n, d > 0, false): every n ms, one more on a share r/d of the intervals (all
               // of them once r >= d), r = n' mod d' of the last FRACTION set-up (n', d'), 0
               // before any: tick k at kn + min(k, floor(kr / d))
    EXTRA,     // (n, d, true), 2 <= d, n <= d: d ticks every n ms, one millisecond apart and
               // the first m ms holding floor((2md + n - 1) / 2n) ticks, md/n rounded halves
               // down: for 1/3 three in every ms, for 2/3 one and two in turn
};

struct NaiveTiming {
    void setUp(PeriodForm form)
    {
        const int64_t n = form.numerator;
        const int64_t d = form.denominator;
        if (n == 0)
            return;  // every form with a zero numerator leaves the set-up as it was
        numerator = n;
        denominator = d;
        intervals = 0;
        millis = 0;
        ticks = 0;
        if (!form.ratio && d == 0) {
            spacing = Spacing::EVEN;
            every = n + 1;
        } else if (!form.ratio) {
            spacing = Spacing::CARRIED;
        } else if (d < 2) {
            spacing = Spacing::EVEN;
            every = n;
        } else if (d >= n) {
            spacing = Spacing::EXTRA;
        } else {
            spacing = Spacing::FRACTION;
            carried = n % d;
        }
    }
    int64_t msToTick(int64_t k) const
    {
        const int64_t n = numerator;
        const int64_t d = denominator;
        switch (spacing) {
        case Spacing::EVEN: return k * every;
        case Spacing::FRACTION: return (2 * k * n + n % d) / (2 * d);
        case Spacing::CARRIED: return k * n + std::min(k, k * carried / d);
        case Spacing::EXTRA: break;
        }
        return k;
    }
    int64_t ticksInFirst(int64_t m) const
    {
        return (2 * m * denominator + numerator - 1) / (2 * numerator);
    }
    // The ms to the next tick, one tick after the one just made.
    int64_t nextInterval()
    {
        intervals += 1;
        return msToTick(intervals) - msToTick(intervals - 1);
    }

    Spacing spacing     = Spacing::EVEN;  // as constructed: every ms
    int64_t every       = 1;
    int64_t numerator   = 1;
    int64_t denominator = 1;
    int64_t carried     = 0;  // n mod d of the last FRACTION set-up
    int64_t intervals   = 0;  // intervals this set-up has given
    int64_t millis      = 0;  // EXTRA: milliseconds in which the client has ticked
    int64_t ticks       = 0;  // EXTRA: ticks made in them and not cut short by a removal
};

// ----- the naive scheduler -----

struct NaiveClient {
    NaiveTiming timing;
    bool        everyFrame = false;
    bool        listed     = false;
    bool        overflow   = false;  // due a lap or more after it arrived
    int64_t     due        = 0;      // ms of the next tick
    uint64_t    arrival    = 0;      // when it joined its bucket or list: later ones run first
    int         removals   = 0;
    int         tickIndex  = 0;
};

class NaiveRun {
public:
    explicit NaiveRun(uint64_t seed) : seed(seed) {}

    bool add(int delay, const std::vector<PeriodForm>& forms, bool everyFrame, int64_t now)
    {
        clients.push_back(std::make_unique<NaiveClient>());
        NaiveClient& client = *clients.back();
        client.everyFrame = everyFrame;
        for (const PeriodForm& form : forms)
            client.timing.setUp(form);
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
        std::vector<int> ids;  // one buffer for every millisecond of the advance
        for (int id : latestFirst([](const NaiveClient& c) { return c.everyFrame; }, ids))
            calls.push_back({elapsed, id, true, ms});
        for (int i = 0; i < ms; ++i) {
            const int64_t now = ++elapsed;
            const auto dueNow = [now](const NaiveClient& c) {
                return !c.everyFrame && !c.overflow && c.due == now;
            };
            for (int id : latestFirst(dueNow, ids)) {
                NaiveClient& client = *clients[id];
                if (client.listed && client.due == now && !client.overflow)
                    runTicks(id, now);
            }
            if (now % LAP_MS == 0)
                wrap(now, ids);
        }
    }

    std::vector<std::unique_ptr<NaiveClient>> clients;  // by id, as in the wheel run
    std::vector<Call>                         calls;
    int64_t                                   elapsed = 0;

private:
    // The listed clients that pass the test, the latest arrival first, in ids.
    template <typename Test>
    const std::vector<int>& latestFirst(Test test, std::vector<int>& ids) const
    {
        ids.clear();
        for (size_t id = 0; id < clients.size(); ++id)
            if (clients[id]->listed && test(*clients[id]))
                ids.push_back(static_cast<int>(id));
        std::sort(ids.begin(), ids.end(),
                  [this](int a, int b) { return clients[a]->arrival > clients[b]->arrival; });
        return ids;
    }
    // One tick and what the client decides in it; false when it was removed meanwhile.
    bool tickOnce(int id, int64_t now, bool extraTick)
    {
        NaiveClient& client = *clients[id];
        const int removals = client.removals;
        calls.push_back({now, id, false, 0});
        const Decision d = decide(seed, id, client.tickIndex++,
                                  static_cast<int>(clients.size()), extraTick);
        switch (d.act) {
        case Act::NOTHING: break;
        case Act::REMOVE_SELF: remove(client); break;
        case Act::REMOVE_OTHER: remove(*clients[d.other]); break;
        case Act::ADD_NEW: add(d.delay, d.forms, false, now); break;
        case Act::REINSERT_SELF:
            remove(client);
            insert(client, d.delay, now);
            break;
        case Act::CHANGE_PERIOD:
            for (const PeriodForm& form : d.forms)
                client.timing.setUp(form);
            break;
        }
        return clients[id]->removals == removals;
    }
    // The client's ticks of this millisecond, then its next due millisecond.
    void runTicks(int id, int64_t now)
    {
        if (!tickOnce(id, now, false))
            return;
        NaiveClient& client = *clients[id];
        NaiveTiming& timing = client.timing;
        int64_t interval = 1;
        if (timing.spacing == Spacing::EXTRA) {
            timing.millis += 1;
            timing.ticks += 1;
            while (timing.ticks < timing.ticksInFirst(timing.millis)) {
                if (!tickOnce(id, now, true))
                    return;
                timing.ticks += 1;
            }
        } else {
            interval = timing.nextInterval();
        }
        client.due = now + interval;
        client.overflow = interval >= LAP_MS;
        client.arrival = ++arrivals;
    }
    // The clients waiting for the coming lap take their places in it, the earliest first.
    void wrap(int64_t now, std::vector<int>& ids)
    {
        const auto coming = [now](const NaiveClient& c) {
            return !c.everyFrame && c.overflow && c.due <= now + LAP_MS;
        };
        for (int id : latestFirst(coming, ids)) {
            clients[id]->overflow = false;
            clients[id]->arrival = ++arrivals;
        }
    }

    uint64_t seed;
    uint64_t arrivals = 0;
};

// ----- the comparison -----

// The first count tick times of a set-up as the naive reading gives them, counted from the
// first tick.
std::vector<int> naiveTickTimes(NaiveTiming timing, size_t count)
{
    std::vector<int> times;
    if (timing.spacing == Spacing::EXTRA) {
        for (int64_t m = 1; times.size() < count; ++m) {
            const int64_t ticks = timing.ticksInFirst(m) - timing.ticksInFirst(m - 1);
            for (int64_t t = 0; t < ticks && times.size() < count; ++t)
                times.push_back(static_cast<int>(m - 1));  // all in the m-th ms
        }
        return times;
    }
    times.push_back(0);
    while (times.size() < count)
        times.push_back(times.back() + static_cast<int>(timing.nextInterval()));
    return times;
}

// The naive reading against the table worked out by hand from the rules: the closed forms
// are not taken on trust.
TEST(NaiveTiming, ClosedFormsGiveTheHandWorkedSpacings)
{
    for (const PeriodCase& c : handWorkedPeriods()) {
        NaiveTiming timing;
        for (const PeriodForm& form : c.forms)
            timing.setUp(form);
        EXPECT_EQ(differences(naiveTickTimes(timing, c.intervals.size() + 1)), c.intervals)
            << describe(c.forms);
    }
}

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
    const std::vector<PeriodForm> everyMs{{1, 1, true}};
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
            const std::vector<PeriodForm> forms = randomSetUps(random);
            const bool everyFrame = random.below(10) == 0;
            what << "add delay " << delay << " " << describe(forms)
                 << (everyFrame ? " every frame" : "");
            wheelAnswer = wheel.add(delay, forms, everyFrame);
            naiveAnswer = naive.add(delay, forms, everyFrame, naive.elapsed);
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
            what << "set period of " << someone << " to " << describe(std::vector<PeriodForm>{form});
            wheel.clients[someone]->setPeriod(form.numerator, form.denominator, form.ratio);
            naive.clients[someone]->timing.setUp(form);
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
