#include "engine/forms/ColorField.h"

#include "engine/forms/PColorPicker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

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
    constexpr float NearWhite = 1.0f - 1e-4f;  // every channel above it is near white
    if (NearWhiteAsBlack && c.x > NearWhite && c.y > NearWhite && c.z > NearWhite) return QColor(0, 0, 0);
    const auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0)); };
    return QColor(channel(c.x), channel(c.y), channel(c.z));
}

// The popup frame that lends the shared picker; it gives the picker back when it hides (a pick
// or a press outside) and then goes. Where the box opens the popup, a press outside that closes
// it is not passed on to the widget under the pointer: the field tells where it was.
class TColorField::TPickerPopup : public QFrame {
public:
    TPickerPopup(TColorField* owner, TPColorPicker& picker) : QFrame(owner, Qt::Popup), FOwner(owner), FPicker(picker) {
        setFrameShape(QFrame::Box);
        if (owner->BoxPressed) setAttribute(Qt::WA_NoMouseReplay);
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(1, 1, 1, 1);
        picker.setParent(this);
        picker.setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
        lay->addWidget(&picker);
    }

    // The field goes: the popup closes without telling it.
    void Detach() { FOwner = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (!rect().contains(e->position().toPoint())) FClosingPress = e->globalPosition().toPoint();
        QFrame::mousePressEvent(e);
    }
    void hideEvent(QHideEvent* e) override {
        QFrame::hideEvent(e);
        if (FPicker.parent() == this) {
            layout()->removeWidget(&FPicker);
            FPicker.setParent(nullptr);
        }
        deleteLater();
        if (FOwner) {
            TColorField* owner = FOwner;
            FOwner = nullptr;
            owner->PopupClosed(FClosingPress ? &*FClosingPress : nullptr);
        }
    }

private:
    TColorField* FOwner;
    TPColorPicker& FPicker;
    std::optional<QPoint> FClosingPress;
};

TColorField::TColorField(QWidget* parent) : QWidget(parent), FBox(new QLabel(this)), FButton(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    FBox->setFrameShape(QFrame::StyledPanel);
    FBox->setMinimumWidth(60);
    FBox->setFixedHeight(19);
    FBox->installEventFilter(this);
    FButton->setText(QStringLiteral("▾"));
    FButton->setFixedSize(19, 19);
    row->addWidget(FBox, 1);
    row->addWidget(FButton);
    connect(FButton, &QToolButton::clicked, this, [this] { OpenPicker(); });
    ShowIndex();
}

TColorField::~TColorField() {
    // The popup holds the shared picker: it gives it back before it goes with the field.
    if (FPopup) {
        FPopup->Detach();
        FPopup->hide();
    }
}

void TColorField::SetIndex(int index) {
    FIndex = std::clamp(index, 0, 255);
    ShowIndex();
}

QColor TColorField::Swatch() const { return FTable ? TableColor((*FTable)[FIndex]) : QColor(Qt::black); }

QWidget* TColorField::Popup() const { return FPopup; }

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

void TColorField::OpenPicker() {
    if (FPopup) return;
    TPColorPicker& picker = SharedColorPicker();
    if (FTable) picker.SetColorTable(*FTable);
    FPopup = new TPickerPopup(this, picker);
    picker.Init(FIndex, [this, &picker] {
        const int picked = picker.ActInd();
        if (FPopup) FPopup->hide();
        PickIndex(picked);
    });
    picker.show();
    // The frame's width counts once the style has polished it.
    FPopup->ensurePolished();
    FPopup->layout()->activate();
    FPopup->adjustSize();
    FPopup->move(mapToGlobal(QPoint(FPopupRight ? width() - FPopup->width() : 0, height())));
    FPopup->show();
    if (PopupShown) PopupShown(true);
}

void TColorField::PopupClosed(const QPoint* pressAt) {
    FPopup = nullptr;
    const bool onBox = pressAt && FBox->rect().contains(FBox->mapFromGlobal(*pressAt));
    if (BoxHovered) BoxHovered(onBox);
    if (PopupShown) PopupShown(false);
    // The press that closed the popup over the box reaches the box after it.
    if (onBox && BoxPressed && BoxPressed()) OpenPicker();
}

bool TColorField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FBox) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (BoxPressed) {
                    if (BoxPressed()) OpenPicker();
                    return true;
                }
                break;
            case QEvent::Enter:
                if (BoxHovered) BoxHovered(true);
                break;
            case QEvent::Leave:
                if (BoxHovered) BoxHovered(false);
                break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvp
