/*
 * Puts a bar with one comment button at the top of a work frame and keeps the project's comment
 * count in the button's caption. The count is read at each activation and can also come back
 * through the callback given to the comment view that a click opens. An event filter on the bar
 * has the picture placed again when the bar's geometry or visibility changes.
 */
#include "planner/reports/CvP.GUI.WorkFrameComment.h"

#include "planner/kit/KitToolBar.h"
#include "planner/reports/CvP.GUI.ProjectComment.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace cvp {

TCvPGUIWorkFrameComment::TCvPGUIWorkFrameComment(QWidget* parent) : TCvPGUIWorkFrameLink(parent) {
    setObjectName(QStringLiteral("TCvPGUIWorkFrameComment"));
    BarComments = new TKitToolBar(this);
    BarComments->setObjectName(QStringLiteral("BarComments"));
    BarComments->setIconSize(QSize(24, 24));
    BarComments->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarComments->setStyleSheet(QStringLiteral("QToolBar { background: rgb(51, 54, 69); border: none; }"));
    btnCommentary = new QToolButton(BarComments);
    btnCommentary->setObjectName(QStringLiteral("btnCommentary"));
    btnCommentary->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnCommentary->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCommentary->setIconSize(QSize(24, 24));
    btnCommentary->setStyleSheet(
        QStringLiteral("QToolButton { color: white; background: transparent; border: none;"
                       " padding: 4px 8px; }"
                       "QToolButton:hover { background: rgb(63, 154, 251); }"));
    BarComments->addWidget(btnCommentary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BarComments);
    // The stretch takes the spare height, so the bar stays at the top edge.
    layout->addStretch();
    // The picture at the top right hangs below the bar, wherever the layout puts it.
    BarComments->installEventFilter(this);
    connect(btnCommentary, &QToolButton::clicked, this, [this] { btnCommentaryClick(); });
    // Needs the button to exist already; gives it a caption before the first activation.
    SetCommentCount(0);
}

void TCvPGUIWorkFrameComment::OnActivate() {
    TCvPGUIWorkFrameLink::OnActivate();
    // Without a project object the count falls back to 0, so no number from an earlier project
    // remains.
    SetCommentCount(FCvPObject ? CommentCount(FCvPObject) : 0);
}

// QRect::bottom() is the last row inside the bar, hence the + 1: a bar at y 0 with height 40 has
// bottom 39 and yields 40. A hidden bar takes no room and yields 0.
int TCvPGUIWorkFrameComment::FreeAreaTop() const {
    return BarComments->isHidden() ? 0 : BarComments->geometry().bottom() + 1;
}

bool TCvPGUIWorkFrameComment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BarComments && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                   event->type() == QEvent::Show || event->type() == QEvent::Hide))
        PlacePicture();
    // The bar's events are only observed here; the base class decides whether they are consumed.
    return TCvPGUIWorkFrameLink::eventFilter(watched, event);
}

void TCvPGUIWorkFrameComment::SetCommentCount(int count) {
    const QString text = QStringLiteral("Комментарии: %1").arg(count);
    btnCommentary->setText(text);
    btnCommentary->setToolTip(text);
}

void TCvPGUIWorkFrameComment::btnCommentaryClick() {
    // With no project object a click does nothing.
    if (!FCvPObject) return;
    ShowProjectComments(FCvPObject, [this](int count) { SetCommentCount(count); });
}

}  // namespace cvp
