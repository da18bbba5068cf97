// SPDX-License-Identifier: GPL-3.0-or-later
// The timer wheel: first delays, intervals and their set-up, laps and the overflow list, and
// clients that insert and remove clients while the wheel walks its lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/gscheduler.h"
#include "sim/periodforms.h"

namespace {

// A client that notes its calls and can run a piece of the test inside them.
class Probe : public GTimed {
public:
    // Each record is optional: without calls or a clock the probe just counts, so simple tests can
    // use a bare one.
    explicit Probe(std::string name = "", std::vector<std::string>* calls = nullptr)
        : name(std::move(name)), calls(calls)
    {
    }
    void tick() override
    {
        ticks += 1;
        // The clock is read at the moment of the call, so the test must move it on before it
        // advances the scheduler.
        if (clock)
            tickTimes.push_back(*clock);
        if (calls)
            calls->push_back(name);
        // Comes last, so the call is already on record if the callback removes this client or adds
        // others.
        if (onTick)
            onTick();
    }
    void frame(int ms) override
    {
        frames.push_back(ms);
        if (calls)
            calls->push_back(name);
        if (onFrame)
            onFrame();
    }

    std::string               name;
    std::vector<std::string>* calls;             // not owned; shared by the probes of a test
    const int*                clock = nullptr;   // not owned: the ms that tickTimes records
    int                       ticks = 0;
    std::vector<int>          tickTimes;
    std::vector<int>          frames;
    std::function<void()>     onTick;
    std::function<void()>     onFrame;
};

// A scheduler advanced one millisecond at a time, so each tick knows its millisecond.
class Wheel : public ::testing::Test {
protected:
    // Inserts and schedules the probe, as the registry does.
    void add(Probe& probe, int delay)
    {
        // Set before the insertion, which reads the delay to choose a list and may rewrite it to
        // what is left.
        probe.delay = delay;
        probe.clock = &elapsed;
        ASSERT_TRUE(scheduler.insert(&probe));
        // The wheel passes over a client whose flag is clear, so an inserted probe would not tick
        // without this.
        probe.scheduled = true;
    }
    void run(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            // Counted up before the advance, so a tick in the first millisecond is recorded as 1
            // and not 0.
            ++elapsed;
            scheduler.advance(1);
        }
    }

    // A fixture's members outlive the locals of the test body, so the probes leave a scheduler
    // that still exists, and their clock pointers stay valid.
    GScheduler scheduler;
    int        elapsed = 0;  // ms advanced so far
};

struct FirstTickCase {
    int startBucket;     // currentBucket at the insertion
    int delay;
    int expectedBucket;  // where the insertion puts it
    int expectedDelay;   // what is left of the delay there
    int firstTickAfter;  // ms from the insertion
};

TEST(Scheduler, FirstTickComesAfterTheDelayPlusOneOrPlusTwoThroughTheOverflowList)
{
    // Up to a delay of 998 the client goes straight into bucket start + delay, less 1000 past the
    // end: 700 + 998 gives 698. From 999 on it goes to list 0, the overflow, with start + delay -
    // 1000 left. From 1, a delay of 2500 leaves 1501; the wrap at 1000 ms makes that 501, the wrap
    // at 2000 ms puts it in bucket 502, and it ticks after 2502 ms.
    const FirstTickCase cases[] = {
        {1, 0, 1, 0, 1},         {1, 1, 2, 0, 2},          {1, 998, 999, 0, 999},
        {1, 999, 0, 0, 1001},    {1, 1000, 0, 1, 1002},    {1, 2500, 0, 1501, 2502},
        {700, 998, 698, 0, 999}, {700, 999, 0, 699, 1001}, {1000, 1, 1, 0, 2},
        {1000, 999, 0, 999, 1001},
    };
    for (const FirstTickCase& c : cases) {
        GScheduler scheduler;
        // A new scheduler stands at bucket 1 and moves one bucket a millisecond; for a start of 1
        // this is an advance of 0.
        scheduler.advance(c.startBucket - 1);
        ASSERT_EQ(scheduler.currentBucket, c.startBucket);
        Probe probe;
        probe.delay = c.delay;
        ASSERT_TRUE(scheduler.insert(&probe));
        probe.scheduled = true;
        EXPECT_EQ(probe.bucket, c.expectedBucket) << "delay " << c.delay << " from " << c.startBucket;
        EXPECT_EQ(probe.delay, c.expectedDelay) << "delay " << c.delay << " from " << c.startBucket;
        int ms = 0;
        // The bound makes a client that does not tick fail the expectation instead of hanging the
        // test.
        while (probe.ticks == 0 && ms < 5000) {
            scheduler.advance(1);
            ++ms;
        }
        EXPECT_EQ(ms, c.firstTickAfter) << "delay " << c.delay << " from " << c.startBucket;
    }
}

TEST(Scheduler, SetPeriodFormsGiveTheseIntervals)
{
    for (const PeriodCase& c : handWorkedPeriods()) {
        GScheduler scheduler;
        int elapsed = 0;
        Probe probe;
        probe.clock = &elapsed;
        for (const PeriodForm& form : c.forms)
            probe.setPeriod(form.numerator, form.denominator, form.ratio);
        ASSERT_TRUE(scheduler.insert(&probe));
        probe.scheduled = true;
        // n intervals need n + 1 ticks, hence the <=. The limit on elapsed ends the loop for a
        // client that stops ticking.
        while (probe.tickTimes.size() <= c.intervals.size() && elapsed < 10000) {
            ++elapsed;
            scheduler.advance(1);
        }
        // One millisecond can hold several ticks, so the last advance may overshoot and the
        // surplus is cut. A run that stopped short is padded with zeros, a step back in time that
        // matches no expected interval.
        probe.tickTimes.resize(c.intervals.size() + 1);
        EXPECT_EQ(differences(probe.tickTimes), c.intervals) << describe(c.forms);
    }
}

TEST(Scheduler, SetPeriodRefusesWhatCouldNotRunAndChangesNothing)
{
    // A zero numerator with a denominator would select the extra-tick rule with nothing to
    // pay the extra ticks back; numerators past 2^31 - 1 would make the period negative.
    const PeriodForm refused[] = {
        {0, 0, false}, {0, 5, false}, {0, 3, true}, {0x80000000u, 0, false},
        {0xFFFFFFFFu, 1, true}, {0x80000000u, 0x80000000u, true},
    };
    for (const PeriodForm& form : refused) {
        Probe probe;
        // Both probes start from a set-up with a remainder rather than from defaults, so a refused
        // call that reset the fields would show up as well.
        probe.setPeriod(10, 3, true);
        Probe before;
        before.setPeriod(10, 3, true);
        probe.setPeriod(form.numerator, form.denominator, form.ratio);
        // Widened to 64 bits so that signed and unsigned 32-bit fields compare by value in one
        // list.
        const auto fields = [](const GTimed& t) {
            return std::vector<int64_t>{t.period, t.numerator, t.denominator, t.spread,
                                        t.lengthen, t.accumulator, t.step};
        };
        EXPECT_EQ(fields(probe), fields(before))
            << form.numerator << ", " << form.denominator << ", " << form.ratio;
    }
}

TEST(Scheduler, LongestPeriodAndDelayStillFitTheOverflowList)
{
    GScheduler scheduler;
    Probe longest;  // ticks every 2^31 ms: one more than a signed 32-bit count holds
    longest.setPeriod(MAX_NUMERATOR, 0, false);
    ASSERT_TRUE(scheduler.insert(&longest));
    longest.scheduled = true;
    scheduler.advance(1);
    ASSERT_EQ(longest.ticks, 1);
    EXPECT_EQ(longest.bucket, OVERFLOW_LIST);
    EXPECT_EQ(longest.delay, 2147482648);  // 1 + 2^31 - 1001
    scheduler.advance(5000);
    EXPECT_EQ(longest.ticks, 1);

    // Inserted while the last bucket is processed, the remaining delay would pass 2^31 - 1.
    Probe spawner, farthest;
    // After 5001 ms the wheel stands at bucket 2, so this is 998, the longest delay that still
    // goes straight into a bucket.
    spawner.delay = LAST_BUCKET - scheduler.currentBucket;
    ASSERT_TRUE(scheduler.insert(&spawner));
    ASSERT_EQ(spawner.bucket, LAST_BUCKET);
    spawner.scheduled = true;
    spawner.onTick = [&] {
        // Counted from 1001, one past the bucket being processed, the rest would be 1001 + 2^31 -
        // 1 - 1000 = 2^31. It is held at INT32_MAX instead of wrapping to a negative delay.
        farthest.delay = INT32_MAX;
        ASSERT_TRUE(scheduler.insert(&farthest));
        EXPECT_EQ(farthest.delay, INT32_MAX);
        scheduler.remove(&spawner);
    };
    scheduler.advance(1000);
    EXPECT_EQ(spawner.ticks, 1);
}

TEST(Scheduler, OneAdvanceRunsManyLapsAndDrainsTheOverflowAtEachWrap)
{
    GScheduler scheduler;
    Probe every100;
    every100.delay = 99;
    every100.setPeriod(100, 1, true);
    ASSERT_TRUE(scheduler.insert(&every100));
    every100.scheduled = true;
    ASSERT_EQ(every100.bucket, 100);
    Probe overflowing;  // waits through the overflow list over two wraps
    // From bucket 1 this leaves 1 + 2000 - 1000 = 1001. The first wrap makes it 1, and the second
    // puts the client in bucket 2.
    overflowing.delay = 2000;
    overflowing.setPeriod(5000, 1, true);
    int tickBucket = 0;
    // While a bucket is processed, currentBucket already points to the next one, so the client's
    // own bucket is one less.
    overflowing.onTick = [&] { tickBucket = scheduler.currentBucket - 1; };
    ASSERT_TRUE(scheduler.insert(&overflowing));
    overflowing.scheduled = true;

    scheduler.advance(2500);
    // A delay of 99 makes the first tick fall at 100 ms; ticks at 100, 200 and so on to 2500 make
    // 25.
    EXPECT_EQ(every100.ticks, 25);
    EXPECT_EQ(scheduler.currentBucket, 501);
    EXPECT_EQ(overflowing.ticks, 1);
    EXPECT_EQ(tickBucket, 2);  // 2002 ms on
    EXPECT_FALSE(scheduler.isIterating());
}

TEST_F(Wheel, IntervalOf1000GoesThroughTheOverflowListAnd999StaysInTheWheel)
{
    Probe lap;
    lap.setPeriod(1000, 1, true);
    add(lap, 0);
    Probe almostLap;
    almostLap.setPeriod(999, 1, true);
    add(almostLap, 0);
    run(1);
    // An interval of 1000 from bucket 1 leads back to bucket 1, the one being walked, so the
    // client waits in the overflow list. An interval of 999 still has bucket 1000 to go to.
    EXPECT_EQ(lap.bucket, OVERFLOW_LIST);
    EXPECT_EQ(almostLap.bucket, 1000);
    run(999);  // the wrap drains the overflow list
    EXPECT_EQ(lap.bucket, 1);
    EXPECT_EQ(almostLap.ticks, 2);
    run(2000);
    EXPECT_EQ(lap.tickTimes, (std::vector<int>{1, 1001, 2001}));
    EXPECT_EQ(almostLap.tickTimes, (std::vector<int>{1, 1000, 1999, 2998}));
}

TEST(Scheduler, AdvanceOfZeroOrLessCallsTheEveryFrameClientsAndNoBucket)
{
    for (int ms : {0, -5}) {
        GScheduler scheduler;
        scheduler.advance(7);
        Probe perFrame;
        perFrame.everyFrame = true;
        ASSERT_TRUE(scheduler.insert(&perFrame));
        perFrame.scheduled = true;
        EXPECT_EQ(perFrame.bucket, -1);  // the every-frame list leaves bucket and delay alone
        Probe due;
        ASSERT_TRUE(scheduler.insert(&due));
        due.scheduled = true;

        scheduler.advance(ms);
        // The argument of advance is handed on as it is, even when negative, so a frame client
        // must cope with zero and less.
        EXPECT_EQ(perFrame.frames, std::vector<int>{ms});
        EXPECT_EQ(due.ticks, 0);
        EXPECT_EQ(scheduler.currentBucket, 8) << ms;
        // The due client sat in bucket 8 with no delay left. That it ticks now shows that the
        // earlier call neither processed nor skipped its bucket.
        scheduler.advance(1);
        EXPECT_EQ(due.ticks, 1) << ms;
    }
}

TEST(Scheduler, EveryFrameClientsRemovedOrAddedDuringTheirPass)
{
    GScheduler scheduler;
    std::vector<std::string> calls;
    Probe a("a", &calls), b("b", &calls), c("c", &calls), added("added", &calls);
    // Each insertion goes to the head of the list, so inserting in reverse gives the order a, b,
    // c.
    for (Probe* p : {&c, &b, &a}) {  // the list runs a, b, c
        p->everyFrame = true;
        ASSERT_TRUE(scheduler.insert(p));
        p->scheduled = true;
    }
    added.everyFrame = true;
    // Removes both the client being called and the one due next, so the walk cannot rely on a
    // follower noted before the call. The added client joins at the head, behind the walk, and is
    // first called in the next advance.
    a.onFrame = [&] {
        scheduler.remove(&a);
        scheduler.remove(&b);
        if (scheduler.insert(&added))
            added.scheduled = true;
    };
    scheduler.advance(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    scheduler.advance(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "c"}));
}

TEST_F(Wheel, ClientRemovingItselfIsNotPutBackAndTheNextClientStillTicks)
{
    std::vector<std::string> calls;
    Probe next("next", &calls), quitter("quitter", &calls);
    add(next, 4);
    add(quitter, 4);  // runs first: it arrived last
    // The removal happens while the wheel is calling this client; afterwards the wheel must not
    // put it into the bucket of its next period.
    quitter.onTick = [&] { EXPECT_TRUE(scheduler.remove(&quitter)); };
    run(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"quitter", "next"}));
    EXPECT_EQ(quitter.listNode(), nullptr);
    // A successful removal resets the bucket to -1 and clears the scheduled flag, which clear()
    // does not do.
    EXPECT_EQ(quitter.bucket, -1);
    EXPECT_FALSE(quitter.scheduled);
    run(100);
    EXPECT_EQ(quitter.ticks, 1);
}

// Takes itself out and deletes itself in its first tick, as a destroyed object does.
class SelfDeleting : public GTimed {
public:
    // Must be created with new, since tick ends by deleting the object.
    explicit SelfDeleting(GScheduler* scheduler) : scheduler(scheduler) {}
    void tick() override
    {
        // Goes first, while the object is still whole; after the delete not even the scheduler
        // member may be read.
        scheduler->remove(this);
        delete this;
    }
    GScheduler* scheduler;  // not owned
};

TEST_F(Wheel, ClientDeletingItselfInItsTickLeavesTheWalkIntact)
{
    Probe after;
    add(after, 0);
    auto* doomed = new SelfDeleting(&scheduler);
    // Inserted last, so it runs first, and the walk has to get from the deleted client on to the
    // one behind it.
    ASSERT_TRUE(scheduler.insert(doomed));
    doomed->scheduled = true;
    run(1);  // nothing may touch the deleted client or its node afterwards
    EXPECT_EQ(after.ticks, 1);
}

TEST_F(Wheel, RemovedFollowerIsNotCalled)
{
    std::vector<std::string> calls;
    Probe last("last", &calls), follower("follower", &calls), first("first", &calls);
    add(last, 2);
    add(follower, 2);
    add(first, 2);
    // The follower is next in line at this moment, so a next pointer saved before the call would
    // lead to a client already removed.
    first.onTick = [&] { scheduler.remove(&follower); };
    run(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
}

struct SpawnCase {
    int spawnerBucket;
    int spawnedBucket;  // the bucket after the spawner's, round the end of the lap
    int advanceMs;      // one advance from bucket 2
    int spawnedTicks;   // in that advance
};

// From bucket 2, an advance of 2 ms covers buckets 2 and 3, so a client spawned into 3 ticks at
// once; 1 ms covers bucket 2 alone. Likewise 999 ms ends with bucket 1000, and it takes 1000 ms to
// wrap round to bucket 1.
TEST(Scheduler, ClientAddedFromATickTicksInTheSameAdvanceWhenItsBucketComesInIt)
{
    const SpawnCase cases[] = {
        {2, 3, 2, 1},
        {2, 3, 1, 0},
        {1000, 1, 999, 0},
        {1000, 1, 1000, 1},
    };
    for (const SpawnCase& c : cases) {
        GScheduler scheduler;
        scheduler.advance(1);
        Probe spawner, spawned;
        spawner.delay = c.spawnerBucket - scheduler.currentBucket;
        ASSERT_TRUE(scheduler.insert(&spawner));
        spawner.scheduled = true;
        int spawnedBucket = 0;
        spawner.onTick = [&] {
            // On failure ASSERT leaves only the callback, not the test, so the checks after the
            // advance still run.
            ASSERT_TRUE(scheduler.insert(&spawned));  // delay 0
            spawned.scheduled = true;
            spawnedBucket = spawned.bucket;
            // Without this the spawner would be put back for its next period and could insert the
            // same client again.
            scheduler.remove(&spawner);
        };
        scheduler.advance(c.advanceMs);
        EXPECT_EQ(spawnedBucket, c.spawnedBucket) << "from bucket " << c.spawnerBucket;
        EXPECT_EQ(spawned.ticks, c.spawnedTicks)
            << "from bucket " << c.spawnerBucket << " in " << c.advanceMs << " ms";
    }
}

TEST_F(Wheel, ClientsSharingABucketAndAnIntervalSwapOrderOnEveryTick)
{
    std::vector<std::string> calls;
    Probe a("a", &calls), b("b", &calls);
    a.setPeriod(10, 1, true);
    b.setPeriod(10, 1, true);
    add(a, 5);
    add(b, 5);
    // Both start in bucket 6 with b at the head. At 6 ms b is put back first and a then goes in
    // ahead of it, so 16 ms runs a, b; the same step reverses them again for 26 ms.
    run(26);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "a", "b", "b", "a"}));
}

TEST_F(Wheel, UnscheduledClientIsPassedOverAndKeepsItsPlace)
{
    Probe resting;
    add(resting, 9);  // bucket 10
    resting.scheduled = false;
    run(10);
    EXPECT_EQ(resting.ticks, 0);
    EXPECT_EQ(resting.bucket, 10);
    // Set just after bucket 10 has passed: the missed turn is not made up, and the client waits
    // out nearly a whole lap.
    resting.scheduled = true;
    run(999);
    EXPECT_EQ(resting.ticks, 0);
    run(1);  // its bucket's turn in the next lap
    EXPECT_EQ(resting.tickTimes, std::vector<int>{1010});
}

TEST_F(Wheel, ClientUnschedulingItselfStaysInItsBucket)
{
    Probe stopper;
    add(stopper, 4);  // bucket 5
    // Cleared within its own tick, the flag keeps the client from moving on to the bucket of its
    // next period, yet it is not removed: its node stays in the list.
    stopper.onTick = [&] { stopper.scheduled = false; };
    run(5);
    EXPECT_EQ(stopper.ticks, 1);
    EXPECT_EQ(stopper.bucket, 5);
    EXPECT_NE(stopper.listNode(), nullptr);
}

TEST_F(Wheel, UnscheduledClientInTheOverflowListDoesNotCountDown)
{
    Probe waiting;
    add(waiting, 1500);  // 501 ms left, counted from the first wrap
    waiting.scheduled = false;
    // Passes the wraps at 1000, 2000 and 3000 ms, none of which takes 1000 off a client that is
    // not scheduled.
    run(3000);
    EXPECT_EQ(waiting.delay, 501);
    EXPECT_EQ(waiting.bucket, OVERFLOW_LIST);
    waiting.scheduled = true;
    run(2000);
    ASSERT_FALSE(waiting.tickTimes.empty());
    // The wrap at 4000 ms is the first to count: 501 left puts the client in bucket 502, reached
    // at 4502 ms. Had it been scheduled throughout, it would have ticked at 1502.
    EXPECT_EQ(waiting.tickTimes.front(), 4502);
}

TEST(Scheduler, InsertAndRemoveRefuseAndChangeNothing)
{
    GScheduler scheduler;
    EXPECT_FALSE(scheduler.insert(nullptr));
    EXPECT_FALSE(scheduler.remove(nullptr));

    Probe negative;
    negative.delay = -1;
    EXPECT_FALSE(scheduler.insert(&negative));
    EXPECT_EQ(negative.listNode(), nullptr);
    EXPECT_EQ(negative.bucket, -1);
    EXPECT_EQ(negative.delay, -1);

    Probe unlisted;
    unlisted.scheduled = true;
    // A refused removal leaves the scheduled flag set, whereas a successful one clears it.
    EXPECT_FALSE(scheduler.remove(&unlisted));
    EXPECT_TRUE(unlisted.scheduled);

    // A second insertion would leave the first node in its list, still naming the client.
    Probe twice;
    twice.delay = 5;
    ASSERT_TRUE(scheduler.insert(&twice));
    // The node's address is kept to show that the refused insertion neither replaced nor relinked
    // it.
    const GSchedNode* firstNode = twice.listNode();
    EXPECT_FALSE(scheduler.insert(&twice));
    EXPECT_EQ(twice.listNode(), firstNode);
    EXPECT_EQ(twice.bucket, 6);
    EXPECT_TRUE(scheduler.remove(&twice));
    EXPECT_FALSE(scheduler.remove(&twice));
}

TEST(Scheduler, ClearUnlinksEveryClientAndKeepsTheirBucketsAndFlags)
{
    GScheduler scheduler;
    Probe inWheel, inOverflow, perFrame;
    inWheel.delay = 3;
    inOverflow.delay = 5000;
    perFrame.everyFrame = true;
    // One client in each kind of list, a bucket, the overflow and the every-frame list, so that
    // clear has to empty all three.
    for (Probe* p : {&inWheel, &inOverflow, &perFrame}) {
        ASSERT_TRUE(scheduler.insert(p));
        p->scheduled = true;
    }
    scheduler.clear();
    for (Probe* p : {&inWheel, &inOverflow, &perFrame}) {
        EXPECT_EQ(p->listNode(), nullptr);
        EXPECT_TRUE(p->scheduled);
    }
    // Bucket and flag are stale after clear, so a null node, and not these fields, tells that a
    // client is in no list.
    EXPECT_EQ(inWheel.bucket, 4);
    EXPECT_EQ(inOverflow.bucket, OVERFLOW_LIST);
    // Runs well past both due times, 4 ms and 5002 ms, so a node left behind in either list would
    // have produced a tick.
    scheduler.advance(10000);
    EXPECT_EQ(inWheel.ticks + inOverflow.ticks, 0);
    EXPECT_TRUE(perFrame.frames.empty());
    EXPECT_TRUE(scheduler.insert(&inWheel));  // free to join again
}

TEST(Scheduler, DeletedClientLeavesItsListAndASchedulerDestroyedFirstFreesItsNodes)
{
    GScheduler scheduler;
    Probe stays;
    stays.delay = 2;
    ASSERT_TRUE(scheduler.insert(&stays));
    stays.scheduled = true;
    auto* leaves = new Probe;
    leaves->delay = 2;
    ASSERT_TRUE(scheduler.insert(leaves));
    leaves->scheduled = true;
    // Shares bucket 3 with the client that stays and stands ahead of it. The deletion must unlink
    // it, or the walk at 3 ms would call a freed object.
    delete leaves;
    scheduler.advance(3);
    EXPECT_EQ(stays.ticks, 1);

    auto* shortLived = new GScheduler;
    Probe outlives;
    ASSERT_TRUE(shortLived->insert(&outlives));
    // The client lives on, so its node pointer has to be cleared here; otherwise its own
    // destructor would later reach for a freed node.
    delete shortLived;
    EXPECT_EQ(outlives.listNode(), nullptr);
}

}  // namespace
