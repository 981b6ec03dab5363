// The colour table window: the active drawing's 256 colours in the shared picker, the picked
// entry's red, green and blue edited by spin edits and track bars and applied to the picker's
// table, loaded from or saved to a ".tbl" file, and then handed to the drawing. A modal dialog.
#pragma once

#include "engine/foundation/Types3D.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <string>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace cvp {

class IAppUi;
class TCADApplication;
class TPColorPicker;

class TFormCT : public QDialog {
public:
    explicit TFormCT(IAppUi& ui, QWidget* parent = nullptr);
    // Gives the borrowed picker back.
    ~TFormCT() override;

    // Places the picker in the window with no entry active and this window's pick handler.
    void InitForm(TPColorPicker& picker);
    // The handlers.
    void ColorPicked();
    void SpinChanged(int channel, int value);
    void TrackChanged(int channel, int value);
    void ApplyImgClick();
    void AttachCTBtnClick();
    void SaveAsBtnClick();
    void SaveCTBtnClick();
    void FormShow();

    // The picker shown; it may go before the dialog.
    QPointer<TPColorPicker> CPicker;
    TVector4F acolor{};
    // Called with the table whenever it is to reach the drawing.
    std::function<void(const TColorTable&)> OnChangeColorTable;
    std::function<void(int index)> OnChangeQueryColor;

    QPushButton *AttachCTBtn, *SaveAsBtn, *SaveCTBtn, *ApplyImg;
    QGroupBox* ActiveColorGB;
    QFrame* Shape1;
    std::array<QSpinBox*, 3> Spins{};
    std::array<QSlider*, 3> Tracks{};
    QLabel* TableNameLbl;
    // The colour Shape1 shows.
    QColor ShapeColor() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowEntry();
    void ShowShape();
    void Applied();
    IAppUi& FUi;
    QWidget* FPickerSite;
};

// The one colour table window of the process, opened modally on the active drawing: the picker
// shows the drawing's table, and the table reaches the drawing when it is saved or loaded.
void ShowColorTableDialog(TCADApplication& app);
TFormCT* ColorTableDialog();

}  // namespace cvp
