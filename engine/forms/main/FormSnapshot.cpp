#include "engine/forms/main/FormSnapshot.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <cmath>
#include <filesystem>

namespace cvp {

namespace {

std::string L(const char* s) { return LocStrings().L(s); }

const char* const ByView = "По виду";
const char* const FitAll = "Вписать все";
const char* const ByFence = "По рамке";

TCADApplication* App() { return CADApplication(); }

QImage ToImage(const TViewBitmap& b) {
    QImage img(b.Width, b.Height, QImage::Format_RGBA8888);
    for (std::int32_t y = 0; y < b.Height; ++y)
        std::copy_n(b.Pixels.data() + static_cast<std::size_t>(y) * b.Width * 4, static_cast<std::size_t>(b.Width) * 4,
                    img.scanLine(y));
    return img;
}

}  // namespace

std::int32_t RoundPixels(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

std::int32_t SnapshotJpegQuality(std::int32_t compressionIndex) {
    return 100 - 25 * std::clamp(compressionIndex, 0, 3);
}

QImage WithSnapshotAlpha(const QImage& picture) {
    QImage img = picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 4) p[3] = (p[0] + p[1] + p[2] + 1) / 3 == 255 ? 0 : 255;
    }
    return img;
}

std::string SnapshotFileName(const std::string& shortName, const std::string& ext) {
    std::string out;
    const std::string pattern = ".qvdr", with = "." + ext;
    for (std::size_t i = 0; i < shortName.size();) {
        if (shortName.compare(i, pattern.size(), pattern) == 0) {
            out += with;
            i += pattern.size();
        } else {
            out += shortName[i++];
        }
    }
    return out;
}

TSnapshotForm::TSnapshotForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("SnapshotForm");
    setWindowTitle(Q("Сохранить изображение"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::Dialog);
    resize(344, 205);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);

    auto* view = new QGroupBox(Q(" Вид "), this);
    auto* vg = new QGridLayout(view);
    PrintAreaCB = new QComboBox(view);
    ViewCB = new QComboBox(view);
    BackGroundCB = new QCheckBox(Q("Задний фон:"), view);
    cbxColor = new QComboBox(view);
    cbxColor->addItems({"RGB", Q("Оттенки серого"), Q("Монохромный")});
    cbxColor->setCurrentIndex(1);
    vg->addWidget(new QLabel(Q("Область печати:"), view), 0, 0);
    vg->addWidget(PrintAreaCB, 0, 1);
    vg->addWidget(new QLabel(Q("Вид:"), view), 1, 0);
    vg->addWidget(ViewCB, 1, 1);
    vg->addWidget(BackGroundCB, 2, 0);
    vg->addWidget(new QLabel(Q("Цвет:"), view), 3, 0);
    vg->addWidget(cbxColor, 3, 1);

    auto* image = new QGroupBox(Q(" Настройки изображения "), this);
    auto* ig = new QGridLayout(image);
    ImageFormatCB = new QComboBox(image);
    ImageFormatCB->addItems({"BMP", "JPEG", "PNG"});
    CompressionCB = new QComboBox(image);
    WidthCE = new QSpinBox(image);
    HeightCE = new QSpinBox(image);
    for (QSpinBox* s : {WidthCE, HeightCE}) s->setRange(1, 32768);
    ig->addWidget(new QLabel(Q("Формат файла:"), image), 0, 0);
    ig->addWidget(ImageFormatCB, 0, 1, 1, 2);
    ig->addWidget(new QLabel(Q("Компрессия:"), image), 1, 0);
    ig->addWidget(CompressionCB, 1, 1, 1, 2);
    ig->addWidget(new QLabel(Q("Ширина:"), image), 2, 0);
    ig->addWidget(WidthCE, 2, 1);
    ig->addWidget(new QLabel(Q("пикс"), image), 2, 2);
    ig->addWidget(new QLabel(Q("Высота:"), image), 3, 0);
    ig->addWidget(HeightCE, 3, 1);
    ig->addWidget(new QLabel(Q("пикс"), image), 3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    CancelButton = new QPushButton(Q("Отмена"), this);
    PrintButton = new QPushButton(Q("Сохранить"), this);
    buttons->addWidget(CancelButton);
    buttons->addWidget(PrintButton);
    lay->addWidget(view);
    lay->addWidget(image);
    lay->addLayout(buttons);

    connect(PrintAreaCB, &QComboBox::activated, this, [this] { PrintAreaCBPropertiesCloseUp(); });
    connect(cbxColor, &QComboBox::activated, this, [this] { PrintAreaCBPropertiesCloseUp(); });
    connect(ViewCB, &QComboBox::activated, this, [this] { ViewCBPropertiesCloseUp(); });
    connect(ImageFormatCB, &QComboBox::activated, this, [this] { ImageFormatCBPropertiesCloseUp(); });
    connect(WidthCE, &QSpinBox::editingFinished, this, [this] {
        if (WidthCE->value() != SSImageWidth) WidthEntered(WidthCE->value());
    });
    connect(HeightCE, &QSpinBox::editingFinished, this, [this] {
        if (HeightCE->value() != SSImageHeight) HeightEntered(HeightCE->value());
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    LocStrings().LocalizeForm(this);
}

TViewPortForm* TSnapshotForm::CurrentView() const {
    TCADApplication* app = App();
    if (!app || FViewId == 0) return nullptr;
    return dynamic_cast<TViewPortForm*>(app->GetView(FViewId));
}

std::array<std::int32_t, 3> TSnapshotForm::ViewSize() const {
    if (TViewPortForm* v = CurrentView()) return {FViewId, v->Camera().FViewport[2], v->Camera().FViewport[3]};
    return {0, 0, 0};
}

void TSnapshotForm::TakeViewSize() {
    if (TViewPortForm* v = CurrentView()) {
        SSImageWidth = v->Camera().FViewport[2];
        SSImageHeight = v->Camera().FViewport[3];
    }
    FSizeTakenFrom = ViewSize();
    ShowSize();
}

void TSnapshotForm::ShowSize() {
    FRefreshing = true;
    WidthCE->setValue(SSImageWidth);
    HeightCE->setValue(SSImageHeight);
    FRefreshing = false;
}

void TSnapshotForm::Refresh() {
    TCADApplication* app = App();
    if (!app || FRefreshing) return;
    TViewPortForm* cur = CurrentView();
    const bool valid = cur && cur->IsVisible();
    ViewCB->clear();
    PrintAreaCB->clear();
    bool chosen = false;
    for (IView* v : app->ViewsInUse()) {
        if (!v->IsVisible() || !dynamic_cast<TViewPortForm*>(v)) continue;
        ViewCB->addItem(QString::number(v->ViewId()), v->ViewId());
        if (!valid && !chosen) FViewId = v->ViewId();
        if (v->ViewId() == FViewId) {
            ViewCB->setCurrentIndex(ViewCB->count() - 1);
            chosen = true;
        }
    }
    if (!chosen) FViewId = 0;
    // The size the user entered stays while the view and its size stay (the window is activated
    // again after every dialog it opens, the file dialog of "Сохранить" too).
    if (ViewSize() != FSizeTakenFrom)
        TakeViewSize();
    else
        ShowSize();
    const bool fence = app->CommandManager().Fence.Active;
    if (ViewCB->count() > 0) {
        PrintAreaCB->addItem(QString::fromStdString(L(ByView)));
        PrintAreaCB->addItem(QString::fromStdString(L(FitAll)));
        if (fence) PrintAreaCB->addItem(QString::fromStdString(L(ByFence)));
    }
    if (!fence && FPrintArea == L(ByFence)) FPrintArea.clear();
    const int at = FPrintArea.empty() ? -1 : PrintAreaCB->findText(QString::fromStdString(FPrintArea));
    if (at >= 0) {
        PrintAreaCB->setCurrentIndex(at);
    } else if (PrintAreaCB->count() > 0) {
        PrintAreaCB->setCurrentIndex(0);
        FPrintArea = PrintAreaCB->itemText(0).toStdString();
    }
    FUseFence = FPrintArea == L(ByFence);
    ViewCB->setEnabled(!FUseFence);
    FFitView = FPrintArea == L(FitAll);
}

void TSnapshotForm::showEvent(QShowEvent* event) {
    Refresh();
    ImageFormatCB->setCurrentIndex(0);
    ImageFormatCBPropertiesCloseUp();
    TAppChildForm::showEvent(event);
}

bool TSnapshotForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Refresh();
    return TAppChildForm::event(e);
}

void TSnapshotForm::PrintAreaCBPropertiesCloseUp() {
    const std::string area = PrintAreaCB->currentText().toStdString();
    if (area == FPrintArea) return;
    FPrintArea = area;
    FFitView = area == L(FitAll);
    if (area != L(ByFence)) {
        FUseFence = false;
        ViewCB->setEnabled(true);
        return;
    }
    TCADApplication* app = App();
    if (!app) return;
    const TFence& f = app->CommandManager().Fence;
    FUseFence = true;
    FViewId = f.View;
    ViewCB->setEnabled(false);
    if (TViewPortForm* v = CurrentView()) {
        const double ppu = v->UnitsPerPixel() > 0 ? 1.0 / v->UnitsPerPixel() : 1.0;
        SSImageWidth = RoundPixels(f.Width * ppu);
        SSImageHeight = RoundPixels(f.Height * ppu);
        ShowSize();
    }
}

void TSnapshotForm::ViewCBPropertiesCloseUp() {
    if (ViewCB->currentIndex() < 0) return;
    FViewId = ViewCB->currentData().toInt();
    TakeViewSize();
}

double TSnapshotForm::Ratio() const {
    if (FUseFence) {
        const TCADApplication* app = App();
        const TFence& f = const_cast<TCADApplication*>(app)->CommandManager().Fence;
        return f.Height != 0 ? f.Width / f.Height : 1.0;
    }
    if (TViewPortForm* v = CurrentView()) {
        const auto& vp = v->Camera().FViewport;
        return vp[3] > 0 ? static_cast<double>(vp[2]) / vp[3] : 1.0;
    }
    return 1.0;
}

void TSnapshotForm::WidthEntered(std::int32_t width) {
    const double r = Ratio();
    SSImageWidth = width;
    SSImageHeight = r > 0 ? RoundPixels(width / r) : width;
    ShowSize();
}

void TSnapshotForm::HeightEntered(std::int32_t height) {
    SSImageHeight = height;
    SSImageWidth = RoundPixels(height * Ratio());
    ShowSize();
}

void TSnapshotForm::ImageFormatCBPropertiesCloseUp() {
    CompressionCB->clear();
    const bool jpeg = ImageFormatCB->currentText() == "JPEG";
    if (jpeg) {
        for (const char* c : {"Минимальная", "Малая", "Средняя", "Максимальная"})
            CompressionCB->addItem(QString::fromStdString(L(c)));
        CompressionCB->setCurrentIndex(0);
    }
    CompressionCB->setEnabled(jpeg);
}

std::int32_t TSnapshotForm::JpegQuality() const {
    return SnapshotJpegQuality(std::max(0, CompressionCB->currentIndex()));
}

bool TSnapshotForm::PrintButtonClick() {
    TCADApplication* app = App();
    if (!app) return false;
    static const char* const exts[] = {"bmp", "jpg", "png"};
    const int format = std::clamp(ImageFormatCB->currentIndex(), 0, 2);
    const std::string ext = exts[format];
    std::string proposed;
    if (TPLFile* f = app->ActiveFile())
        proposed = SnapshotFileName(std::filesystem::path(f->FileName()).filename().string(), ext);
    const std::optional<std::string> chosen = app->Ui().SaveFileDialog("", ext + "|*." + ext, proposed, ext);
    if (!chosen || chosen->empty()) {
        close();
        return true;
    }
    const std::string& name = *chosen;
    if (std::filesystem::exists(name)) {
        QFile probe(QString::fromStdString(name));
        if (!probe.open(QIODevice::ReadWrite)) {
            app->Ui().ShowMessage(TMessageKind::Warning, "", L("Файл ") + name + L(" невозможно перезаписать"));
            return false;
        }
    }
    TRange3D range;
    if (FFitView) app->GetSummRange(range);
    TViewPortForm* view = CurrentView();
    if (!view) {
        // The fence's view is gone.
        return false;
    }
    const bool drawBG = BackGroundCB->isChecked();
    const TVector4F bg = view->Camera().FoneColor;
    // A channel this near 0 counts as black.
    constexpr float black = 0.0001f;
    const bool dark = bg.x < black && bg.y < black && bg.z < black;
    const bool light = bg.x > 0.9999f && bg.y > 0.9999f && bg.z > 0.9999f;
    const bool whiteToBlack = (!drawBG && dark) || light;
    const auto mode = static_cast<TColorMode>(std::clamp(cbxColor->currentIndex(), 0, 2));
    const bool recolour = whiteToBlack || mode != cmRGB;
    if (recolour) app->ChangeElementsColor(mode, whiteToBlack);
    const TViewBitmap bitmap =
        view->MakeBitmapImage(SSImageWidth, FUseFence, drawBG, app->CommandManager().Fence, range, true, FFitView);
    if (bitmap.Empty()) {
        // The view could not render (its context is not made yet): nothing is saved, the window stays.
        if (recolour) app->ChangeElementsColor(cmRGB, false);
        app->Ui().ShowMessage(TMessageKind::Warning, "", L("Изображение вида не получено; файл не сохранён"));
        return false;
    }
    {
        QImage img = ToImage(bitmap);
        if (format == 2 && !drawBG) img = WithSnapshotAlpha(img);
        if (format != 2) img = img.convertToFormat(QImage::Format_RGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format == 0 ? "bmp" : format == 1 ? "jpg" : "png");
        if (format == 1) writer.setQuality(JpegQuality());
        // Written beside and renamed over, so a failed write keeps the old file.
        try {
            if (!writer.write(img)) throw Exception(writer.errorString().toStdString());
            WriteFileAtomically(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } catch (const std::exception& e) {
            app->Ui().ShowMessage(TMessageKind::Warning, "", WriteFailureText(name, e));
        }
    }
    if (recolour) app->ChangeElementsColor(cmRGB, false);
    close();
    return true;
}

}  // namespace cvp
