/*
 * Turns Qt's show and hide events into guarded steps: `ShowingChanged` drops repeats, then runs
 * `OnShow` or `OnHide`, and queues `OnAfterShow` for a later turn of the event loop. The tree
 * node, its data and the object are borrowed pointers, cleared on hiding and on a project release.
 * `Guarded` turns an exception from a step into an error message. The image variant adds a picture
 * that is placed again at each resize.
 */
#include "planner/views/CvP.Common.WorkFrame.h"

#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QTreeWidgetItem>

#include <exception>

namespace cvp {

namespace {

// Only the first "%s" is replaced, so a "%s" inside the message itself stays as it is.
std::string WithMessage(std::string text, const std::string& message) {
    auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, message);
    return text;
}

}  // namespace

// Negative when the inner size is the larger: 100 and 160 give -30.
int CentredLeft(int outer, int inner) { return (outer - inner) / 2; }

TCvPCommonWorkFrame::TCvPCommonWorkFrame(QWidget* parent) : TCommonCvPFrame(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(69, 71, 89));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    QFont f(KitFontFamily());
    f.setPixelSize(16);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    Listen<TCvPProjectRelease>(&TCvPCommonWorkFrame::ProjectRelease);
}

TCvPCommonWorkFrame::~TCvPCommonWorkFrame() = default;

void TCvPCommonWorkFrame::ProjectRelease(TMessageBus2&, const TCvPProjectRelease&) {
    Guarded("Произошла ошибка при скрытии рабочей области\r\n%s", [this] { OnProjectRelease(); });
}

void TCvPCommonWorkFrame::OnProjectRelease() {
    FTreeNode = nullptr;
    FPNodeData = nullptr;
    FCvPObject = nullptr;
}

// A null node drops the node and its data but leaves `FCvPObject` set.
void TCvPCommonWorkFrame::SetTreeNode(QTreeWidgetItem* node, PProjectNodeData data) {
    FTreeNode = node;
    if (!node) {
        FPNodeData = nullptr;
        return;
    }
    if (data) {
        FPNodeData = data;
        FCvPObject = data->Obj;
    }
}

// The two checks are independent: the object is forgotten even when another node is current, and a
// null `ownObject` never clears it.
void TCvPCommonWorkFrame::ForgetTreeNode(QTreeWidgetItem* node, TCvPObject* ownObject) {
    if (node == FTreeNode) {
        FTreeNode = nullptr;
        FPNodeData = nullptr;
    }
    if (ownObject && ownObject == FCvPObject) FCvPObject = nullptr;
}

bool TCvPCommonWorkFrame::Guarded(const char* text, const std::function<void()>& step) {
    std::string message;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        // Copied because the text belongs to the exception, which is gone by the time the message
        // is shown below.
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    ShowErrorMessage(WithMessage(text, message));
    return false;
}

void TCvPCommonWorkFrame::Init() {
    Guarded("Произошла ошибка при открытии рабочей области\r\n%s", [this] { OnActivate(); });
}

void TCvPCommonWorkFrame::OnHide() {
    FTreeNode = nullptr;
    FPNodeData = nullptr;
    FCvPObject = nullptr;
}

void TCvPCommonWorkFrame::DisableMainForm() {
    // Holds are not counted: after several calls, one `EnableMainForm` releases the form.
    if (!FMainFormHold) FMainFormHold = std::make_unique<TMainFormHold>();
}

void TCvPCommonWorkFrame::EnableMainForm() { FMainFormHold.reset(); }

void TCvPCommonWorkFrame::showEvent(QShowEvent* event) {
    TCommonCvPFrame::showEvent(event);
    // Spontaneous events come from the window system, such as minimising or restoring the window,
    // and do not count as a change of work area.
    if (!event->spontaneous()) ShowingChanged(true);
}

void TCvPCommonWorkFrame::hideEvent(QHideEvent* event) {
    TCommonCvPFrame::hideEvent(event);
    if (!event->spontaneous()) ShowingChanged(false);
}

void TCvPCommonWorkFrame::ShowingChanged(bool showing) {
    if (showing == FShowing) return;
    // Set before the steps run, so a nested event of the same kind is ignored and a failed step is
    // not repeated.
    FShowing = showing;
    if (showing) {
        // In place of the posted message 1025: the after-show step runs once the loop runs again.
        QPointer<TCvPCommonWorkFrame> self(this);
        // Queued before `OnShow` runs, so the after-show step follows even when `OnShow` fails.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->AfterShowMessage();
            },
            Qt::QueuedConnection);
        Guarded("Произошла ошибка при показе рабочей области\r\n%s", [this] { OnShow(); });
    } else {
        Guarded("Произошла ошибка при скрытии рабочей области\r\n%s", [this] { OnHide(); });
    }
}

void TCvPCommonWorkFrame::AfterShowMessage() {
    Guarded("Произошла ошибка после показа рабочей области\r\n%s", [this] { OnAfterShow(); });
}

// ---- with the picture at the top right ----

TCvPCommonWorkFrameImage::TCvPCommonWorkFrameImage(QWidget* parent) : TCvPCommonWorkFrame(parent) {
    imgRight = new QLabel(this);
    imgRight->setObjectName(QStringLiteral("imgRight"));
    imgRight->setPixmap(
        KitPicture(QStringLiteral("BG_Talvir")).scaled(347, 503, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgRight->adjustSize();
    imgRight->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgRight->lower();
}

// With a frame 1000 wide, a picture 347 wide and a free area from 100, the picture goes to (653,
// 72).
void TCvPCommonWorkFrameImage::PlacePicture() { imgRight->move(width() - imgRight->width(), FreeAreaTop() - 28); }

void TCvPCommonWorkFrameImage::resizeEvent(QResizeEvent* event) {
    TCvPCommonWorkFrame::resizeEvent(event);
    PlacePicture();
}

}  // namespace cvp
