#include "engine/forms/styles/StyleControls.h"

#include "engine/forms/PColorPicker.h"
#include "engine/foundation/ColorTableFile.h"

#include "infrastructure/uloc.h"

#include <QDoubleSpinBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace cvp {

namespace {

// Not a static object: a widget must not outlive the application object, so it goes with it
// (or is left to the end of the process when the application object is never destroyed).
TPColorPicker*& ThePicker() {
    static TPColorPicker* picker = nullptr;
    return picker;
}

void DropPicker() {
    delete ThePicker();
    ThePicker() = nullptr;
}

}  // namespace

TPColorPicker& SharedColorPicker() {
    if (!ThePicker()) {
        ThePicker() = new TPColorPicker();
        qAddPostRoutine(DropPicker);
    }
    return *ThePicker();
}

QColor TableColor(const TVector4F& c, bool NearWhiteAsBlack) {
    const float limit = 1.0f - 1e-4f;
    if (NearWhiteAsBlack && c.x > limit && c.y > limit && c.z > limit) return QColor(0, 0, 0);
    const auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0)); };
    return QColor(channel(c.x), channel(c.y), channel(c.z));
}

QPixmap LineStylePicture(std::uint16_t Pattern, int Width, int Height) {
    TLineStyle ls;
    ls.Pattern = Pattern;
    const TLineStyleImage im = LineStyleImages({ls}, Width, Height).front();
    const QImage img(im.Pixels.data(), im.Width, im.Height, 4 * im.Width, QImage::Format_RGBA8888);
    QPixmap pm = QPixmap::fromImage(img.copy());
    const std::uint32_t key = im.TransparentColor;
    pm.setMask(pm.createMaskFromColor(QColor((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF)));
    return pm;
}

void FillLineStyleList(QComboBox& list, const TLineStylesCollection& styles) {
    const QSignalBlocker block(&list);
    list.clear();
    list.setIconSize(QSize(32, 16));
    for (const TLineStyle& ls : styles)
        list.addItem(QIcon(LineStylePicture(ls.Pattern)), QString::fromStdString(ls.Description), int(ls.Pattern));
    list.setMaxVisibleItems(16);
}

void SelectLineStyle(QComboBox& list, std::uint16_t Pattern) {
    const QSignalBlocker block(&list);
    list.setCurrentIndex(list.findData(int(Pattern)));
}

void FillLineWidthList(QComboBox& list) {
    const QSignalBlocker block(&list);
    list.clear();
    list.setIconSize(QSize(32, 16));
    for (int i = 0; i < 16; ++i) {
        // One picture per two widths, a bar as thick as the width it stands for.
        QPixmap pm(32, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const int h = 1 + i / 2;
        p.fillRect(0, 8 - h / 2, 32, h, Qt::black);
        p.end();
        list.addItem(QIcon(pm), QString::number(i), i);
    }
    list.setMaxVisibleItems(16);
}

QDoubleSpinBox* RealSpin(QWidget* parent, double minimum, double maximum, double step) {
    auto* e = new QDoubleSpinBox(parent);
    e->setDecimals(2);
    e->setRange(minimum, maximum);
    e->setSingleStep(step);
    e->setKeyboardTracking(false);
    return e;
}

QComboBox* FixedList(QWidget* parent, std::initializer_list<const char*> entries) {
    auto* c = new QComboBox(parent);
    for (const char* e : entries) c->addItem(QString::fromStdString(LocStrings().L(e)));
    return c;
}

QLabel* TextLabel(QWidget* parent, const char* text) {
    return new QLabel(QString::fromStdString(LocStrings().L(text)), parent);
}

// --- the colour field -------------------------------------------------------------------

TColorField::TColorField(QWidget* parent) : QWidget(parent), FBox(new QLabel(this)), FButton(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    FBox->setFrameShape(QFrame::StyledPanel);
    FBox->setMinimumWidth(60);
    FBox->setFixedHeight(19);
    FButton->setText(QStringLiteral("▾"));
    FButton->setFixedSize(19, 19);
    row->addWidget(FBox, 1);
    row->addWidget(FButton);
    connect(FButton, &QToolButton::clicked, this, [this] { OpenPicker(); });
    ShowIndex();
}

void TColorField::SetIndex(int index) {
    FIndex = std::clamp(index, 0, 255);
    ShowIndex();
}

QColor TColorField::Swatch() const { return FTable ? TableColor((*FTable)[FIndex]) : QColor(Qt::black); }

void TColorField::ShowIndex() {
    // The swatch, then the index.
    const QColor c = Swatch();
    QPixmap pm(80, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(1, 1, 20, 13, c);
    // A disabled label greys the picture itself.
    p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    p.drawRect(1, 1, 19, 12);
    p.drawText(QRect(26, 0, 54, 15), Qt::AlignVCenter | Qt::AlignLeft, QString::number(FIndex));
    p.end();
    FBox->setPixmap(pm);
    FBox->setToolTip(QString::number(FIndex));
}

void TColorField::PickIndex(int index) {
    SetIndex(index);
    if (Picked) Picked(FIndex);
}

namespace {

// The popup frame that lends the shared picker; it gives the picker back when it hides (a pick
// or a click outside) and then goes.
class TPickerPopup : public QFrame {
public:
    TPickerPopup(QWidget* owner, TPColorPicker& picker) : QFrame(owner, Qt::Popup), FPicker(picker) {
        setFrameShape(QFrame::Box);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(1, 1, 1, 1);
        picker.setParent(this);
        picker.setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
        lay->addWidget(&picker);
    }

protected:
    void hideEvent(QHideEvent* e) override {
        QFrame::hideEvent(e);
        if (FPicker.parent() == this) {
            layout()->removeWidget(&FPicker);
            FPicker.setParent(nullptr);
        }
        deleteLater();
    }

private:
    TPColorPicker& FPicker;
};

}  // namespace

void TColorField::OpenPicker() {
    TPColorPicker& picker = SharedColorPicker();
    if (FTable) picker.SetColorTable(*FTable);
    auto* popup = new TPickerPopup(this, picker);
    picker.Init(FIndex, [this, popup, &picker] {
        const int picked = picker.ActInd();
        popup->hide();
        PickIndex(picked);
    });
    picker.show();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

}  // namespace cvp
