// The print dialog "Печать": one view, a fenced area or the whole model printed on a printer (a
// bitmap through Qt's printer, which writes PDF without a printer too) or exported as a vector
// page (PDF, SVG, EPS, PS) through the view's vector export; paper, orientation, colour mode,
// scale (fitted or paper millimetres per model unit), position and a live preview of the page.
#pragma once

#include "engine/views/AppChildForm.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QRadioButton;
class QToolButton;

namespace cvp {

class TCADApplication;
class TPrintSettingsForm;
class TViewPortForm;

// Lengths in millimetres on paper unless said otherwise.
struct TPaperInfo {
    std::uint16_t Ind = 0;  // the printer's paper code
    std::string Name;
    double Width = 0, Height = 0;  // portrait
};
struct TMargins {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TPrintDocInfo {
    TMargins Margins;
    double PixelsPerInchX = 72, PixelsPerInchY = 72;
    double UsableWidth = 0, UsableHeight = 0;
    double Xpos = 0, Ypos = 0;  // the image inside the printable area, y from the bottom up
};
struct TPrintArea {
    double Width = 0, Height = 0;  // model units
    double Ratio = 1;
    double Scale = 1;  // paper millimetres per model unit
    double DX = 0, DY = 0;
};
struct TGraphicsFileFormat {
    const char* Name;
    const char* Extension;
    std::uint16_t Code;  // of the vector export
};

// The formats of file mode, in their order: PDF, SVG, EPS, PS.
const std::vector<TGraphicsFileFormat>& GraphicsFileFormats();
// The papers of file mode: ISO A0 to A4.
const std::vector<TPaperInfo>& FilePapers();
// The printable area of a paper in file mode: 72 dots an inch, no margins.
TPrintDocInfo FilePrintableArea(const TPaperInfo& paper, bool landscape);
// Scale and position: fitted, the side that decides gives the scale; centred, the other axis is
// centred.
void ComputeScaleAndPosition(TPrintArea& vpa, TPrintDocInfo& pdi, bool fitImage, bool centering);
// An entered position: limited to the printable area when the image is fitted.
double LimitPosition(double value, double usable, double imageSize, bool fitImage);
// "210 x 297 мм": each number rounded to whole millimetres.
std::string SizeLabel(double w, double h);

class TPrintForm : public TAppChildForm {
public:
    explicit TPrintForm(QWidget* parentForm = nullptr);
    ~TPrintForm() override;

    void FormShow();
    void Prepare();
    void CalcAreaSize();
    void FillPrinters();
    void FillPapers();
    void CalcPrintableArea();
    void CalcScaleAndPosition();
    void DrawPreview();
    void PrintAreaCloseUp(const std::string& area);
    void ViewCloseUp(int index);
    void PrintersCloseUp(int index);
    void PaperCloseUp(int index);
    void OrientationChanged(bool landscape);
    void PrintToGraphicsChanged(bool on);
    void FitChanged(bool on);
    void CenteringChanged(bool on);
    bool UnitsEdited(double paperUnits, double modelUnits);
    void PositionEdited(bool x, double value);
    void LinesPrintSettingsClick();
    // Prints; the file of file mode, or of the PDF printer, is asked for through the application's
    // save dialog. False when nothing was printed. The status line tells "Печать завершена" or
    // "Печать не выполнена" with the file or printer (nothing when the file choice was cancelled).
    bool PrintButtonClick();

    // Asks for the file to write: filter, proposed name and default extension; the name to write as
    // it stands, none when cancelled. The application's save dialog unless set.
    std::function<std::optional<std::string>(const std::string& filter, const std::string& proposed,
                                             const std::string& defaultExt)>
        FileQuery;

    std::vector<TPaperInfo> FPapers;
    int GFIndex = 0, PrIndex = 0, PaperIndex = 4;
    TPrintDocInfo PDI;
    TPaperInfo cp;
    TPrintArea vpa;
    bool UseFence = false, FitView = false, PrintToFile = false, Centering = true, DrawBG = false, FitImage = true,
         DrawModel = true, PrintBoudary = false, Landscape = false;
    std::string PrintArea;
    TViewPortForm* avf = nullptr;
    QImage bmp;

    QToolButton *sbPrint, *btnLinesPrintSettings, *btnPrinterSettings, *RefreshSB;
    QComboBox *PrintAreaCB, *ViewCB, *cbxColor, *PrintersCB, *PaperSizesCB;
    QCheckBox *BackGroundCB, *PrintBoudaryCB, *chbxPrintToGraphics, *chbxFit, *chbxCentering, *DrawModelCB;
    QLabel *lblDevice, *PAL, *PSL, *lblImageSize;
    QRadioButton *imgPortrait, *imgLandscape;
    QDoubleSpinBox *cePaperUnits, *ceModelUnits, *ceXposition, *ceYposition;
    QWidget* PrevImage;
    std::unique_ptr<TPrintSettingsForm> PrintSettings;
    // The printer of printer mode.
    std::unique_ptr<QPrinter> Printer;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TCADApplication* App() const;
    bool IsPdfPrinter() const;
    void ShowScaleAndPosition();
    bool PrintToPrinter();
    bool PrintToFileFormat();
    std::optional<std::string> AskFile(TCADApplication& app, const std::string& ext, const std::string& proposed);
    TViewPortForm* ViewByNumber(int number) const;
    std::string FPrintedTo;        // the file or printer of the printing under way
    bool FPrintCancelled = false;  // the file choice was cancelled
    bool FFilling = false;
};

}  // namespace cvp
