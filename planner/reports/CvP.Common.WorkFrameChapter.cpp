#include "planner/reports/CvP.Common.WorkFrameChapter.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"
#include "planner/kit/KitToolBar.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/gui/CvP.Dialogs.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace cvp {

QIcon WorkFrameToolIcon(int index) {
    static const QStyle::StandardPixmap kIcons[] = {
        QStyle::SP_DialogCancelButton,      // 0 not ready
        QStyle::SP_DialogApplyButton,       // 1 ready
        QStyle::SP_MessageBoxWarning,       // 2 conflicts
        QStyle::SP_FileDialogDetailedView,  // 3 use in technological maps
        QStyle::SP_ComputerIcon,            // 4 visualisation
        QStyle::SP_BrowserReload,           // 5 auto-fill
        QStyle::SP_FileDialogListView,      // 6 display
        QStyle::SP_DialogSaveButton,        // 7 report
    };
    if (index < 0 || index >= static_cast<int>(std::size(kIcons))) return {};
    return QApplication::style()->standardIcon(kIcons[index]);
}

namespace {

std::string Replaced(std::string text, const std::string& value) {
    auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

TCvPCommonWorkFrameChapter::TCvPCommonWorkFrameChapter(QWidget* parent) : TCvPCommonWorkFrame(parent) {
    Tools = new TKitToolBar(this);
    Tools->setObjectName(QStringLiteral("Tools"));
    Tools->setIconSize(QSize(24, 24));
    Tools->setMovable(false);
    QFont f = font();
    f.setPixelSize(13);
    Tools->setFont(f);
    Tools->setStyleSheet(
        QStringLiteral("QToolBar { background: rgb(51, 54, 69); border: none; }"
                       "QToolButton { color: white; background: transparent; padding: 2px 6px; }"
                       "QToolButton:hover { background: rgb(63, 154, 251); }"
                       "QToolButton:disabled { color: rgb(120, 122, 135); }"));
    btnReadySelector = AddToolButton("btnReadySelector", QStringLiteral("Не готов"), 0);
    FReadyMenu = new QMenu(btnReadySelector);
    btnReady = FReadyMenu->addAction(WorkFrameToolIcon(1), QStringLiteral("Готов"));
    btnReady->setObjectName(QStringLiteral("btnReady"));
    btnReady->setToolTip(QStringLiteral("Готов"));
    btnReady->setData(0);
    btnNotReady = FReadyMenu->addAction(QStringLiteral("Не готов"));
    btnNotReady->setObjectName(QStringLiteral("btnNotReady"));
    btnNotReady->setToolTip(QStringLiteral("Не готов"));
    btnNotReady->setData(1);
    btnReadySelector->setMenu(FReadyMenu);
    btnReadySelector->setPopupMode(QToolButton::InstantPopup);
    connect(FReadyMenu, &QMenu::aboutToShow, this, [this] { btnReadySelectorPopup(); });
    connect(btnReady, &QAction::triggered, this, [this] { ClickGuarded(&TCvPCommonWorkFrameChapter::btnReadyClick); });
    connect(btnNotReady, &QAction::triggered, this,
            [this] { ClickGuarded(&TCvPCommonWorkFrameChapter::btnNotReadyClick); });
    btnConflict = AddToolButton("btnConflict", QStringLiteral("Конфликты: 0"), 2);
    btnApplyInTechPassport =
        AddToolButton("btnApplyInTechPassport", QStringLiteral("Применение в вариантах Тех.паспорта"), 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tools);
}

QToolButton* TCvPCommonWorkFrameChapter::AddToolButton(const char* name, const QString& caption, int image,
                                                       QAction* before) {
    auto* b = new QToolButton(Tools);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(caption);
    b->setIcon(WorkFrameToolIcon(image));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Tools->insertWidget(before, b);
    return b;
}

void TCvPCommonWorkFrameChapter::AssertStatusObject() const {
    if (!FCvPObject) throw EAssertionFailed("Объект не может быть пустым");
    if (!FCvPObject->Obj() || !FCvPObject->Obj()->GetAtt(ModelAttGuid("attChapterReady")))
        throw EAssertionFailed("У объекта отсутствует атрибут \"Раздел готов\"");
}

TChapterReady TCvPCommonWorkFrameChapter::GetChapterStatus() const {
    AssertStatusObject();
    TQsObject* linked = FCvPObject->Obj()->GetQsObjectLink(ModelAttGuid("attChapterReady"));
    if (!linked) return fcrEmpty;
    if (linked == ModelObject("oVEHandbookYes")) return fcrYes;
    if (linked == ModelObject("oVEHandbookNo")) return fcrNo;
    return fcrEmpty;
}

void TCvPCommonWorkFrameChapter::SetChapterStatus(TChapterReady status) {
    AssertStatusObject();
    TQsObject* target = status == fcrYes  ? ModelObject("oVEHandbookYes")
                        : status == fcrNo ? ModelObject("oVEHandbookNo")
                                          : nullptr;
    FCvPObject->Obj()->SetQsObjectLink(ModelAttGuid("attChapterReady"), target);
    MessageBus().Send(TCvPChapterReady::Create(FCvPObject));
}

void TCvPCommonWorkFrameChapter::ShowStatusButton(bool ready) {
    QAction* shown = ready ? btnReady : btnNotReady;
    btnReadySelector->setText(shown->text());
    btnReadySelector->setToolTip(shown->text());
    btnReadySelector->setIcon(WorkFrameToolIcon(shown->data().toInt()));
}

void TCvPCommonWorkFrameChapter::OnActivate() {
    TCvPCommonWorkFrame::OnActivate();
    ShowStatusButton(GetChapterStatus() == fcrYes);
}

void TCvPCommonWorkFrameChapter::ChangeStatus(TChapterReady status, bool ready, const char* text) {
    try {
        SetChapterStatus(status);
        ShowStatusButton(ready);
        StyledMessageOk("Смена статуса", Replaced(text, FCvPObject->Name()), true, sditOK, sdatTalvir);
    } catch (const std::exception& e) {
        ShowErrorMessage(Replaced("При смене статуса произошла ошибка\r\n%s", e.what()));
    }
}

void TCvPCommonWorkFrameChapter::btnReadyClick() {
    if (!FCvPObject) throw EAssertionFailed("Объект не может быть пустым");
    bool can = false;
    try {
        can = CanBeReady();
    } catch (const std::exception& e) {
        ShowErrorMessage(Replaced("При смене статуса произошла ошибка\r\n%s", e.what()));
        return;
    }
    if (can) ChangeStatus(fcrYes, true, "%s\r\nУспешно переведен в статус \"Готов\"");
}

void TCvPCommonWorkFrameChapter::btnNotReadyClick() {
    if (!FCvPObject) throw EAssertionFailed("Объект не может быть пустым");
    ChangeStatus(fcrNo, false, "%s\r\nУспешно переведен в статус \"Не готов\"");
}

void TCvPCommonWorkFrameChapter::btnReadySelectorPopup() {
    for (QAction* item : {btnReady, btnNotReady}) item->setVisible(item->text() != btnReadySelector->text());
}

void TCvPCommonWorkFrameChapter::ClickGuarded(void (TCvPCommonWorkFrameChapter::*click)()) {
    // What the application does with a failure that leaves a handler: it is shown, nothing more.
    try {
        (this->*click)();
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
    }
}

}  // namespace cvp
