/*
 * Offers a two-row colour palette in a frameless popup that lives for a single choice. GetPalette
 * supplies ten base colours and a matching second row, and SwatchClick passes the picked colour to
 * OnColorSelect and closes the form.
 */
#include "planner/reports/CvP.GUI.PopupColorSelector.h"

#include <QLabel>

namespace cvp {

namespace {}  // namespace

TPopupColorSelectorForm::TPopupColorSelectorForm(QWidget* owner)
    : TAdditionalPanelsForm(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TPopupColorSelectorForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    ColorsPanel->move(4, 0);
    resize(ColorsPanel->x() + ColorsPanel->width(), 200);
}

TPalette TPopupColorSelectorForm::GetPalette() const {
    TPalette p;
    p.Base = {Rgb(255, 0, 0), Rgb(255, 20, 147), Rgb(165, 42, 42),   Rgb(255, 165, 0), Rgb(255, 255, 0),
              Rgb(0, 128, 0), Rgb(0, 255, 255),  Rgb(173, 216, 230), Rgb(0, 0, 255),   Rgb(128, 0, 128)};
    // Each pastel is made from the base colour at the same index, so the two rows pair up column
    // by column.
    if (FFlowColors)
        p.Second = {Rgb(78, 165, 255),  Rgb(255, 0, 206),  Rgb(0, 255, 157),  Rgb(255, 118, 0), Rgb(255, 255, 0),
                    Rgb(255, 113, 112), Rgb(95, 243, 255), Rgb(255, 186, 90), Rgb(0, 108, 255), Rgb(255, 230, 95)};
    else
        for (std::size_t i = 0; i < p.Base.size(); ++i) p.Second[i] = Palette::Pastel(p.Base[i]);
    return p;
}

void TPopupColorSelectorForm::SwatchClick(QLabel& swatch) {
    if (FSelected) return;  // at most one choice per popup
    FSelected = true;
    // Reporting comes before close(), because WA_DeleteOnClose makes closing the end of this form.
    if (OnColorSelect) OnColorSelect(this, SwatchColor(swatch));
    close();
}

void TPopupColorSelectorForm::ShowAt(const QPoint& screenPos) {
    move(screenPos);
    show();
    raise();
    activateWindow();
}

}  // namespace cvp
