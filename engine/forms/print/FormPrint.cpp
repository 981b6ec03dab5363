/*
 * Runs the print window: works out how an area of a view sits on paper, previews it and sends it
 * to a printer, a PDF or a graphics file. The shared state is the view (avf), the area and its
 * scale (vpa), the printable area and image position (PDI) and the paper (cp). A change in the
 * controls updates area or paper first, then scale and position, then the preview; printing reads
 * the same state. Lengths are millimetres, and positions count from the bottom-left corner.
 * FFilling marks controls being filled by code, so that their signals are not taken for edits.
 */
#include "engine/forms/print/FormPrint.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/print/FormPrintSettings.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"
#include "platform/Utf8.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace cvp {

namespace {

// An image as wide for its page as it is high (ratios this close) fits by its width.
constexpr double RatioSlack = 1e-7;
// Paper or model units below this give no scale.
constexpr double SmallestUnits = 1e-4;
// An image side this close to the printable area's side (pixels) is inside it.
constexpr double SideSlack = 1e-6;

std::string L(const char* s) { return LocStrings().L(s); }

// These untranslated texts double as keys: the combo box shows the translation but keeps the
// original as item data, and PrintArea is compared with them. The logic therefore does not depend
// on the interface language.
const char* const AreaView = "По виду";
const char* const AreaAll = "Вписать все";
const char* const AreaFence = "По рамке";
const char* const PdfPrinter = "Печать в PDF";

// With keyboard tracking off, valueChanged comes when an entry is finished and not after each
// typed digit, so typing 125 does not render the preview for 1 and 12 on the way.
QDoubleSpinBox* CalcEdit(QWidget* parent) {
    auto* e = new QDoubleSpinBox(parent);
    e->setDecimals(4);
    e->setRange(-1e9, 1e9);
    e->setKeyboardTracking(false);
    return e;
}

// The preview box paints the dialog's preview image.
class TPreviewBox : public QWidget {
public:
    // FormShow creates bmp in the size of this box, so the fixed side of 352 pixels is also the
    // preview's resolution and the image is drawn one to one.
    TPreviewBox(TPrintForm& form, QWidget* parent) : QWidget(parent), Form(form) { setFixedSize(352, 352); }
    TPrintForm& Form;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!Form.bmp.isNull()) p.drawImage(0, 0, Form.bmp);
    }
};

}  // namespace

// The order is that of the format list on screen, and GFIndex is an index into it. The number in
// each entry is the code handed to CreateGriphicsFile. PrintToFileFormat clamps the index to 0..3,
// so that bound must follow when an entry is added.
const std::vector<TGraphicsFileFormat>& GraphicsFileFormats() {
    static const std::vector<TGraphicsFileFormat> formats{
        {"PDF", "pdf", 3}, {"SVG", "svg", 4}, {"EPS", "eps", 1}, {"PS", "ps", 0}};
    return formats;
}

// Widths and heights are for portrait; landscape swaps them on use and leaves the table alone.
// FillPapers copies this list for file output and the PDF entry, and also when a printer reports
// no sizes.
const std::vector<TPaperInfo>& FilePapers() {
    static const std::vector<TPaperInfo> papers{{QPageSize::A0, "ISO A0", 841, 1189},
                                                {QPageSize::A1, "ISO A1", 594, 841},
                                                {QPageSize::A2, "ISO A2", 420, 594},
                                                {QPageSize::A3, "ISO A3", 297, 420},
                                                {QPageSize::A4, "ISO A4", 210, 297}};
    return papers;
}

// A file has no unprintable edge, so the whole sheet is usable: A4 gives 210 x 297, in landscape
// 297 x 210. At 72 pixels per inch one pixel is one typographic point.
TPrintDocInfo FilePrintableArea(const TPaperInfo& paper, bool landscape) {
    TPrintDocInfo d;
    d.PixelsPerInchX = d.PixelsPerInchY = 72;
    d.UsableWidth = landscape ? paper.Height : paper.Width;
    d.UsableHeight = landscape ? paper.Width : paper.Height;
    return d;
}

// Fitting picks the side that fills the page first. An area of 400 x 200 on 210 x 297 compares
// 400/210 = 1.90 with 200/297 = 0.67, so the width decides: the scale is 0.525, the image 210 x
// 105, and centring puts Ypos at (297 - 105) / 2 = 96. Without fitting, the scale is left as it
// was and centring sets both positions.
void ComputeScaleAndPosition(TPrintArea& vpa, TPrintDocInfo& pdi, bool fitImage, bool centering) {
    if (fitImage) {
        // An empty area or page would divide by zero below; the previous scale and position stay
        // in force instead.
        if (vpa.Width <= 0 || vpa.Height <= 0 || pdi.UsableWidth <= 0 || pdi.UsableHeight <= 0) return;
        if (vpa.Width / pdi.UsableWidth - vpa.Height / pdi.UsableHeight > -RatioSlack) {
            vpa.Scale = pdi.UsableWidth / vpa.Width;
            // The deciding side fills the page exactly, so its position can only be 0, with or
            // without centring.
            pdi.Xpos = 0;
            if (centering) pdi.Ypos = (pdi.UsableHeight - vpa.Height * vpa.Scale) * 0.5;
        } else {
            vpa.Scale = pdi.UsableHeight / vpa.Height;
            pdi.Ypos = 0;
            if (centering) pdi.Xpos = (pdi.UsableWidth - vpa.Width * vpa.Scale) * 0.5;
        }
    } else if (centering) {
        pdi.Xpos = (pdi.UsableWidth - vpa.Width * vpa.Scale) * 0.5;
        pdi.Ypos = (pdi.UsableHeight - vpa.Height * vpa.Scale) * 0.5;
    }
}

// A fitted image has to stay on the page: with 297 usable and an image of 105, the value is held
// within 0..192. The inner max keeps the upper bound from falling below 0 through rounding, since
// clamp needs ordered bounds. An image that is not fitted may be moved anywhere, even off the
// page.
double LimitPosition(double value, double usable, double imageSize, bool fitImage) {
    if (!fitImage) return value;
    return std::clamp(value, 0.0, std::max(0.0, usable - imageSize));
}

// Rounds to whole millimetres for display only, so 210 by 104.6 reads as 210 x 105; no calculation
// uses the text.
std::string SizeLabel(double w, double h) {
    return std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h)) + " мм";
}

// Builds the controls in their starting state first and connects the signals afterwards, so
// setting the defaults triggers no handler. The unit and position boxes start disabled because
// fitting and centring start switched on.
TPrintForm::TPrintForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("PrintForm");
    setWindowTitle(Tr("Печать"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    Events.NeedFile = false;
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    lay->addLayout(left);

    auto* bar = new QHBoxLayout;
    sbPrint = new QToolButton(this);
    sbPrint->setText(Tr("Печать"));
    sbPrint->setToolTip(Tr("Отправить на печать"));
    bar->addWidget(sbPrint);
    bar->addStretch();
    left->addLayout(bar);

    auto* show = new QGroupBox(Tr(" Настройки отображения "), this);
    auto* sg = new QGridLayout(show);
    PrintAreaCB = new QComboBox(show);
    ViewCB = new QComboBox(show);
    cbxColor = new QComboBox(show);
    cbxColor->addItems({"RGB", Tr("Оттенки серого"), Tr("Монохромный")});
    BackGroundCB = new QCheckBox(Tr("Печатать задний фон"), show);
    PrintBoudaryCB = new QCheckBox(Tr("Печатать рамку"), show);
    AddGridRows(*sg, 0,
                {{"Область модели:", PrintAreaCB, "Вид:", ViewCB},
                 {"Цвет:", cbxColor},
                 {Span(BackGroundCB, 2), Span(PrintBoudaryCB, 2)}});
    left->addWidget(show);

    auto* print = new QGroupBox(Tr(" Настройки печати  "), this);
    auto* pg = new QGridLayout(print);
    chbxPrintToGraphics = new QCheckBox(Tr("Печать в графический формат"), print);
    btnLinesPrintSettings = new QToolButton(print);
    btnLinesPrintSettings->setText("≡");
    btnLinesPrintSettings->setToolTip(Tr("Настройки печати линий"));
    btnLinesPrintSettings->setEnabled(false);
    lblDevice = new QLabel(Tr("Принтер:"), print);
    PrintersCB = new QComboBox(print);
    btnPrinterSettings = new QToolButton(print);
    btnPrinterSettings->setText("⚙");
    btnPrinterSettings->setToolTip(Tr("Настройки принтера"));
    PaperSizesCB = new QComboBox(print);
    PAL = new QLabel(print);
    PSL = new QLabel(print);
    auto* orient = new QGroupBox(Tr(" Ориентация "), print);
    auto* ol = new QHBoxLayout(orient);
    imgPortrait = new QRadioButton(Tr("Портретная"), orient);
    imgLandscape = new QRadioButton(Tr("Альбомная"), orient);
    imgPortrait->setChecked(true);
    auto* og = new QButtonGroup(orient);
    og->addButton(imgPortrait, 0);
    og->addButton(imgLandscape, 1);
    ol->addWidget(imgPortrait);
    ol->addWidget(imgLandscape);
    AddGridRows(*pg, 0,
                {{Span(chbxPrintToGraphics, 2), btnLinesPrintSettings},
                 {lblDevice, PrintersCB, btnPrinterSettings},
                 {"Бумага:", Span(PaperSizesCB, 2)},
                 {"Область печати:", Span(PAL, 2)},
                 {"Размер бумаги:", Span(PSL, 2)},
                 {Span(orient, 3)}});
    left->addWidget(print);

    auto* scale = new QGroupBox(Tr(" Масштаб "), this);
    auto* scg = new QGridLayout(scale);
    chbxFit = new QCheckBox(Tr("Вписать изображение"), scale);
    chbxFit->setChecked(true);
    cePaperUnits = CalcEdit(scale);
    ceModelUnits = CalcEdit(scale);
    cePaperUnits->setValue(1);
    ceModelUnits->setValue(1);
    cePaperUnits->setEnabled(false);
    ceModelUnits->setEnabled(false);
    lblImageSize = new QLabel(scale);
    AddGridRows(*scg, 0,
                {{Span(chbxFit, 4)},
                 {cePaperUnits, new QLabel(Tr("мм бумаги") + " =", scale), ceModelUnits, "мм модели"},
                 {"Размер изображения:", Span(lblImageSize, 3)}});
    left->addWidget(scale);

    auto* pos = new QGroupBox(Tr(" Позиция "), this);
    auto* psg = new QGridLayout(pos);
    chbxCentering = new QCheckBox(Tr("Центрировать"), pos);
    chbxCentering->setChecked(true);
    ceXposition = CalcEdit(pos);
    ceYposition = CalcEdit(pos);
    ceXposition->setEnabled(false);
    ceYposition->setEnabled(false);
    AddGridRows(*psg, 0,
                {{Span(chbxCentering, 4)},
                 {new QLabel("X:", pos), ceXposition, "мм"},
                 {new QLabel("Y:", pos), ceYposition, "мм"}});
    left->addWidget(pos);
    left->addStretch();

    auto* right = new QVBoxLayout;
    auto* rbar = new QHBoxLayout;
    RefreshSB = new QToolButton(this);
    RefreshSB->setText("↻");
    RefreshSB->setToolTip(Tr("Обновить окно просмотра"));
    DrawModelCB = new QCheckBox(Tr("Отображать модель"), this);
    DrawModelCB->setChecked(true);
    rbar->addWidget(RefreshSB);
    rbar->addWidget(DrawModelCB);
    rbar->addStretch();
    right->addLayout(rbar);
    PrevImage = new TPreviewBox(*this, this);
    right->addWidget(PrevImage);
    right->addStretch();
    lay->addLayout(right);

    // The signal activated comes only from a choice by the user, so the combo boxes need no
    // FFilling check. The signals toggled and valueChanged also fire when code sets a value, which
    // is why the handlers of controls that code refills test the flag.
    connect(PrintAreaCB, &QComboBox::activated, this,
            [this](int i) { PrintAreaCloseUp(PrintAreaCB->itemData(i).toString().toStdString()); });
    connect(ViewCB, &QComboBox::activated, this, [this](int i) { ViewCloseUp(i); });
    connect(PrintersCB, &QComboBox::activated, this, [this](int i) { PrintersCloseUp(i); });
    connect(PaperSizesCB, &QComboBox::activated, this, [this](int i) { PaperCloseUp(i); });
    connect(og, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Switching the pair emits two signals, one for the button going off and one for the
        // button going on; only the second is acted on. Id 1 is landscape.
        if (on && !FFilling) OrientationChanged(id == 1);
    });
    connect(chbxPrintToGraphics, &QCheckBox::toggled, this, [this](bool on) { PrintToGraphicsChanged(on); });
    connect(btnPrinterSettings, &QToolButton::clicked, this, [this] {
        // The system dialog concerns a real printer only. It edits the Printer object directly, so
        // the orientation and paper are read back from it afterwards.
        if (!Printer || IsPdfPrinter()) return;
        QPrintDialog d(Printer.get(), this);
        if (d.exec() != QDialog::Accepted) return;
        Landscape = Printer->pageLayout().orientation() == QPageLayout::Landscape;
        FillPapers();
        CalcScaleAndPosition();
        DrawPreview();
    });
    connect(btnLinesPrintSettings, &QToolButton::clicked, this, [this] { LinesPrintSettingsClick(); });
    connect(chbxFit, &QCheckBox::toggled, this, [this](bool on) { FitChanged(on); });
    connect(chbxCentering, &QCheckBox::toggled, this, [this](bool on) { CenteringChanged(on); });
    const auto units = [this] {
        if (!FFilling && !UnitsEdited(cePaperUnits->value(), ceModelUnits->value())) ShowScaleAndPosition();
    };
    connect(cePaperUnits, &QDoubleSpinBox::valueChanged, this, units);
    connect(ceModelUnits, &QDoubleSpinBox::valueChanged, this, units);
    connect(ceXposition, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!FFilling) PositionEdited(true, v);
    });
    connect(ceYposition, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!FFilling) PositionEdited(false, v);
    });
    connect(BackGroundCB, &QCheckBox::toggled, this, [this](bool on) {
        DrawBG = on;
        DrawPreview();
    });
    connect(DrawModelCB, &QCheckBox::toggled, this, [this](bool on) {
        DrawModel = on;
        DrawPreview();
    });
    connect(cbxColor, &QComboBox::activated, this, [this] { DrawPreview(); });
    // The frame is drawn only in the printed output and not in the preview, so no redraw follows.
    connect(PrintBoudaryCB, &QCheckBox::toggled, this, [this](bool on) { PrintBoudary = on; });
    connect(RefreshSB, &QToolButton::clicked, this, [this] {
        CalcAreaSize();
        CalcScaleAndPosition();
        DrawPreview();
    });
    connect(sbPrint, &QToolButton::clicked, this, [this] { PrintButtonClick(); });
    LocStrings().LocalizeForm(this);
}

TPrintForm::~TPrintForm() = default;

TCADApplication* TPrintForm::App() const { return CADApplication(); }

// A window shown again reads its controls and the open views afresh.
void TPrintForm::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    FormShow();
}

// While this window was inactive, the user may have opened or closed views or drawn a fence, so
// the lists are rebuilt on return. A bmp with a width shows that FormShow has already run;
// activation before that is ignored.
void TPrintForm::changeEvent(QEvent* event) {
    TAppChildForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && bmp.width() > 0) Prepare();
}

// Copies the state of the controls into the fields that the calculations use, so settings survive
// hiding and showing the window. The view is forgotten, and Prepare chooses one anew.
void TPrintForm::FormShow() {
    bmp = QImage(PrevImage->size(), QImage::Format_RGB32);
    avf = nullptr;
    FitImage = chbxFit->isChecked();
    Centering = chbxCentering->isChecked();
    DrawBG = BackGroundCB->isChecked();
    DrawModel = DrawModelCB->isChecked();
    PrintBoudary = PrintBoudaryCB->isChecked();
    // The scale is paper units over model units, so 1 and 100 give 0.01. A model value near zero
    // falls back to 1 to avoid a huge or infinite quotient.
    vpa.Scale = ceModelUnits->value() > SmallestUnits ? cePaperUnits->value() / ceModelUnits->value() : 1;
    PDI.Xpos = ceXposition->value();
    PDI.Ypos = ceYposition->value();
    FFilling = true;
    Prepare();
    FFilling = false;
}

// Gives null when there is no application or when the number does not belong to a viewport form;
// callers then keep the view they had.
TViewPortForm* TPrintForm::ViewByNumber(int number) const {
    TCADApplication* app = App();
    return app ? dynamic_cast<TViewPortForm*>(app->GetView(number)) : nullptr;
}

// Rebuilds the lists in order of dependence: views, areas, printers, papers, then scale and
// preview. Earlier choices are kept where they still exist.
void TPrintForm::Prepare() {
    TCADApplication* app = App();
    if (!app) return;
    // The previous flag is saved and put back, not simply cleared, because FormShow calls this
    // with the flag already set. The other filling methods nest in the same way.
    const bool filling = FFilling;
    FFilling = true;
    ViewCB->clear();
    std::vector<TViewPortForm*> visible;
    for (IView* v : app->ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && f->IsVisible()) visible.push_back(f);
    // The remembered view is only compared with the visible ones here and not dereferenced, as it
    // may have been closed since. If it is gone, the first visible view takes its place; if none
    // is visible, the first view of the application is shown and used.
    if (!avf || std::find(visible.begin(), visible.end(), avf) == visible.end()) {
        if (!visible.empty()) {
            avf = visible.front();
        } else if (auto* first = dynamic_cast<TViewPortForm*>(app->GetViewByIndex(0))) {
            avf = first;
            avf->SetShown(true);
            visible.push_back(avf);
        } else {
            avf = nullptr;
        }
    }
    for (TViewPortForm* v : visible) ViewCB->addItem(QString::number(v->ViewId()), v->ViewId());
    if (avf) ViewCB->setCurrentIndex(ViewCB->findData(avf->ViewId()));
    CalcAreaSize();
    PrintAreaCB->clear();
    if (ViewCB->count() > 0) {
        PrintAreaCB->addItem(Tr(AreaView), AreaView);
        PrintAreaCB->addItem(Tr(AreaAll), AreaAll);
    }
    const bool fence = app->CommandManager().Fence.Active;
    if (fence) PrintAreaCB->addItem(Tr(AreaFence), AreaFence);
    // A fence that has been removed cannot remain the chosen area; clearing the choice lets the
    // first entry of the list take over below.
    if (!fence && PrintArea == AreaFence) PrintArea.clear();
    const int i = PrintArea.empty() ? -1 : PrintAreaCB->findData(Q(PrintArea));
    if (i >= 0) {
        PrintAreaCB->setCurrentIndex(i);
    } else if (PrintAreaCB->count() > 0) {
        PrintAreaCB->setCurrentIndex(0);
        PrintArea = PrintAreaCB->itemData(0).toString().toStdString();
    }
    UseFence = PrintArea == AreaFence;
    // A fence belongs to one view, so the view cannot be chosen while it is the area.
    ViewCB->setEnabled(!UseFence);
    FitView = PrintArea == AreaAll;
    // UseFence and FitView have just been settled, and the size depends on both.
    CalcAreaSize();
    FillPrinters();
    FillPapers();
    CalcScaleAndPosition();
    FFilling = filling;
    DrawPreview();
}

// Takes the size from the fence, from the extent of the whole drawing as the camera sees it, or
// from what the view shows, in that order of precedence. If the drawing has no range, the previous
// size stays.
void TPrintForm::CalcAreaSize() {
    TCADApplication* app = App();
    if (!app) return;
    const TFence& fence = app->CommandManager().Fence;
    if (UseFence && fence.Active) {
        vpa.Width = fence.Width;
        vpa.Height = fence.Height;
    } else if (avf && FitView) {
        TRange3D r{};
        if (app->GetSummRange(r)) avf->Camera().CalcVisibleSize(r, vpa.Width, vpa.Height);
    } else if (avf) {
        const TViewCamera& c = avf->Camera();
        const bool persp = c.FViewOptions.Perspective;
        // The camera stores half extents measured from its centre: a vRight of 50 means a visible
        // width of 100.
        vpa.Width = 2 * (persp ? c.pRight : c.vRight);
        vpa.Height = 2 * (persp ? c.pTop : c.vTop);
    }
    // Height is later derived as width over this ratio, so an area without height gets 1 and no
    // division by zero arises.
    vpa.Ratio = vpa.Height > 0 ? vpa.Width / vpa.Height : 1;
}

// Fills one combo box with either file formats or printers, according to PrintToFile. In printer
// mode it also points the Printer object at the selected entry, so it has to run before
// FillPapers, which asks that object for its sizes.
void TPrintForm::FillPrinters() {
    const bool filling = FFilling;
    FFilling = true;
    PrintersCB->clear();
    if (PrintToFile) {
        for (const TGraphicsFileFormat& f : GraphicsFileFormats()) PrintersCB->addItem(f.Name);
        PrintersCB->setCurrentIndex(std::clamp(GFIndex, 0, PrintersCB->count() - 1));
    } else {
        for (const QString& n : QPrinterInfo::availablePrinterNames()) PrintersCB->addItem(n, n);
        // The PDF entry carries no printer name, and that is how it is recognised. It is always
        // added, so the list has at least one entry and the clamp below has a valid range even on
        // a machine without printers.
        PrintersCB->addItem(Tr(PdfPrinter), QString());
        PrIndex = std::clamp(PrIndex, 0, PrintersCB->count() - 1);
        PrintersCB->setCurrentIndex(PrIndex);
        if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = PrintersCB->itemData(PrIndex).toString();
        if (name.isEmpty()) {
            Printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            Printer->setOutputFormat(QPrinter::NativeFormat);
            Printer->setPrinterName(name);
        }
        // With a full page, the painter's origin is the corner of the sheet; PrintToPrinter
        // computes its target from there.
        Printer->setFullPage(true);
    }
    FFilling = filling;
}

// The test for file mode is needed because format entries carry no item data either and would
// otherwise pass for the PDF entry.
bool TPrintForm::IsPdfPrinter() const {
    return !PrintToFile && PrintersCB->currentIndex() >= 0 && PrintersCB->currentData().toString().isEmpty();
}

// Leaves FPapers with at least one entry, the combo box in the same order, and cp set to the
// selected paper; then it updates the printable area. File mode restores the size by PaperIndex,
// while a printer's current page size decides in printer mode.
void TPrintForm::FillPapers() {
    const bool filling = FFilling;
    FFilling = true;
    PaperSizesCB->clear();
    FPapers.clear();
    int selected = 0;
    if (PrintToFile || IsPdfPrinter() || !Printer) {
        FPapers = FilePapers();
        selected = std::clamp(PaperIndex, 0, static_cast<int>(FPapers.size()) - 1);
        if (!PrintToFile && Printer) {
            const QPageSize::PageSizeId now = Printer->pageLayout().pageSize().id();
            for (std::size_t i = 0; i < FPapers.size(); ++i)
                if (FPapers[i].Ind == now) selected = static_cast<int>(i);
        }
    } else {
        const QPrinterInfo info(*Printer);
        for (const QPageSize& s : info.supportedPageSizes()) {
            const QSizeF mm = s.size(QPageSize::Millimeter);
            FPapers.push_back(
                {static_cast<std::uint16_t>(s.id()), s.name().left(64).toStdString(), mm.width(), mm.height()});
        }
        const QPageSize::PageSizeId now = Printer->pageLayout().pageSize().id();
        // Marks that the printer's current size is not in its own list. A4 is tried next, and if
        // that is absent too, the first entry is taken.
        selected = -1;
        for (std::size_t i = 0; i < FPapers.size(); ++i)
            if (FPapers[i].Ind == now) selected = static_cast<int>(i);
        if (selected < 0) {
            Printer->setPageSize(QPageSize(QPageSize::A4));
            for (std::size_t i = 0; i < FPapers.size(); ++i)
                if (FPapers[i].Ind == QPageSize::A4) selected = static_cast<int>(i);
        }
        if (FPapers.empty()) FPapers = FilePapers();
        selected = std::max(selected, 0);
    }
    for (const TPaperInfo& p : FPapers) PaperSizesCB->addItem(Q(p.Name));
    PaperSizesCB->setCurrentIndex(selected);
    // In printer mode the orientation comes from the printer's page layout; in file mode the last
    // choice is kept.
    if (!PrintToFile && Printer) {
        Landscape = Printer->pageLayout().orientation() == QPageLayout::Landscape;
        (Landscape ? imgLandscape : imgPortrait)->setChecked(true);
    } else {
        (Landscape ? imgLandscape : imgPortrait)->setChecked(true);
    }
    cp = FPapers[static_cast<std::size_t>(selected)];
    FFilling = filling;
    CalcPrintableArea();
}

// Replaces PDI as a whole for the current paper and orientation. The image position lives in the
// same structure, so it is saved first and put back at the end; otherwise each change of paper
// would lose a position typed by the user.
void TPrintForm::CalcPrintableArea() {
    const double xpos = PDI.Xpos, ypos = PDI.Ypos;
    if (PrintToFile || !Printer) {
        PDI = FilePrintableArea(cp, Landscape);
    } else {
        // Writes the choice to the printer, so that a later FillPapers reads the same size and
        // orientation back.
        Printer->setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(cp.Ind)));
        Printer->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QPageLayout layout = Printer->pageLayout();
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        const QRectF paint = IsPdfPrinter() ? full : layout.paintRect(QPageLayout::Millimeter);
        PDI.PixelsPerInchX = PDI.PixelsPerInchY = Printer->resolution();
        PDI.Margins = {paint.left() - full.left(), paint.top() - full.top(), full.right() - paint.right(),
                       full.bottom() - paint.bottom()};
        PDI.UsableWidth = paint.width();
        PDI.UsableHeight = paint.height();
    }
    PDI.Xpos = xpos;
    PDI.Ypos = ypos;
}

// Has to follow each change of area, paper or orientation, because a fitted scale and a centred
// position depend on all of them.
void TPrintForm::CalcScaleAndPosition() {
    ComputeScaleAndPosition(vpa, PDI, FitImage, Centering);
    ShowScaleAndPosition();
}

// Brings the boxes in line with the computed values. A fitted scale is shown as 1 paper unit to
// 1/scale model units: 0.525 appears as 1 to 1.9048. Only the display is rounded to four decimals;
// vpa and PDI keep full precision.
void TPrintForm::ShowScaleAndPosition() {
    const bool filling = FFilling;
    FFilling = true;
    if (FitImage && vpa.Scale > 0) {
        cePaperUnits->setValue(1);
        ceModelUnits->setValue(1 / vpa.Scale);
    }
    ceXposition->setValue(std::round(PDI.Xpos * 1e4) / 1e4);
    ceYposition->setValue(std::round(PDI.Ypos * 1e4) / 1e4);
    FFilling = filling;
}

// Draws, in order, the sheet with its shadow, the printable area, the rendered model, and the
// edges of the image, then refreshes the size labels. Before FormShow has made bmp it does
// nothing.
void TPrintForm::DrawPreview() {
    if (bmp.isNull()) return;
    QPainter p(&bmp);
    p.fillRect(bmp.rect(), QColor(128, 128, 128));
    const QRectF box(10, 10, bmp.width() - 20, bmp.height() - 20);
    const double pw = Landscape ? cp.Height : cp.Width, ph = Landscape ? cp.Width : cp.Height;
    if (pw <= 0 || ph <= 0) return;
    // Pixels per millimetre, the same both ways, so that the sheet fits the box. For upright A4 in
    // a box of 332 pixels it is min(332/210, 332/297) = 1.118, and the sheet becomes 235 x 332
    // pixels, centred across.
    const double k = std::min(box.width() / pw, box.height() / ph);
    const QRectF page(box.left() + (box.width() - pw * k) / 2, box.top() + (box.height() - ph * k) / 2, pw * k, ph * k);
    p.fillRect(page.translated(4, 4), Qt::black);
    p.fillRect(page, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(page);
    const QRectF printable(page.left() + PDI.Margins.Left * k, page.top() + PDI.Margins.Top * k, PDI.UsableWidth * k,
                           PDI.UsableHeight * k);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(printable);
    const double iw = vpa.Width * vpa.Scale * k, ih = vpa.Ratio > 0 ? vpa.Width * k * vpa.Scale / vpa.Ratio : 0;
    // Ypos counts upward from the bottom while the painter counts downward from the top, so the
    // top edge is the bottom less the offset less the height.
    const QRectF image(printable.left() + PDI.Xpos * k, printable.bottom() - PDI.Ypos * k - ih, iw, ih);
    TCADApplication* app = App();
    if (DrawModel && avf && app && iw >= 1) {
        // Colours are switched on the drawing's elements themselves, so the call after rendering
        // has to bring back RGB mode; both calls enclose the rendering closely.
        app->ChangeElementsColor(static_cast<TColorMode>(std::max(0, cbxColor->currentIndex())), true);
        TRange3D r{};
        app->GetSummRange(r);
        const TViewBitmap b = avf->MakeBitmapImage(static_cast<std::int32_t>(std::lround(iw)), UseFence, DrawBG,
                                                   app->CommandManager().Fence, r, false, FitView);
        app->ChangeElementsColor(cmRGB, false);
        if (!b.Empty()) {
            // The image uses the pixel buffer of the bitmap without copying it, so b has to live
            // until the drawing is done. Each row has four bytes per pixel.
            const QImage img(b.Pixels.data(), b.Width, b.Height, b.Width * 4, QImage::Format_RGBA8888);
            p.save();
            p.setClipRect(printable);
            p.drawImage(image, img);
            p.restore();
        }
    }
    // Sides inside the printable area in blue, sides it cuts in red; the bottom-left corner green.
    const auto side = [&](QPointF a, QPointF b, bool inside) {
        p.setPen(QPen(inside ? Qt::blue : Qt::red, inside ? 1 : 2));
        p.drawLine(a, b);
    };
    // The edge lines are drawn only where image and printable area overlap, while the colour of
    // each comes from the full image: an image running past the right side gets a red right line
    // on the border of the printable area.
    const QRectF cut = image.intersected(printable);
    side(cut.topLeft(), cut.bottomLeft(), image.left() >= printable.left() - SideSlack);
    side(cut.topRight(), cut.bottomRight(), image.right() <= printable.right() + SideSlack);
    side(cut.topLeft(), cut.topRight(), image.top() >= printable.top() - SideSlack);
    side(cut.bottomLeft(), cut.bottomRight(), image.bottom() <= printable.bottom() + SideSlack);
    p.fillRect(QRectF(image.left(), image.bottom() - 4, 4, 4), Qt::green);
    p.end();
    PSL->setText(Q(SizeLabel(pw, ph)));
    PAL->setText(Q(SizeLabel(PDI.UsableWidth, PDI.UsableHeight)));
    lblImageSize->setText(Q(SizeLabel(vpa.Width * vpa.Scale, vpa.Height * vpa.Scale)));
    PrevImage->update();
}

// Updates the area flags before the size is computed, since CalcAreaSize chooses its source by
// them. For a fence, the view in which it was drawn becomes the current one.
void TPrintForm::PrintAreaCloseUp(const std::string& area) {
    TCADApplication* app = App();
    if (!app) return;
    if (area != PrintArea) PrintArea = area;
    FitView = PrintArea == AreaAll;
    if (PrintArea == AreaFence) {
        UseFence = true;
        if (TViewPortForm* v = ViewByNumber(app->CommandManager().Fence.View)) avf = v;
        ViewCB->setEnabled(false);
    } else {
        UseFence = false;
        ViewCB->setEnabled(true);
    }
    CalcAreaSize();
    if (chbxFit->isChecked()) FitImage = true;
    CalcScaleAndPosition();
    DrawPreview();
}

// The item data holds the view's number, which need not equal its row in the list.
void TPrintForm::ViewCloseUp(int index) {
    if (TViewPortForm* v = ViewByNumber(ViewCB->itemData(index).toInt())) avf = v;
    CalcAreaSize();
    CalcScaleAndPosition();
    DrawPreview();
}

// In printer mode the index has to be stored before FillPrinters, which selects the entry by
// PrIndex and passes its name to Printer. Papers follow because each device has its own.
void TPrintForm::PrintersCloseUp(int index) {
    if (PrintToFile) {
        GFIndex = index;
    } else {
        PrIndex = index;
        FillPrinters();
    }
    FillPapers();
    CalcScaleAndPosition();
    DrawPreview();
}

void TPrintForm::PaperCloseUp(int index) {
    if (index < 0 || index >= static_cast<int>(FPapers.size())) return;
    cp = FPapers[static_cast<std::size_t>(index)];
    // The index is remembered only for the built-in paper list; a row in a printer's own list
    // would mean a different paper there.
    if (PrintToFile || IsPdfPrinter()) PaperIndex = index;
    CalcPrintableArea();
    CalcScaleAndPosition();
    DrawPreview();
}

// Sets the radio button as well, so that a call from code and a click lead to the same state; the
// flag stops the button's signal from calling back here.
void TPrintForm::OrientationChanged(bool landscape) {
    Landscape = landscape;
    const bool filling = FFilling;
    FFilling = true;
    (Landscape ? imgLandscape : imgPortrait)->setChecked(true);
    FFilling = filling;
    CalcPrintableArea();
    CalcScaleAndPosition();
    DrawPreview();
}

// The same combo box serves printers and formats, so its label changes with it. PrIndex and
// GFIndex are kept apart, and each mode returns to its own last choice.
void TPrintForm::PrintToGraphicsChanged(bool on) {
    PrintToFile = on;
    lblDevice->setText(on ? Tr("Формат:") : Tr("Принтер:"));
    btnPrinterSettings->setEnabled(!on);
    btnLinesPrintSettings->setEnabled(on);
    FillPrinters();
    FillPapers();
    CalcScaleAndPosition();
    DrawPreview();
}

// The unit boxes can be edited only without fitting. When fitting is switched off, the last fitted
// scale remains as the starting point.
void TPrintForm::FitChanged(bool on) {
    FitImage = on;
    cePaperUnits->setEnabled(!on);
    ceModelUnits->setEnabled(!on);
    CalcScaleAndPosition();
    DrawPreview();
}

// Switching centring off leaves the image where it was, and the position boxes become editable
// from there.
void TPrintForm::CenteringChanged(bool on) {
    Centering = on;
    ceXposition->setEnabled(!on);
    ceYposition->setEnabled(!on);
    CalcScaleAndPosition();
    DrawPreview();
}

// Units of 1 to 100 over an area 20000 wide give a scale of 0.01 and an image of 200 mm. Values
// below the smallest unit are refused with false before the division, and the old scale stays.
bool TPrintForm::UnitsEdited(double paperUnits, double modelUnits) {
    if (paperUnits < SmallestUnits || modelUnits < SmallestUnits) return false;
    vpa.Scale = paperUnits / modelUnits;
    CalcScaleAndPosition();
    DrawPreview();
    return true;
}

// Changes one axis only. The value may be limited on the way, so the boxes are written again to
// show the position in force.
void TPrintForm::PositionEdited(bool x, double value) {
    if (x)
        PDI.Xpos = LimitPosition(value, PDI.UsableWidth, vpa.Width * vpa.Scale, FitImage);
    else
        PDI.Ypos = LimitPosition(value, PDI.UsableHeight, vpa.Height * vpa.Scale, FitImage);
    ShowScaleAndPosition();
    DrawPreview();
}

// The settings dialog is made on first use and then kept, so reopening it uses the same object.
void TPrintForm::LinesPrintSettingsClick() {
    if (!PrintSettings) PrintSettings = std::make_unique<TPrintSettingsForm>(this);
    PrintSettings->exec();
}

// If FileQuery is set, it answers in place of the save dialog. The filter has the form
// name|pattern, for instance pdf|*.pdf. Callers treat no value or an empty name as a cancelled
// choice.
std::optional<std::string> TPrintForm::AskFile(TCADApplication& app, const std::string& ext,
                                               const std::string& proposed) {
    const std::string filter = ext + "|*." + ext;
    if (FileQuery) return FileQuery(filter, proposed, ext);
    return app.Ui().SaveFileDialog("", filter, proposed, ext);
}

// Sends the job down one of two paths and reports the result. The paths leave the destination in
// FPrintedTo and mark a cancelled file choice in FPrintCancelled, which is cleared here so that
// the next job reports again.
bool TPrintForm::PrintButtonClick() {
    FPrintedTo.clear();
    // Without a drawing there is nothing to print: no empty page is written.
    if (TCADApplication* app = App(); app && !app->ActiveFile()) {
        app->CommandManager().InfoMessage(L("Печать не выполнена: нет открытого чертежа"));
        return false;
    }
    const bool ok = PrintToFile ? PrintToFileFormat() : PrintToPrinter();
    // The status line says how the printing ended (a cancelled file choice says nothing).
    if (TCADApplication* app = App(); app && !FPrintCancelled) {
        const std::string where = FPrintedTo.empty() ? std::string() : ": " + FPrintedTo;
        app->CommandManager().InfoMessage(ok ? L("Печать завершена") + where : L("Печать не выполнена") + where);
    }
    FPrintCancelled = false;
    return ok;
}

// Renders the area into a bitmap at the device's resolution and paints it on the page. Returns
// false if there is no view or printer, the file choice is cancelled, nothing is rendered or the
// painter cannot start.
bool TPrintForm::PrintToPrinter() {
    TCADApplication* app = App();
    if (!app || !avf || !Printer) return false;
    if (IsPdfPrinter()) {
        const std::optional<std::string> name = AskFile(*app, "pdf", "Изображение1.pdf");
        if (!name || name->empty()) {
            FPrintCancelled = true;
            return false;
        }
        FPrintedTo = *name;
        Printer->setOutputFileName(Q(FPrintedTo));
    } else {
        FPrintedTo = Printer->printerName().toStdString();
    }
    // Device pixels per millimetre, with 25.4 mm to the inch: 600 per inch gives 23.62, so an
    // image 210 mm wide takes 4961 pixels.
    const double px = PDI.PixelsPerInchX / 25.4, py = PDI.PixelsPerInchY / 25.4;
    const double wmm = vpa.Width * vpa.Scale, hmm = vpa.Ratio > 0 ? vpa.Width * vpa.Scale / vpa.Ratio : 0;
    // The top edge is measured down from the corner of the sheet, so the upward Ypos and the image
    // height are subtracted from the bottom of the printable area.
    const QRect target(static_cast<int>(std::lround((PDI.Margins.Left + PDI.Xpos) * px)),
                       static_cast<int>(std::lround((PDI.Margins.Top + PDI.UsableHeight - PDI.Ypos - hmm) * py)),
                       static_cast<int>(std::lround(wmm * px)), static_cast<int>(std::lround(hmm * py)));
    app->ChangeElementsColor(static_cast<TColorMode>(std::max(0, cbxColor->currentIndex())), true);
    TRange3D r{};
    app->GetSummRange(r);
    // The denser axis sets the width, so neither direction is rendered below the device's
    // resolution.
    const std::int32_t width = static_cast<std::int32_t>(std::lround(wmm * std::max(px, py)));
    const TViewBitmap b = avf->MakeBitmapImage(width, UseFence, DrawBG, app->CommandManager().Fence, r, false, FitView);
    app->ChangeElementsColor(cmRGB, false);
    // An empty bitmap ends the job before the painter begins, so no blank page is started.
    if (b.Empty()) return false;
    QImage img(b.Pixels.data(), b.Width, b.Height, b.Width * 4, QImage::Format_RGBA8888);
    QPainter p;
    if (!p.begin(Printer.get())) return false;
    p.drawImage(target, img);
    if (PrintBoudary) {
        // The frame is 0.2 mm thick, 5 pixels at 600 per inch, and at least one pixel on coarse
        // devices.
        p.setPen(QPen(Qt::black, std::max(1L, std::lround(0.2 * px))));
        p.setBrush(Qt::NoBrush);
        p.drawRect(target);
    }
    return p.end();
}

// Lets the view write the file itself from a page and an image rectangle in points. The colours
// and the DK option are changed for the export only and set back afterwards, whether or not it
// succeeded.
bool TPrintForm::PrintToFileFormat() {
    TCADApplication* app = App();
    if (!app || !avf) return false;
    const TGraphicsFileFormat& f = GraphicsFileFormats()[static_cast<std::size_t>(std::clamp(GFIndex, 0, 3))];
    const std::string ext = f.Extension;
    const std::optional<std::string> asked = AskFile(*app, ext, "Изображение1." + ext);
    if (!asked || asked->empty()) {
        FPrintCancelled = true;
        return false;
    }
    const std::string& name = *asked;
    FPrintedTo = name;
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        // Opening for update tests that an existing file can be written without emptying it, so a
        // refusal here leaves its contents as they were.
        std::FILE* probe = std::fopen(name.c_str(), "r+b");
        if (!probe) {
            app->Ui().ShowMessage(TMessageKind::Warning, "", L("Файл ") + name + L(" невозможно перезаписать"));
            return false;
        }
        std::fclose(probe);
    }
    const TVector4F& bg = avf->Camera().FoneColor;
    // A channel this near 1 counts as white.
    constexpr double whiteSlack = 0.0001;
    // White is replaced only when the view's background is not white in at least one channel.
    const bool whiteToBlack = bg.x <= 1 - whiteSlack || bg.y <= 1 - whiteSlack || bg.z <= 1 - whiteSlack;
    const auto mode = static_cast<TColorMode>(std::max(0, cbxColor->currentIndex()));
    const bool changed = whiteToBlack || mode != cmRGB;
    if (changed) app->ChangeElementsColor(mode, whiteToBlack);
    // Points per millimetre: an A4 page of 210 x 297 becomes 595 x 842.
    const double px = 72 / 25.4;
    const double wmm = vpa.Width * vpa.Scale, hmm = vpa.Ratio > 0 ? vpa.Width * vpa.Scale / vpa.Ratio : 0;
    const auto pt = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    const TPixelRect page{0, 0, pt(PDI.UsableWidth * px), pt(PDI.UsableHeight * px)};
    const std::int32_t iw = pt(wmm * px), ih = pt(hmm * px);
    // The page rectangle counts down from the top. With an image of 210 x 105 mm at Ypos 96 on A4,
    // the top is 842 - 298 - 272 = 272.
    const std::int32_t left = pt(PDI.Xpos * px), top = page.Bottom - ih - pt(PDI.Ypos * px);
    const TPixelRect image{left, top, left + iw, top + ih};
    const double oldDK = avf->ViewOptions().DK;
    const std::int32_t vw = avf->Camera().FViewport[2];
    // Applies only when the image is wider than the viewport: 595 points over a viewport of 500
    // pixels set -1.19.
    if (vw > 0 && iw > vw) avf->ViewOptions().DK = -(static_cast<double>(iw) / vw);
    // The file's name is the document's title; its folders stay out of the file.
    const std::string title = std::filesystem::path(name).filename().string();
    const bool ok = avf->CreateGriphicsFile(title, "", name, f.Code, app->CommandManager().Fence, page, image,
                                            vpa.Scale, UseFence, DrawBG, PrintBoudary);
    avf->ViewOptions().DK = oldDK;
    if (changed) app->ChangeElementsColor(cmRGB, false);
    return ok;
}

}  // namespace cvp
