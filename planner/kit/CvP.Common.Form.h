#pragma once
// `TCommonCvPForm`: base of the planner's branded windows (login, auto-fill progress): the kit's dark
// background, centred on the screen, owned by the main form, with three pictures the derived windows fill:
// `imgLeft` (bottom left), `imgRight` (top right, kept proportional) and `imgLogo` (top centre).
#include <QDialog>

class QLabel;

namespace cvp {

class TCommonCvPForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommonCvPForm(QWidget* parent = nullptr);

    QLabel* imgLeft = nullptr;
    QLabel* imgRight = nullptr;
    QLabel* imgLogo = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Places the pictures at their anchors.
    void PlacePictures();
};

}  // namespace cvp
