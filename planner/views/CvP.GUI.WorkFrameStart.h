#pragma once
// `TCvPGUIWorkFrameStart`: the work frame shown while no object is chosen: the logo and a hint,
// centred.
#include "planner/views/CvP.Common.WorkFrame.h"

namespace cvp {

class TCvPGUIWorkFrameStart : public TCvPCommonWorkFrameImage {
    Q_OBJECT
public:
    explicit TCvPGUIWorkFrameStart(QWidget* parent = nullptr);
    QLabel* ImgStartLogo = nullptr;
    QLabel* LabelStartInfo = nullptr;

    // Centres the logo and puts the text 44 pixels below it.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace cvp
