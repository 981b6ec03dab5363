#pragma once
// `TCommonCvPFrame`: base of every planner frame. It is a client of the process's message bus for its
// whole life: derived frames subscribe their handlers with `Listen` (usually in their constructors), and
// the frame's destruction removes every subscription of the frame before its widgets go.
#include "infrastructure/MessageBus2.h"

#include <QFrame>

#include <vector>

namespace cvp {

class TCommonCvPFrame : public QFrame {
    Q_OBJECT
public:
    explicit TCommonCvPFrame(QWidget* parent = nullptr);
    ~TCommonCvPFrame() override;

protected:
    // Subscribes a handler of this frame (any handler kind of the bus) to messages of type TMsg.
    template <class TMsg, class D, class H>
    void Listen(H D::*handler, int32_t priority = -1) {
        D* self = static_cast<D*>(this);
        RememberClient(self);
        MessageBus().Subscribe<TMsg>(self, handler, priority);
    }
    // Removes every subscription of the frame at once (derived destructors may call it first).
    void UnsubscribeAll();

private:
    void RememberClient(const void* client);
    std::vector<const void*> FClients;
};

}  // namespace cvp
