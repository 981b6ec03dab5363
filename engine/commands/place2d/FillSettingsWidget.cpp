/*
 * Builds the fill controls by hand at fixed coordinates and keeps them in step with a bound form
 * that this widget does not own. User actions go down to the form, which changes the application's
 * attributes and calls back through OnChanged, and Refresh then rereads everything from the form.
 * The widget therefore stores no fill values itself. The colour popup is the one shared piece of
 * state: the form tracks whether it counts as open, while the widget shows and hides the actual
 * window.
 */
#include "engine/commands/place2d/FillSettingsWidget.h"

#include "engine/commands/place2d/FormFillSettings.h"
#include "engine/forms/PColorPicker.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

namespace {
QString T(const char* s) { return QString::fromStdString(LocStrings().L(s)); }

// Scales each channel from 0..1 to 0..255, rounding to nearest and clamping what falls outside:
// 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255. The fourth component is not used, so the result
// is opaque.
QColor ColorOf(const TVector4F& c) {
    const auto ch = [](float v) { return std::clamp(static_cast<int>(v * 255 + 0.5f), 0, 255); };
    return QColor(ch(c.x), ch(c.y), ch(c.z));
}

// The right edge is fixed and a long translation grows to the left: with left 53 and right 100 the
// label is at least 47 wide, and a text needing 60 starts at 40.
QLabel* RightLabel(const char* text, int left, int top, int right, QWidget* parent) {
    auto* l = new QLabel(T(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int w = std::max(l->sizeHint().width(), right - left);
    l->setGeometry(right - w, top - 3, w, 19);
    return l;
}
}  // namespace

TFillSettingsWidget::TFillSettingsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("FillSettingsForm");
    setFixedSize(TFillSettingsForm::ClientWidth, TFillSettingsForm::ClientHeight);
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    auto* bvl = new QFrame(this);
    bvl->setFrameShape(QFrame::HLine);
    bvl->setFrameShadow(QFrame::Sunken);
    bvl->setGeometry(0, 0, TFillSettingsForm::ClientWidth, 2);
    RightLabel("Заливка", 53, 9, 100, this)->setObjectName("FillTypeLbl");
    RightLabel("Цвет заливки", 25, 33, 100, this)->setObjectName("FillColorLbl");
    FType = new QComboBox(this);
    FType->setObjectName("FillTypeCB");
    FType->addItems({T("нет"), T("да"), T("с контуром")});
    // The list and the colour row are at least 80 wide, wider when the longest item needs it.
    const int fieldWidth = std::clamp(FType->sizeHint().width(), 80, TFillSettingsForm::ClientWidth - 105);
    // The upper bound of the width, 213 - 105 = 108, keeps the field inside the panel.
    FType->setGeometry(105, 6, fieldWidth, 21);
    // The activated signal comes only from the user, so setCurrentIndex in Refresh does not loop
    // back into the form. It also comes when the same item is chosen again.
    connect(FType, &QComboBox::activated, this, [this](int i) {
        if (FForm) FForm->FillTypeCloseUp(i);
    });
    FColor = new QToolButton(this);
    FColor->setObjectName("FillColorCCB");
    FColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FColor->setGeometry(105, 29, fieldWidth - 19, 21);
    // The box acts on press, enter and leave rather than on a click, hence the filter.
    FColor->installEventFilter(this);
    FButton = new QToolButton(this);
    FButton->setObjectName("FillColorPE");
    FButton->setArrowType(Qt::DownArrow);
    // Box and button together span the list's width: for 80 the box takes 61 and the button 19.
    FButton->setGeometry(105 + fieldWidth - 19, 29, 19, 21);
    connect(FButton, &QToolButton::clicked, this, [this] { OpenColorPopup(); });
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setFrameShape(QFrame::Box);
    auto* lay = new QVBoxLayout(FPopup);
    lay->setContentsMargins(1, 1, 1, 1);
    FPicker = new TPColorPicker(FPopup);
    FPicker->setFixedSize(TPColorPicker::ClientSize, TPColorPicker::ClientSize);
    lay->addWidget(FPicker);
    Refresh();
}

// The form may be gone already (the main window frees a view after its model) or be shown by a
// newer widget: it is left alone, and its callback checks that this widget is still alive.
TFillSettingsWidget::~TFillSettingsWidget() = default;

// The old form must still exist here, because its callback is cleared first; otherwise it would go
// on refreshing a widget that now shows another form.
void TFillSettingsWidget::Bind(TFillSettingsForm* form) {
    if (FForm) FForm->OnChanged = nullptr;
    FForm = form;
    if (FForm)
        FForm->OnChanged = [w = QPointer<TFillSettingsWidget>(this)] {
            if (w) w->Refresh();
        };
    Refresh();
}

void TFillSettingsWidget::Refresh() {
    const bool has = FForm != nullptr;
    FType->setEnabled(has);
    if (has) FType->setCurrentIndex(FForm->FillTypeIndex());
    const bool colors = has && FForm->ColorControlsEnabled();
    FColor->setEnabled(colors);
    FButton->setEnabled(colors);
    QPixmap swatch(14, 14);
    swatch.fill(has ? ColorOf(FForm->ShownColor()) : QColor(Qt::white));
    {
        QPainter p(&swatch);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 13, 13);
    }
    FColor->setIcon(QIcon(swatch));
    FColor->setText(has ? QString::fromStdString(FForm->ColorDescription()) : QString("0"));
    // A picked colour closes the popup by this path too: the form drops its open flag before it
    // announces the change.
    if (has && !FForm->PopupOpen() && FPopup->isVisible()) FPopup->hide();
}

void TFillSettingsWidget::OpenColorPopup() {
    // The popup is reached from the box, the button and outside callers, so the condition is
    // checked here for them all.
    if (!FForm || !FForm->ColorControlsEnabled()) return;
    FPicker->SetColorTable(TFillSettingsForm::ColorTable());
    FPicker->Init(FForm->PopupInitIndex(), [this] {
        if (FForm) FForm->PickFillColor(FPicker->ActInd());
        // Hides the popup even when the form rejects the index and sends no change.
        FPopup->hide();
    });
    FPopup->adjustSize();
    // The popup is a window of its own, so its place is given in screen coordinates.
    FPopup->move(FColor->mapToGlobal(QPoint(0, FColor->height())));
    FPopup->show();
    FForm->PopupShown();
}

bool TFillSettingsWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FColor && FForm) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (FForm->ColorBoxMouseDown()) OpenColorPopup();
                // The press is consumed whether or not the popup opened, so the tool button never
                // starts a click of its own. Enter and leave go on to it.
                return true;
            case QEvent::Enter: FForm->ColorBoxMouseEnter(); break;
            case QEvent::Leave: FForm->ColorBoxMouseLeave(); break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvp
