#pragma once
// `TSnapshotForm`, the snapshot dialog: a picture of a view (the view, all drawings fitted, or the
// fence) saved as a BMP, JPEG or PNG file, with its size in pixels linked to the area's shape, the
// background drawn or left transparent, and the elements in colour, grey shades or one colour.
#include "engine/views/AppChildForm.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace cvp {

class TViewPortForm;

// A whole pixel count: to the nearest, halves to the even neighbour.
std::int32_t RoundPixels(double v);
// The JPEG quality of the compression entry's position: 100, 75, 50, 25.
std::int32_t SnapshotJpegQuality(std::int32_t compressionIndex);
// The alpha rule of a PNG without background: a pixel whose channel mean ((r + g + b + 1) div 3)
// is 255 is fully transparent, every other opaque.
QImage WithSnapshotAlpha(const QImage& picture);
// The proposed file name: the drawing's short name with every ".qvdr" replaced by "." + ext.
std::string SnapshotFileName(const std::string& shortName, const std::string& ext);

class TSnapshotForm final : public TAppChildForm {
public:
    explicit TSnapshotForm(QWidget* parentForm = nullptr);

    // On every show and activation: views, sizes and print areas taken again.
    void Refresh();
    void PrintAreaCBPropertiesCloseUp();
    void ViewCBPropertiesCloseUp();
    // A width or height entered: the other follows the area's shape.
    void WidthEntered(std::int32_t width);
    void HeightEntered(std::int32_t height);
    void ImageFormatCBPropertiesCloseUp();
    // "Сохранить": false when the window stays open (a file that cannot be written, a fence view
    // gone).
    bool PrintButtonClick();

    std::int32_t ImageWidth() const { return SSImageWidth; }
    std::int32_t ImageHeight() const { return SSImageHeight; }
    std::int32_t CurrentViewId() const { return FViewId; }
    bool UseFence() const { return FUseFence; }
    bool FitView() const { return FFitView; }
    const std::string& PrintArea() const { return FPrintArea; }
    // The JPEG quality the next save uses.
    std::int32_t JpegQuality() const;

    QComboBox* PrintAreaCB = nullptr;
    QComboBox* ViewCB = nullptr;
    QCheckBox* BackGroundCB = nullptr;
    QComboBox* cbxColor = nullptr;
    QComboBox* ImageFormatCB = nullptr;
    QComboBox* CompressionCB = nullptr;
    QSpinBox* WidthCE = nullptr;
    QSpinBox* HeightCE = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PrintButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* e) override;

private:
    TViewPortForm* CurrentView() const;
    void TakeViewSize();
    // The current view with its viewport size; zeros without one.
    std::array<std::int32_t, 3> ViewSize() const;
    double Ratio() const;
    void ShowSize();

    std::int32_t FViewId = 0;  // 0: none
    bool FUseFence = false, FFitView = false;
    std::string FPrintArea;
    std::int32_t SSImageWidth = 0, SSImageHeight = 0;
    // The view and its size the image size was last taken from.
    std::array<std::int32_t, 3> FSizeTakenFrom{};
    bool FRefreshing = false;
};

}  // namespace cvp
