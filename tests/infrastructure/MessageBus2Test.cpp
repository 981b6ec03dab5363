/*
 * Subscribes small recorder objects to a TMessageBus2, sends messages and compares what the
 * recorders wrote with the expected list. The fixture gives each test a fresh bus and an empty
 * log, and the recorders of one test share that log, so its order is the order of the calls.
 * Requests are checked through the answer they carry back instead. The last tests change the
 * subscriptions from inside a handler and from a second thread while messages are being sent.
 */
#include "infrastructure/MessageBus2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace cvp;

namespace {

struct TPing {
    int Value = 0;
};

struct TRequest {
    std::string Answer;
};

// Keeps a reference to the log, so the log must outlive the recorder. The name tells apart the
// recorders that write to one log.
class TRecorder {
public:
    explicit TRecorder(std::vector<std::string>& log, std::string name) : FLog(log), FName(std::move(name)) {}
    // The separator shows which kind of handler ran: ":" for a const reference, "=" for a copy,
    // ":bare" for no message at all.
    void OnPing(TMessageBus2&, const TPing& m) { FLog.push_back(FName + ":" + std::to_string(m.Value)); }
    void OnPingByValue(TMessageBus2&, TPing m) { FLog.push_back(FName + "=" + std::to_string(m.Value)); }
    void OnPingBare(TMessageBus2&) { FLog.push_back(FName + ":bare"); }
    // Appends instead of assigning, so the answer also shows the order of the handlers.
    void OnRequest(TMessageBus2&, TRequest& r) { r.Answer += FName; }

private:
    std::vector<std::string>& FLog;
    std::string FName;
};

class TBusTest : public ::testing::Test {
protected:
    TMessageBus2 bus;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TBusTest, RunsExplicitPrioritiesAscendingThenTheDefault) {
    TRecorder p5(log, "5"), p0(log, "0"), d(log, "-1"), p3(log, "3"), d2(log, "-1b");
    bus.Subscribe(&p5, &TRecorder::OnPing, 5);
    bus.Subscribe(&p0, &TRecorder::OnPing, 0);
    bus.Subscribe(&d, &TRecorder::OnPing);
    bus.Subscribe(&p3, &TRecorder::OnPing, 3);
    // An explicit -1 equals the omitted priority: d and d2 both run after 0, 3 and 5, and between
    // themselves in the order of subscription.
    bus.Subscribe(&d2, &TRecorder::OnPing, -1);
    bus.Send(TPing{1});
    EXPECT_EQ(log, (std::vector<std::string>{"0:1", "3:1", "5:1", "-1:1", "-1b:1"}));
}

TEST_F(TBusTest, TheThreeHandlerKindsAndTwoSubscriptionsOfOneHandler) {
    TRecorder r(log, "r");
    bus.Subscribe(&r, &TRecorder::OnPing, 1);
    bus.Subscribe<TPing>(&r, &TRecorder::OnPingByValue, 2);
    // The signature names no message type, so it has to be given as the template argument.
    bus.Subscribe<TPing>(&r, &TRecorder::OnPingBare, 3);
    bus.Subscribe(&r, &TRecorder::OnPing, 4);  // subscribed twice: called twice
    bus.Send(TPing{9});
    EXPECT_EQ(log, (std::vector<std::string>{"r:9", "r=9", "r:bare", "r:9"}));
    log.clear();
    bus.Send(42);  // another type: nobody listens
    EXPECT_TRUE(log.empty());
}

TEST_F(TBusTest, ByReferenceSendReturnsTheAnswerByValueSendDoesNot) {
    TRecorder a(log, "a"), b(log, "b");
    bus.Subscribe(&a, &TRecorder::OnRequest, 0);
    bus.Subscribe(&b, &TRecorder::OnRequest, 1);
    TRequest req;
    bus.Send(req);
    EXPECT_EQ(req.Answer, "ab");
    // The handlers take a non-const reference, yet a const request can be sent: they append to
    // something other than this object, and "x" stays.
    const TRequest fixed{"x"};
    bus.Send(fixed);
    EXPECT_EQ(fixed.Answer, "x");
    TRequest copy{"y"};
    // Here the object is not const, so only the choice of SendCopy keeps the answers away from it.
    bus.SendCopy(copy);
    EXPECT_EQ(copy.Answer, "y");
}

TEST_F(TBusTest, UnsubscribeRemovesEveryEntryOfTheClientOnly) {
    TRecorder a(log, "a"), b(log, "b"), stranger(log, "s");
    bus.Subscribe(&a, &TRecorder::OnPing);
    bus.Subscribe<TPing>(&a, &TRecorder::OnPingBare);
    bus.Subscribe(&a, &TRecorder::OnRequest);
    bus.Subscribe(&b, &TRecorder::OnPing);
    bus.Unsubscribe(&stranger);  // never subscribed: no change
    // Two entries of a and one of b; the OnRequest entry counts under TRequest.
    EXPECT_EQ(bus.SubscriberCount<TPing>(), 3u);
    bus.Unsubscribe(&a);
    EXPECT_EQ(bus.SubscriberCount<TPing>(), 1u);
    EXPECT_EQ(bus.SubscriberCount<TRequest>(), 0u);
    bus.Send(TPing{2});
    TRequest r;
    bus.Send(r);
    EXPECT_EQ(log, (std::vector<std::string>{"b:2"}));
    EXPECT_EQ(r.Answer, "");
}

TEST_F(TBusTest, AHandlerExceptionStopsTheSendAndReachesTheSender) {
    struct TThrower {
        void On(TMessageBus2&, const TPing&) { throw std::runtime_error("handler failed"); }
    } thrower;
    TRecorder before(log, "before"), after(log, "after");
    bus.Subscribe(&before, &TRecorder::OnPing, 0);
    bus.Subscribe(&thrower, &TThrower::On, 1);
    bus.Subscribe(&after, &TRecorder::OnPing, 2);
    // The order is before (0), thrower (1), after (2), so the log ends with the first of them.
    EXPECT_THROW(bus.Send(TPing{3}), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"before:3"}));
}

TEST_F(TBusTest, ChangesDuringASendTakeEffectForTheNextSend) {
    TRecorder late(log, "late"), victim(log, "victim");
    struct TMutator {
        TMessageBus2* Bus;
        TRecorder* Late;
        TRecorder* Victim;
        void On(TMessageBus2&, const TPing&) {
            // Priority 0 is the one the mutator itself is running at, and still the new entry gets
            // no call in this send.
            Bus->Subscribe(Late, &TRecorder::OnPing, 0);
            Bus->Unsubscribe(Victim);
            // The handler takes away its own entry while it is being called; the bus has to
            // survive that.
            Bus->Unsubscribe(this);
        }
    } mutator{&bus, &late, &victim};
    bus.Subscribe(&mutator, &TMutator::On, 0);
    bus.Subscribe(&victim, &TRecorder::OnPing, 1);
    bus.Send(TPing{1});
    EXPECT_TRUE(log.empty());  // the victim was unsubscribed before its turn; late joins later
    // The mutator and the victim are both gone by now, which leaves late as the one listener.
    bus.Send(TPing{2});
    EXPECT_EQ(log, (std::vector<std::string>{"late:2"}));
}

TEST_F(TBusTest, ConcurrentSubscribersAndSendersDoNotInterfere) {
    struct TCounter {
        std::atomic<int> Calls{0};
        void On(TMessageBus2&, const TPing&) { ++Calls; }
    } steady;
    bus.Subscribe(&steady, &TCounter::On);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        // Priorities run from 0 to 4, so the transient entry is placed ahead of the steady one,
        // which has the default.
        for (int i = 0; i < 2000; ++i) {
            // Lives for one turn of the loop, so its entry must be removed before the turn ends.
            TCounter transient;
            bus.Subscribe(&transient, &TCounter::On, i % 5);
            bus.Unsubscribe(&transient);
        }
        stop = true;
    });
    int sent = 0;
    while (!stop) {
        bus.Send(TPing{sent});
        ++sent;
    }
    churn.join();
    // The steady entry was there before the thread started and is not removed, so each send must
    // have reached it exactly once, whatever the other thread changed meanwhile.
    EXPECT_EQ(steady.Calls, sent);
}
