#pragma once
// `TCvPGUIWorkFrameComment`: the link work frame with a tool bar whose button shows the number of
// the object's comments and opens the comment window.
#include "planner/views/CvP.GUI.WorkFrameLink.h"

class QToolBar;
class QToolButton;

namespace cvp {

class TCvPGUIWorkFrameComment : public TCvPGUIWorkFrameLink {
    Q_OBJECT
public:
    explicit TCvPGUIWorkFrameComment(QWidget* parent = nullptr);

    QToolBar* BarComments = nullptr;
    QToolButton* btnCommentary = nullptr;

    // The button reads "Комментарии: <count>".
    void SetCommentCount(int count);
    // Opens the comment window of the frame's object.
    void btnCommentaryClick();

protected:
    void OnActivate() override;
    // Below the comment bar.
    int FreeAreaTop() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace cvp
