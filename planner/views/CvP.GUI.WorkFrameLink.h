#pragma once
// `TCvPGUIWorkFrameLink`: the work frame of objects that are looked at in the information system:
// the object's name, a button that opens its web page and a button that goes back.
#include "planner/views/CvP.Common.WorkFrame.h"

#include <functional>

class QPushButton;

namespace cvp {

class TCvPGUIWorkFrameLink : public TCvPCommonWorkFrameImage {
    Q_OBJECT
public:
    explicit TCvPGUIWorkFrameLink(QWidget* parent = nullptr);

    QPushButton* btnBack = nullptr;
    QPushButton* btnLink = nullptr;
    QLabel* imgLeft = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* LabelInfo = nullptr;
    QLabel* LabelDescription = nullptr;

    TCvPObject* LinkObj() const { return FLinkObj; }
    // Shows the object's name in the description; btnLink is enabled exactly with a text.
    void SetLinkObj(TCvPObject* value);
    bool BackButtonEnable() const;
    void SetBackButtonEnable(bool value);
    std::function<void(QObject* sender)> OnBackButtonClick;

    // Opens the linked object's web page; nothing without one. False when nothing was opened.
    bool btnLinkClick();
    void btnBackClick();
    // Lays the controls out for the frame's size.
    void FrameResize();

protected:
    void OnActivate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TCvPObject* FLinkObj = nullptr;
};

}  // namespace cvp
