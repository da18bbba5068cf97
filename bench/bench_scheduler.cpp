// SPDX-License-Identifier: GPL-3.0-or-later
// One second of a match's scheduling: the two ships every 26 ms, 27 projectiles every 16 ms
// (the most the registry leaves room for) and the backdrop every 1001 ms, with the periods the
// game gives them, advanced in frames of 1 ms and of 16 ms. The timer wheel against a binary
// heap of due times, the scheduler most engineers would write first, doing the same ticks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "match/gbackground.h"
#include "match/gprojectile.h"
#include "match/gship.h"
#include "sim/gregistry.h"
#include "sim/gscheduler.h"

namespace {

constexpr int SHIPS       = 2;
constexpr int BACKDROPS   = 1;
constexpr int PROJECTILES = MAX_OBJECTS - SHIPS - BACKDROPS;
constexpr int ONE_SECOND  = 1000;

// A client as cheap as a client can be: the cost measured is the scheduler's.
class Counter : public GTimed {
public:
    explicit Counter(int64_t* ticks) : ticks(ticks) {}
    void tick() override { *ticks += 1; }
    int64_t* ticks;  // not owned
};

// The timed objects of a match as (first delay, set-up period); the interval is period + 1.
// Projectiles are fired at different moments, so their first delays are spread out.
std::vector<std::pair<int, int>> matchClients()
{
    std::vector<std::pair<int, int>> clients;
    for (int i = 0; i < SHIPS; ++i)
        clients.push_back({SHIP_PERIOD_MS, SHIP_PERIOD_MS});
    for (int i = 0; i < PROJECTILES; ++i)
        clients.push_back({i % (PROJECTILE_PERIOD_MS + 1), PROJECTILE_PERIOD_MS});
    for (int i = 0; i < BACKDROPS; ++i)
        clients.push_back({BACKGROUND_PERIOD_MS, BACKGROUND_PERIOD_MS});
    return clients;
}

template <typename Scheduler>
void advanceOneSecond(Scheduler& scheduler, int frameMs)
{
    for (int done = 0; done < ONE_SECOND; done += frameMs)
        scheduler.advance(std::min(frameMs, ONE_SECOND - done));
}

void BM_WheelOneSecond(benchmark::State& state)
{
    const int frameMs = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    GScheduler wheel;
    std::vector<std::unique_ptr<Counter>> clients;
    for (auto [delay, period] : matchClients()) {
        clients.push_back(std::make_unique<Counter>(&ticks));
        clients.back()->delay = delay;
        clients.back()->setPeriod(period, 0, false);
        wheel.insert(clients.back().get());
        clients.back()->scheduled = true;
    }
    for (auto _ : state)
        advanceOneSecond(wheel, frameMs);
    benchmark::DoNotOptimize(ticks);
    state.counters["ticks/s"] = benchmark::Counter(double(ticks) / state.iterations());
    wheel.clear();
}
BENCHMARK(BM_WheelOneSecond)->Arg(1)->Arg(16);

// The yardstick: due times in a binary heap, ties in the order they were pushed.
class HeapScheduler {
public:
    struct Client {
        GTimed* timed;     // not owned: what is ticked
        int     interval;  // ms
    };

    void insert(Client* client, int firstDelay)
    {
        heap.push({now + firstDelay + 1, pushes++, client});
    }
    void advance(int ms)
    {
        const int64_t until = now + ms;
        while (!heap.empty() && heap.top().due <= until) {
            const Entry due = heap.top();
            heap.pop();
            due.client->timed->tick();
            heap.push({due.due + due.client->interval, pushes++, due.client});
        }
        now = until;
    }

private:
    struct Entry {
        int64_t  due;
        uint64_t order;
        Client*  client;
        bool operator>(const Entry& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    int64_t  now    = 0;
    uint64_t pushes = 0;
};

void BM_HeapOneSecond(benchmark::State& state)
{
    const int frameMs = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    HeapScheduler heap;
    const std::vector<std::pair<int, int>> set = matchClients();
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<HeapScheduler::Client> clients;
    clients.reserve(set.size());
    for (auto [delay, period] : set) {
        counters.push_back(std::make_unique<Counter>(&ticks));
        clients.push_back({counters.back().get(), period + 1});
        // The same first tick as on the wheel, where the overflow list adds a millisecond.
        heap.insert(&clients.back(), delay < OVERFLOW_DELAY ? delay : delay + 1);
    }
    for (auto _ : state)
        advanceOneSecond(heap, frameMs);
    benchmark::DoNotOptimize(ticks);
    state.counters["ticks/s"] = benchmark::Counter(double(ticks) / state.iterations());
}
BENCHMARK(BM_HeapOneSecond)->Arg(1)->Arg(16);

}  // namespace
