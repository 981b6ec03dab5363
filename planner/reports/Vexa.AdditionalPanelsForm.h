#pragma once
// `TAdditionalPanelsForm`: a colour palette of 70 swatches: a row of ten base colours, five rows of
// their shades and a second row of ten colours. Each swatch is a 20 × 20 picture with rounded
// corners blended into the palette's background; its colour is the swatch's "Tag" property.
// The colour arithmetic is free of widgets, so it is also what the tests check.
#include "planner/model/gui/CvP.Util.ColorManager.h"

#include <QWidget>

#include <array>
#include <vector>

class QImage;
class QLabel;

namespace cvp {

// Ten colours of a palette row (0x00BBGGRR).
using TPaletteRow = std::array<TColor, 10>;

struct TPalette {
    TPaletteRow Second;  // the second row
    TPaletteRow Base;    // the first row and the base of the shades
};

namespace Palette {
// The colour shaded by p per cent in HSV (p > 0 lighter, p < 0 darker); the hue is kept.
TColor Shade(TColor color, double percent);
// The five shade percentages a base colour takes, by its value and saturation.
std::array<double, 5> ShadePercents(TColor color);
// The share of the background in per cent at a pixel of a swatch (x, y in 0..19).
int MaskAt(int x, int y);
// A swatch: the colour with the mask's corners blended into the background.
QImage SwatchImage(TColor color, TColor background);
// The same HSL hue with saturation 0.67 and lightness 0.71.
TColor Pastel(TColor color);
}  // namespace Palette

class TAdditionalPanelsForm : public QWidget {
    Q_OBJECT
public:
    explicit TAdditionalPanelsForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Builds the palette; the owner calls it once after creating the form.
    void Init();
    virtual TPalette GetPalette() const;

    QWidget* ColorsPanel = nullptr;
    QLabel* LabelColors = nullptr;
    QWidget* FlowPanel1 = nullptr;
    QWidget* FlowPanel3 = nullptr;
    QLabel* LabelStandardColors = nullptr;
    QWidget* FlowPanel2 = nullptr;
    TColor colorbackground = 5127739;
    // The swatches in the order they were made: the first row, the second row, the shades.
    const std::vector<QLabel*>& Swatches() const { return FSwatches; }
    static TColor SwatchColor(const QLabel& swatch);

    // A swatch was clicked (the palette alone does nothing with it).
    virtual void SwatchClick(QLabel& swatch);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddSwatch(TColor color, QWidget* panel, int column, int row);
    std::vector<QLabel*> FSwatches;
};

}  // namespace cvp
