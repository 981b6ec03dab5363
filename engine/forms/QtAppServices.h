#pragma once
// The Qt side of the engine's clock seam: timers on the Qt event loop. The user-interface seam on
// Qt (boxes, dialogs, the progress window) is TQtAppUi in engine/views/QtAppUi.h.
#include "engine/app/seams/Clock.h"

#include <memory>

namespace cvp {

class TQtClock final : public IClock {
public:
    double Now() const override;
    std::unique_ptr<ITimer> CreateTimer() override;
};

}  // namespace cvp
