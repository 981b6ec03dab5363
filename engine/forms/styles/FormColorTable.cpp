#include "engine/forms/styles/FormColorTable.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/forms/PColorPicker.h"
#include "engine/forms/styles/StyleControls.h"
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/Stream.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"
#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <memory>

namespace cvp {

namespace {

// The file last loaded, for the life of the process.
std::string& LastTablePath() {
    static std::string path;
    return path;
}

int ChannelValue(float c) { return static_cast<int>(std::nearbyint(double(c) * 255.0)); }

}  // namespace

TFormCT::TFormCT(IAppUi& ui, QWidget* parent) : QDialog(parent), FUi(ui) {
    setObjectName("FormCT");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(Tr("Таблица цветов"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    AttachCTBtn = new QPushButton(Tr("Открыть из файла"), this);
    SaveAsBtn = new QPushButton(Tr("Сохранить как"), this);
    SaveCTBtn = new QPushButton(Tr("Сохранить"), this);
    SaveCTBtn->hide();
    top->addWidget(AttachCTBtn);
    top->addWidget(SaveAsBtn);
    top->addWidget(SaveCTBtn);
    top->addStretch();
    lay->addLayout(top);
    auto* mid = new QHBoxLayout;
    FPickerSite = new QWidget(this);
    FPickerSite->setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
    mid->addWidget(FPickerSite);
    ActiveColorGB = new QGroupBox(Tr(" Активный цвет "), this);
    auto* g = new QGridLayout(ActiveColorGB);
    Shape1 = new QFrame(ActiveColorGB);
    Shape1->setFixedSize(60, 40);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    g->addWidget(Shape1, 0, 0, 1, 2);
    const char* colours[] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
        Spins[c] = new QSpinBox(ActiveColorGB);
        Spins[c]->setRange(0, 999);
        Tracks[c] = new QSlider(Qt::Horizontal, ActiveColorGB);
        Tracks[c]->setRange(0, 255);
        Tracks[c]->setPageStep(10);
        Tracks[c]->setStyleSheet(
            QString("QSlider::handle:horizontal { background: %1; width: 10px; }").arg(colours[c]));
        g->addWidget(Spins[c], c + 1, 0);
        g->addWidget(Tracks[c], c + 1, 1);
        connect(Spins[c], &QSpinBox::valueChanged, this, [this, c](int v) { SpinChanged(c, v); });
        connect(Tracks[c], &QSlider::valueChanged, this, [this, c](int v) { TrackChanged(c, v); });
    }
    ApplyImg = new QPushButton("✓", ActiveColorGB);
    ApplyImg->setToolTip(Tr("Принять изменения"));
    ApplyImg->setFixedSize(24, 24);
    g->addWidget(ApplyImg, 4, 1, Qt::AlignRight);
    g->setRowStretch(5, 1);
    mid->addWidget(ActiveColorGB);
    lay->addLayout(mid);
    TableNameLbl = new QLabel(this);
    TableNameLbl->hide();
    lay->addWidget(TableNameLbl);
    connect(AttachCTBtn, &QPushButton::clicked, this, [this] { AttachCTBtnClick(); });
    connect(SaveAsBtn, &QPushButton::clicked, this, [this] { SaveAsBtnClick(); });
    connect(SaveCTBtn, &QPushButton::clicked, this, [this] { SaveCTBtnClick(); });
    connect(ApplyImg, &QPushButton::clicked, this, [this] { ApplyImgClick(); });
    LocStrings().LocalizeForm(this);
}

TFormCT::~TFormCT() {
    if (CPicker && CPicker->parent() == FPickerSite) CPicker->setParent(nullptr);
}

void TFormCT::InitForm(TPColorPicker& picker) {
    CPicker = &picker;
    picker.setParent(FPickerSite);
    picker.move(0, 0);
    picker.setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
    picker.Init(-1, [this] { ColorPicked(); });
    picker.show();
}

QColor TFormCT::ShapeColor() const { return Shape1->palette().color(QPalette::Window); }

void TFormCT::ShowShape() {
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, QColor(Spins[0]->value(), Spins[1]->value(), Spins[2]->value()));
    Shape1->setPalette(pal);
}

void TFormCT::ShowEntry() {
    const bool active = CPicker && CPicker->ActInd() >= 0;
    const TVector4F c = active ? CPicker->ColorTable()[CPicker->ActInd()] : TVector4F{};
    const int v[3] = {ChannelValue(c.x), ChannelValue(c.y), ChannelValue(c.z)};
    for (int k = 0; k < 3; ++k) Spins[k]->setValue(v[k]);
    ApplyImg->hide();
}

void TFormCT::ColorPicked() {
    if (!CPicker) return;
    const int i = CPicker->ActInd();
    acolor = CPicker->ColorTable()[i];
    ShowEntry();
    ActiveColorGB->setEnabled(true);
    SaveCTBtn->setEnabled(false);
    ApplyImg->hide();
    CPicker->Init(i, [this] { ColorPicked(); });
    CPicker->update();
}

void TFormCT::SpinChanged(int channel, int value) {
    // A value beyond a channel's range moves nothing.
    if (value > 255) return;
    {
        const QSignalBlocker b(Tracks[channel]);
        Tracks[channel]->setValue(value);
    }
    ShowShape();
    ApplyImg->show();
}

void TFormCT::TrackChanged(int channel, int value) { Spins[channel]->setValue(value); }

void TFormCT::ApplyImgClick() {
    if (!CPicker || CPicker->ActInd() < 0) return;
    const int i = CPicker->ActInd();
    TColorTable t = CPicker->ColorTable();
    t[i].x = float(std::min(255, Spins[0]->value()) / 255.0);
    t[i].y = float(std::min(255, Spins[1]->value()) / 255.0);
    t[i].z = float(std::min(255, Spins[2]->value()) / 255.0);
    CPicker->SetColorTable(t);
    CPicker->update();
    SaveCTBtn->setEnabled(true);
    ApplyImg->hide();
    acolor = t[i];
    if (OnChangeQueryColor) OnChangeQueryColor(i);
    setWindowTitle(Tr("Таблица цветов (изменена)"));
}

void TFormCT::Applied() {
    SaveCTBtn->setEnabled(false);
    ShowEntry();
    setWindowTitle(Tr("Таблица цветов"));
    if (OnChangeColorTable && CPicker) OnChangeColorTable(CPicker->ColorTable());
}

void TFormCT::SaveCTBtnClick() { Applied(); }

void TFormCT::AttachCTBtnClick() {
    if (!CPicker) return;
    const std::optional<std::string> name =
        FUi.OpenFileDialog(Tr("Открыть из файла").toStdString(), "*.tbl|*.tbl", "tbl");
    if (!name || name->empty()) return;
    TColorTable t = CPicker->ColorTable();
    try {
        // A file that is not there leaves the table as it is.
        LoadColorTable(*name, t, false);
    } catch (const std::exception&) {
        t = CPicker->ColorTable();
    }
    CPicker->SetColorTable(t);
    CPicker->Init(-1, [this] { ColorPicked(); });
    FormShow();
    CPicker->update();
    LastTablePath() = *name;
    TableNameLbl->setText(QString::fromStdString(*name));
    TableNameLbl->setToolTip(QString::fromStdString(*name));
    if (OnChangeColorTable) OnChangeColorTable(CPicker->ColorTable());
}

void TFormCT::SaveAsBtnClick() {
    if (!CPicker) return;
    const std::optional<std::string> name =
        FUi.SaveFileDialog(Tr("Сохранить как").toStdString(), "*.tbl|*.tbl", "", "tbl");
    if (!name || name->empty()) return;
    // Written beside the old file and then put in its place, so that a failed write keeps it.
    const std::filesystem::path target = *name;
    try {
        TOwnedTemporary temp = ReserveMarkedTemporary(target);
        {
            TFileStream f(temp.Path(), TFileStream::fmCreate);
            WriteColorTable(f, CPicker->ColorTable());
        }
        if (const int err = temp.RenameTo(target))
            throw std::filesystem::filesystem_error("rename", temp.Path(), target,
                                                    std::error_code(err, std::generic_category()));
    } catch (const std::exception& e) {
        FUi.ShowMessage(TMessageKind::Error, windowTitle().toStdString(), WriteFailureText(target, e));
        return;
    }
    Applied();
}

void TFormCT::FormShow() {
    const bool active = CPicker && CPicker->ActInd() >= 0;
    ActiveColorGB->setEnabled(active);
    ShowEntry();
    SaveCTBtn->setEnabled(false);
    ApplyImg->hide();
    setWindowTitle(Tr("Таблица цветов"));
    TableNameLbl->setText(QString::fromStdString(LastTablePath()));
    TableNameLbl->setToolTip(QString::fromStdString(LastTablePath()));
}

void TFormCT::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// --- the process's window ---------------------------------------------------------------------

namespace {

// Not a static object: the dialog goes with the application object (before the picker, which it
// gives back), or is left to the end of the process when that is never destroyed.
TFormCT*& TheDialog() {
    static TFormCT* dialog = nullptr;
    return dialog;
}

void DropDialog() {
    delete TheDialog();
    TheDialog() = nullptr;
}

// The drawing whose table the picker shows.
const TPLFile*& PickerDrawing() {
    static const TPLFile* file = nullptr;
    return file;
}

}  // namespace

TFormCT* ColorTableDialog() { return TheDialog(); }

void ShowColorTableDialog(TCADApplication& app) {
    TPLFile* file = app.ActiveFile();
    if (!file) return;
    TPColorPicker& picker = SharedColorPicker();
    if (!TheDialog()) {
        TheDialog() = new TFormCT(app.Ui());
        qAddPostRoutine(DropDialog);
    }
    TFormCT& d = *TheDialog();
    // A change applied to the picker but not saved stays while the drawing stays the same.
    if (PickerDrawing() != file) picker.SetColorTable(file->StylesManager().ColorTable);
    PickerDrawing() = file;
    d.InitForm(picker);
    d.OnChangeColorTable = [&app, file](const TColorTable& t) {
        if (app.ActiveFile() != file) return;
        file->ChangeColorTable(t);
        app.AppStyles.PickerColors = t;
    };
    d.exec();
}

}  // namespace cvp
