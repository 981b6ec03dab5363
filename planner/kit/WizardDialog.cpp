/*
 * Runs a wizard: builds the step list and the button bar, makes pages when first needed and moves
 * between them. Prepare collects the pages from AddPages, gives the step list one entry for each
 * and queues the first page for the event loop. The buttons go through ButtonClicked to GoToPage,
 * which saves the old page before it loads the new one, or to done, which lets the current page
 * refuse to close. FFrames holds the descriptors by pointer, so their addresses stay valid as keys
 * in the step list.
 */
#include "planner/kit/WizardDialog.h"

#include "planner/kit/KitStyle.h"
#include "planner/kit/WizardBox.h"
#include "planner/kit/frCommonWizard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace cvp {

namespace {

// Dynamic property that holds a button's modal result; a button without it reads as 0, which is
// mrNone.
const char* const kModalResult = "wizardModalResult";

// Forwards one of the dialog's buttons.
class TWizardBtn : public IWizardButton {
public:
    explicit TWizardBtn(QPushButton* button) : FButton(button) {}
    std::string GetCaption() const override { return FButton ? FButton->text().toStdString() : std::string(); }
    void SetCaption(const std::string& caption) override {
        if (FButton) FButton->setText(QString::fromStdString(caption));
    }
    bool GetEnabled() const override { return FButton && FButton->isEnabled(); }
    void SetEnabled(bool enabled) override {
        if (FButton) FButton->setEnabled(enabled);
    }
    // Asks isHidden, not isVisible, since the latter is false for every button while the dialog
    // itself is not shown.
    bool GetVisible() const override { return FButton && !FButton->isHidden(); }
    void SetVisible(bool visible) override {
        if (FButton) FButton->setVisible(visible);
    }
    int GetModalResult() const override { return FButton ? FButton->property(kModalResult).toInt() : mrNone; }
    void SetModalResult(int modalResult) override {
        if (FButton) FButton->setProperty(kModalResult, modalResult);
    }

private:
    // Becomes null when the button is destroyed, so a wrapper that outlives the dialog returns
    // defaults and ignores changes.
    QPointer<QPushButton> FButton;
};

}  // namespace

TCommonWizardDialog::TCommonWizardDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, KitColors::WindowBackground);
    setPalette(pal);
    setFont(KitFont(10));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlBkgnd = new QWidget(this);
    auto* bk = new QHBoxLayout(pnlBkgnd);
    bk->setContentsMargins(0, 0, 0, 0);
    bk->setSpacing(0);
    pnlLeft = new QWidget(pnlBkgnd);
    pnlLeft->setFixedWidth(220);
    pnlFrames = new QWidget(pnlBkgnd);
    auto* frames = new QVBoxLayout(pnlFrames);
    frames->setContentsMargins(16, 0, 0, 0);
    bk->addWidget(pnlLeft);
    bk->addWidget(pnlFrames, 1);
    // The logos are in no layout: PlaceLogos positions them, and being created after the panels
    // they lie on top.
    imgLogo1 = new QLabel(pnlBkgnd);
    imgLogo2 = new QLabel(pnlBkgnd);
    layout->addWidget(pnlBkgnd, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setFixedHeight(41);
    pnlButtons->setAutoFillBackground(true);
    QPalette panel = pnlButtons->palette();
    panel.setColor(QPalette::Window, KitColors::ButtonPanel);
    pnlButtons->setPalette(panel);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 6, 32, 6);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("Назад"), pnlButtons);
    btnNext = new QPushButton(QStringLiteral("Далее"), pnlButtons);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), pnlButtons);
    btnNext->setDefault(true);
    btnNext->setProperty("highlighted", true);
    // Only Cancel starts with a result, so Back and Next leave the dialog open until one is set on
    // them.
    btnCancel->setProperty(kModalResult, static_cast<int>(mrCancel));
    for (QPushButton* b : {btnBack, btnNext, btnCancel}) {
        b->setFixedSize(88, 29);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonClicked(b); });
    }
    layout->addWidget(pnlButtons);
    resize(800, 560);
}

TCommonWizardDialog::~TCommonWizardDialog() = default;

// Separate from the constructor because AddPages is pure virtual and needs the finished derived
// object. FPrepared lets Execute and showEvent both call this while the pages are built once.
void TCommonWizardDialog::Prepare() {
    if (FPrepared) return;
    FPrepared = true;
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, imgLogo1->sizeHint().height());
    FBox = new TWizardBox(pnlLeft);
    FBox->BackgroundColor = KitColors::WindowBackground;
    FBox->ActiveFontColor = Qt::white;
    FBox->InactiveFontColor = Qt::white;
    // Refuses each click, so the list only shows progress.
    FBox->OnChanging = [](TWizardBox&, int, int, bool& allow) { allow = false; };
    left->addWidget(FBox);
    AddPages();
    // The descriptor's address is the key because the list inserts group headers and its indexes
    // drift from the dialog's: with "Start" and "Net\A", the second page is 1 here but 2 in the
    // list.
    for (const auto& info : FFrames) FBox->AddPage(QString::fromStdString(info->Caption), info.get());
    // A step list too narrow for its captions widens, and the dialog with it.
    const int least = pnlLeft->minimumWidth();
    // If 232 is needed instead of 220, the panel grows by 12 and the dialog from 800 to 812, so
    // the page area keeps its width.
    if (const int grow = FBox->WidthForCaptions(least) - least; grow > 0) {
        pnlLeft->setFixedWidth(least + grow);
        resize(width() + grow, height());
    }
    QTimer::singleShot(0, this, [this] {
        // Leaves the page alone if GoToPage has already been called before the timer fires.
        if (FPageIndex < 0) GoToPage(0);
    });
}

bool TCommonWizardDialog::Execute() {
    Prepare();
    return exec() == mrOk;
}

// Only records the page. Prepare reads FFrames once, so a page added after it gets no row in the
// step list.
void TCommonWizardDialog::AddFrame(TFrameFactory frameClass, const std::string& caption) {
    auto info = std::make_unique<TFrameInfo>();
    info->FrameClass = std::move(frameClass);
    info->Caption = caption;
    info->FOwner = this;
    FFrames.push_back(std::move(info));
}

void TCommonWizardDialog::GoToPage(int n) {
    if (n < 0 || n >= PageCount()) return;
    pnlFrames->setUpdatesEnabled(false);
    // Turns painting back on however the function is left, including by an exception from a page;
    // otherwise the page area would stay frozen.
    struct TUnlock {
        QWidget* w;
        ~TUnlock() { w->setUpdatesEnabled(true); }
    } unlock{pnlFrames};
    if (FPageIndex >= 0) {
        TCommonWizardFrame* current = FFrames[static_cast<std::size_t>(FPageIndex)]->Frame;
        if (current) {
            current->Save();
            current->hide();
        }
    }
    // Set before the calls below, which depend on the new index.
    FPageIndex = n;
    TFrameInfo& info = *FFrames[static_cast<std::size_t>(n)];
    if (FBox) FBox->SetPageIndex(FBox->IndexOfData(&info));
    UpdateNavigationButtons();
    // On a first visit this runs before the frame is made, so CurrentFrame is still null inside
    // PageChanged.
    PageChanged();
    if (!info.Frame) {
        info.Frame = info.FrameClass(pnlFrames);
        info.Frame->setObjectName(QString());
        pnlFrames->layout()->addWidget(info.Frame);
        // Init comes before the first Load, so that Load can already use Wizard.
        info.Frame->Init(this);
    }
    info.Frame->Load();
    info.Frame->show();
    for (QWidget* child : info.Frame->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled()) {
            child->setFocus();
            break;
        }
    }
}

void TCommonWizardDialog::UpdateNavigationButtons() {
    btnBack->setEnabled(FPageIndex > 0);
    btnNext->setEnabled(FPageIndex < PageCount() - 1);
}

// Each call makes a new wrapper, but the state lives in the button itself. There is no start
// button, so wbStart gives null.
std::shared_ptr<IWizardButton> TCommonWizardDialog::GetButton(TWizardButton button) {
    switch (button) {
        case TWizardButton::wbCancel: return std::make_shared<TWizardBtn>(btnCancel);
        case TWizardButton::wbBack: return std::make_shared<TWizardBtn>(btnBack);
        case TWizardButton::wbNext: return std::make_shared<TWizardBtn>(btnNext);
        case TWizardButton::wbStart: break;
    }
    return nullptr;
}

IWizardFrame* TCommonWizardDialog::CurrentFrame() {
    if (FPageIndex < 0 || FPageIndex >= PageCount()) return nullptr;
    return FFrames[static_cast<std::size_t>(FPageIndex)]->Frame;
}

// A result set earlier is kept; with none, the dialog closes as cancelled. The page can still
// refuse in done.
void TCommonWizardDialog::CloseWiazard() { done(result() == mrNone ? static_cast<int>(mrCancel) : result()); }

// QDialog's accept and reject, and with them the Escape key, also end here, so the page is asked
// in those cases too. On refusal the dialog stays open.
void TCommonWizardDialog::done(int r) {
    if (IWizardFrame* frame = CurrentFrame(); frame && !frame->CanCloseWizard()) return;
    QDialog::done(r);
}

void TCommonWizardDialog::ButtonClicked(QPushButton* button) {
    if (button == btnNext) {
        if (IWizardFrame* frame = CurrentFrame(); frame && !frame->CanNext()) return;
        GoToPage(FPageIndex + 1);
    } else if (button == btnBack) {
        GoToPage(FPageIndex - 1);
    } else if (button == btnCancel) {
        // Set before done, so that the page's CanCloseWizard can see it through GetCanceled.
        FCanceled = true;
    }
    // On the last page GoToPage ignores the index past the end, so a Next button given mrOk just
    // closes the dialog with 1.
    const int modalResult = button->property(kModalResult).toInt();
    if (modalResult != mrNone) done(modalResult);
}

void TCommonWizardDialog::PlaceLogos() {
    const int h = pnlBkgnd->height();
    imgLogo1->adjustSize();
    imgLogo2->adjustSize();
    // Both logos end 10 pixels above the panel's bottom: in a panel 519 high, a logo of 50 starts
    // at 459.
    imgLogo2->move(10, h - imgLogo2->height() - 10);
    imgLogo1->setGeometry(0, h - imgLogo1->height() - 10, pnlLeft->width(), imgLogo1->height());
}

void TCommonWizardDialog::showEvent(QShowEvent* event) {
    Prepare();
    QDialog::showEvent(event);
    PlaceLogos();
}

void TCommonWizardDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceLogos();
}

}  // namespace cvp
