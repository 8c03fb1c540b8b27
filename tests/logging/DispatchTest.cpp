// SPDX-License-Identifier: GPL-3.0-or-later
// The target list: attaching, dispatch order, several threads sending at
// once, and targets that are destroyed while others still send.

#include "LogTargets.h"
#include "LogTestSupport.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using DispatchTest = LogStateTest;

// Attaching again reports success, as the target is in the list, but a second entry would deliver
// the line twice. A null target is refused.
TEST_F(DispatchTest, AttachingTheSameTargetTwiceKeepsOneEntry)
{
    RecordingTarget target(Info);
    EXPECT_TRUE(attachMessageTarget(&target));
    EXPECT_TRUE(attachMessageTarget(&target));
    LogMessage(Info, "once").send();
    EXPECT_EQ(target.lines().size(), 1u);
    EXPECT_FALSE(attachMessageTarget(nullptr));
}

TEST_F(DispatchTest, EleventhTargetIsRefusedAndMaxLevelIsRecomputed)
{
    std::vector<std::unique_ptr<RecordingTarget>> targets;
    for (std::size_t i = 0; i < LogTargetSlots; ++i) {
        // One target in slot 3 admits Warning, the others Error, so the highest level has to be
        // found by looking at the whole list rather than at the first or last entry.
        targets.push_back(std::make_unique<RecordingTarget>(i == 3 ? Warning : Error));
        ASSERT_TRUE(attachMessageTarget(targets.back().get())) << i;
    }
    EXPECT_EQ(logMaxLevel, Warning);

    // A level raised after attaching counts only when the list is walked again.
    targets[5]->level = Trace;
    EXPECT_EQ(logMaxLevel, Warning);
    RecordingTarget eleventh(Other);
    // A refused attach still walks the list, which is how the changed level of targets[5] comes to
    // count.
    EXPECT_FALSE(attachMessageTarget(&eleventh));
    EXPECT_EQ(logMaxLevel, Trace);

    LogMessage(Error, "to the ten").send();
    for (const auto &target : targets)
        EXPECT_EQ(target->lines().size(), 1u);
    EXPECT_TRUE(eleventh.lines().empty());
}

TEST_F(DispatchTest, TargetsGetLinesInSlotOrderWhenTheirLevelAdmitsThem)
{
    // Adds its letter to a string shared by the three targets, so the string records who was
    // called and in which order.
    struct OrderTarget : MessageTarget {
        OrderTarget(int32_t level, char name, std::string &order)
            : MessageTarget(level), name(name), order(order) {}
        // Must run in the destructor of the class that overrides outputMessage: by the time the
        // base destructor runs, this class's members are gone and another thread could still be
        // calling in.
        ~OrderTarget() override { retire(); }
        void outputMessage(int, const char *) override { order += name; }
        char name;
        std::string &order;
    };
    std::string order;
    OrderTarget a(Info, 'a', order), b(Error, 'b', order), c(Debug, 'c', order);
    ASSERT_TRUE(attachMessageTarget(&a));
    ASSERT_TRUE(attachMessageTarget(&b));
    ASSERT_TRUE(attachMessageTarget(&c));
    logFlags = FlattenLines;
    LogMessage(Error, "e").send();
    LogMessage(Info, "i").send();
    LogMessage(Debug, "d").send();
    // The Error line reaches all three (abc), the Info line skips b (ac), and the Debug line
    // reaches c alone.
    EXPECT_EQ(order, "abcacc");
}

// Lines long enough that a torn or mixed line shows.
std::string threadLine(int thread, int index)
{
    // Each thread fills its lines with its own letter, a for thread 0 and b for thread 1, so a
    // piece of another thread's line stands out.
    return "thread " + std::to_string(thread) + " line " + std::to_string(index) + " "
           + std::string(200, static_cast<char>('a' + thread));
}

TEST_F(DispatchTest, SeveralThreadsSendingAtOnceLoseNothingAndTearNothing)
{
    constexpr int threads = 4;
    constexpr int perThread = 500;
    RecordingTarget first(Info), second(Info);
    ASSERT_TRUE(attachMessageTarget(&first));
    ASSERT_TRUE(attachMessageTarget(&second));

    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t) {
        senders.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                // Alternates between the formatting constructor and the plain-text one, so both
                // are used concurrently.
                if (i % 2 == 0)
                    LogMessage(Info, "%s", threadLine(t, i).c_str()).send();
                else
                    LogMessage(threadLine(t, i).c_str(), Info).send();
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();

    std::set<std::string> expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i)
            expected.insert(threadLine(t, i) + "\n");
    }
    for (const RecordingTarget *target : {&first, &second}) {
        const std::vector<std::string> texts = target->texts();
        // The count and the set are both needed: 4 times 500 lines are all different, so the count
        // of 2000 shows duplicates, which a set would hide, and the set shows lost or damaged
        // lines. The order between threads is left open.
        EXPECT_EQ(texts.size(), expected.size());
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()), expected);
    }
}

// A target that notes any line offered after its destructor has begun.
class GuardedTarget : public MessageTarget {
public:
    explicit GuardedTarget(std::atomic<int> &lateLines) : MessageTarget(Info), late(lateLines) {}
    ~GuardedTarget() override
    {
        // The order matters: once retire() has returned no call may still run or begin, so any
        // call that finds dying set is counted as late.
        retire();
        dying = true;
    }
    void outputMessage(int, const char *) override
    {
        if (dying)
            ++late;
        ++received;
    }

    std::atomic<bool> dying{false};
    std::atomic<int> received{0};
    // Lives outside the target, so the count outlasts the 200 targets that add to it.
    std::atomic<int> &late;
};

TEST_F(DispatchTest, NoLineReachesATargetOnceItsDestructorHasStarted)
{
    logFlags = FlattenLines;
    std::atomic<int> late{0};
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t) {
        senders.emplace_back([&] {
            // Send until the targets have come and gone many times.
            while (!stop)
                LogMessage(Info, "busy").send();
        });
    }
    for (int round = 0; round < 200; ++round) {
        auto target = std::make_unique<GuardedTarget>(late);
        ASSERT_TRUE(attachMessageTarget(target.get()));
        // Waits until a sender has really reached this target, so that it is destroyed under load
        // and not before anyone has used it.
        while (target->received == 0)
            std::this_thread::yield();
        target.reset();
        ++created;
    }
    // The senders use stop by reference and must be joined before it goes out of scope.
    stop = true;
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(created, 200);
    EXPECT_EQ(late, 0);
}

// Retiring waits for a call that is under way: the destructor cannot go on
// while another thread is still inside the target's outputMessage.
TEST_F(DispatchTest, RetiringWaitsForACallUnderWay)
{
    // Shared by the test and the target: entered tells the test that the call has begun, released
    // lets the call finish, and events records the order of the two endings. All of it is guarded
    // by lock.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        std::vector<std::string> events;
    } gate;
    struct BlockingTarget : MessageTarget {
        explicit BlockingTarget(Gate &gate) : MessageTarget(Info), gate(gate) {}
        ~BlockingTarget() override
        {
            // Comes before taking the lock: the call under way needs that lock to finish, so
            // waiting for it with the lock held would deadlock.
            retire();
            std::lock_guard<std::mutex> guard(gate.lock);
            gate.events.push_back("retired");
        }
        void outputMessage(int, const char *) override
        {
            std::unique_lock<std::mutex> guard(gate.lock);
            gate.entered = true;
            gate.changed.notify_all();
            // Gives up the lock while it waits, so the test can look at events and set released;
            // the condition also covers a wake-up without cause.
            gate.changed.wait(guard, [this] { return gate.released; });
            gate.events.push_back("returned");
        }
        Gate &gate;
    };
    logFlags = FlattenLines;
    auto target = std::make_unique<BlockingTarget>(gate);
    ASSERT_TRUE(attachMessageTarget(target.get()));
    const LogTargetSlot &slot = logTargets[0];
    // Makes sure the slot watched below is really this target's, or the loop waiting for it to
    // empty would prove nothing.
    ASSERT_EQ(slot.target.load(), target.get());

    std::thread sender([] { LogMessage(Info, "slow").send(); });
    {
        // The target may be destroyed only after the sender is inside outputMessage; otherwise
        // retire() would have nothing to wait for.
        std::unique_lock<std::mutex> guard(gate.lock);
        gate.changed.wait(guard, [&] { return gate.entered; });
    }
    std::thread destroyer([&] { target.reset(); });
    // Once the slot is empty the destroyer is in retire().
    while (slot.target.load() != nullptr)
        std::this_thread::yield();
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        // The call is still blocked, so neither ending may have been recorded, although the slot
        // is already empty.
        EXPECT_TRUE(gate.events.empty());
        gate.released = true;
        gate.changed.notify_all();
    }
    sender.join();
    destroyer.join();
    // The call's end has to come first; the reverse order would mean the destructor went on while
    // the target was in use.
    EXPECT_EQ(gate.events, (std::vector<std::string>{"returned", "retired"}));
}

}  // namespace
