/*
 * Collects the addresses under which a frame subscribed to the bus and unsubscribes each of them
 * on destruction.
 */
#include "planner/kit/CvP.Common.Frame.h"

#include "planner/kit/KitStyle.h"

#include <algorithm>

namespace cvp {

TCommonCvPFrame::TCommonCvPFrame(QWidget* parent) : QFrame(parent) {
    setFont(KitFont(8));
    RememberClient(this);
}

TCommonCvPFrame::~TCommonCvPFrame() { UnsubscribeAll(); }

void TCommonCvPFrame::RememberClient(const void* client) {
    // Listen remembers its client on each call, so a repeated address is kept once.
    if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TCommonCvPFrame::UnsubscribeAll() {
    for (const void* client : FClients) MessageBus().Unsubscribe(client);
}

}  // namespace cvp
