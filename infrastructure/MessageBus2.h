#pragma once
// `TMessageBus2`: the process-wide typed publish/subscribe bus, reached through `MessageBus()`.
// A message is a value of any type; its type is its address on the bus. Handlers are member
// functions registered with their message type and a priority:
//
//   MessageBus().Subscribe<TQsAuthConnectNotify>(this, &TOstrand::OnConnect, 10);
//
// Handler kinds (from the handler's signature):
//   void H(TMessageBus2&, const TMsg&)  or  void H(TMessageBus2&, TMsg)  read-only (kind 0)
//   void H(TMessageBus2&, TMsg&)                                          by reference (kind 1)
//   void H(TMessageBus2&)                                                 no message (kind 2; name TMsg)
// `Send(msg)` on a modifiable variable passes it by reference, so handlers can answer a request;
// `Send` of a const value or a temporary (or `SendCopy`) sends a copy, leaving the caller's value alone.
// Handlers run at once on the sender's thread, in ascending priority 0, 1, 2, ..., and then those
// with the default priority -1; equal priorities run in the order of subscription.
// An exception from a handler propagates to the sender; later handlers are not called.
//
// Changes during a send: a send calls the handlers subscribed when it started. A handler
// unsubscribed meanwhile (by any thread) is skipped if it has not run yet; a handler subscribed
// meanwhile runs from the next send on. Subscribing, unsubscribing and sending are safe from
// any thread. `Unsubscribe` returns only when no other thread is still inside a handler of that
// client, so an object may unsubscribe in its destructor; a handler must therefore not wait for a
// thread that is unsubscribing the handler's own object.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace cvp {

class TMessageBus2 {
public:
    enum class THandlerKind : uint8_t { Value = 0, Reference = 1, NoMessage = 2 };

    TMessageBus2();
    ~TMessageBus2();
    TMessageBus2(const TMessageBus2&) = delete;
    TMessageBus2& operator=(const TMessageBus2&) = delete;

    template <class TMsg, class C, class T>
    requires std::is_base_of_v<T, C>
    void Subscribe(C* client, void (T::*handler)(TMessageBus2&, const TMsg&), int32_t priority = -1) {
        T* target = client;
        Add(typeid(TMsg), client, THandlerKind::Value, priority, [target, handler](TMessageBus2& bus, void* msg) {
            (target->*handler)(bus, *static_cast<const TMsg*>(msg));
        });
    }

    template <class TMsg, class C, class T>
    requires(std::is_base_of_v<T, C> &&
             !std::is_reference_v<TMsg>) void Subscribe(C* client, void (T::*handler)(TMessageBus2&, TMsg),
                                                        int32_t priority = -1) {
        T* target = client;
        Add(typeid(TMsg), client, THandlerKind::Value, priority, [target, handler](TMessageBus2& bus, void* msg) {
            (target->*handler)(bus, *static_cast<const TMsg*>(msg));
        });
    }

    template <class TMsg, class C, class T>
    requires(std::is_base_of_v<T, C> && !std::is_const_v<TMsg>) void Subscribe(C* client,
                                                                               void (T::*handler)(TMessageBus2&, TMsg&),
                                                                               int32_t priority = -1) {
        T* target = client;
        Add(typeid(TMsg), client, THandlerKind::Reference, priority,
            [target, handler](TMessageBus2& bus, void* msg) { (target->*handler)(bus, *static_cast<TMsg*>(msg)); });
    }

    template <class TMsg, class C, class T>
    requires std::is_base_of_v<T, C>
    void Subscribe(C* client, void (T::*handler)(TMessageBus2&), int32_t priority = -1) {
        T* target = client;
        Add(typeid(TMsg), client, THandlerKind::NoMessage, priority,
            [target, handler](TMessageBus2& bus, void*) { (target->*handler)(bus); });
    }

    // Removes every subscription of client (the pointer it subscribed with), in all message types.
    void Unsubscribe(const void* client);

    // By reference: handlers of kind 1 change msg itself.
    template <class TMsg>
    requires(!std::is_const_v<TMsg>) void Send(TMsg& msg) { Dispatch(typeid(TMsg), &msg); }
    // By value: the handlers receive a copy.
    template <class TMsg>
    void Send(const TMsg& msg) {
        SendCopy(msg);
    }
    template <class TMsg>
    requires(!std::is_lvalue_reference_v<TMsg>) void Send(TMsg&& msg) { SendCopy(msg); }
    template <class TMsg>
    void SendCopy(const TMsg& msg) {
        TMsg copy(msg);
        Dispatch(typeid(TMsg), &copy);
    }

    // Number of subscriptions of a message type (for diagnostics and tests).
    template <class TMsg>
    std::size_t SubscriberCount() const {
        return Count(typeid(TMsg));
    }

private:
    struct TEntry;
    using TCall = std::function<void(TMessageBus2&, void*)>;
    void Add(const std::type_info& type, const void* client, THandlerKind kind, int32_t priority, TCall call);
    void Dispatch(const std::type_info& type, void* msg);
    std::size_t Count(const std::type_info& type) const;

    mutable std::mutex FLock;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<TEntry>>> FEvents;
    uint64_t FNextOrder = 0;
};

// The one bus of the process; it lives until the process ends.
TMessageBus2& MessageBus();

}  // namespace cvp
