/*
 * Collects the objects that the elements of a room link to, offers them as a two-group check tree
 * and stores the ticked ones in the fill options. Execute keeps a single dialog in gDialog and
 * calls Open, which starts Add on a pool thread and meanwhile serves the dispatcher, so that
 * AddNode can insert rows on the UI thread. Closing by either button goes through done to Finish,
 * which stops the walk, releases gDialog and reports a cancel unless a choice was taken. The order
 * of FGroupRows is shared knowledge: Open fills it and SaveChoice reads it by index.
 */
#include "planner/reports/CvP.GUI.FlowFillUnmount.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TavFlowAPI.h"
#include "platform/Dispatcher.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <future>
#include <set>

namespace cvp {

namespace {

// Becomes null by itself when the dialog is deleted. Finish clears it earlier, so a closed dialog
// still waiting for deletion is not reused by Execute.
QPointer<TFlowFillUnmountDialog> gDialog;

constexpr int kGuidColumn = 1;
constexpr int kObjectRole = Qt::UserRole + 10;

// Qt draws a check box only once a check state is set, so the flag alone would not show one.
void MakeCheckRow(QTreeWidgetItem& row) {
    row.setFlags(row.flags() | Qt::ItemIsUserCheckable);
    row.setCheckState(0, Qt::Unchecked);
}

}  // namespace

TFlowFillUnmountDialog* TFlowFillUnmountDialog::Instance() { return gDialog; }

TFlowFillUnmountDialog::TFlowFillUnmountDialog(QWidget* owner) : TCommonCvPBaseForm(owner) {
    setObjectName(QStringLiteral("TFlowFillUnmountDialog"));
    setWindowTitle(QStringLiteral("Определите недемонтируемые элементы"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    ApplyKitStyle(*this);
    resize(600, 450);
    setMinimumSize(600, 450);

    FView = new QTreeWidget(this);
    FView->setObjectName(QStringLiteral("View"));
    FView->setColumnCount(2);
    FView->setColumnHidden(kGuidColumn, true);
    FView->setHeaderHidden(true);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->header()->setStretchLastSection(true);
    FView->setStyleSheet(QStringLiteral("QTreeView::item { height: 24px; }"));
    QFont f(KitFontFamily());
    f.setPixelSize(13);
    FView->setFont(f);
    // Hidden until the walk is done; the progress panel has the same geometry and is seen in its
    // place.
    FView->hide();
    connect(FView, &QTreeWidget::itemDoubleClicked, this, [this] { ViewClick(); });

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    imgProgress = new QLabel(pnlProgress);
    imgProgress->setObjectName(QStringLiteral("imgProgress"));
    imgProgress->setPixmap(QApplication::style()->standardIcon(QStyle::SP_BrowserReload).pixmap(64, 64));
    imgProgress->resize(64, 64);

    btnOk = new QPushButton(QStringLiteral("Продолжить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->resize(150, 30);
    btnOk->setDefault(true);
    DrawBlueButtonRounded(*btnOk);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->resize(150, 30);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TFlowFillUnmountDialog::~TFlowFillUnmountDialog() {
    Finish();  // the program's end: its owner goes while the room is walked
}

void TFlowFillUnmountDialog::resizeEvent(QResizeEvent* event) {
    TCommonCvPBaseForm::resizeEvent(event);
    // The bottom 50 pixels belong to the buttons. At 600 by 450 the page is 400 high, and the
    // buttons stand at y 410 with Cancel at x 440 and OK at x 280.
    const int page = height() - 50;
    FView->setGeometry(0, 0, width(), page);
    pnlProgress->setGeometry(0, 0, width(), page);
    imgProgress->move((width() - imgProgress->width()) / 2, (page - imgProgress->height()) / 2);
    btnCancel->move(width() - btnCancel->width() - 10, page + 10);
    btnOk->move(btnCancel->x() - btnOk->width() - 10, page + 10);
}

void TFlowFillUnmountDialog::Execute(TCvPTKFlow* ATKFlow, TCvPTKFlowFillProperties* AProperties,
                                     TFlowFillUnmountEvents AEvents) {
    if (!gDialog) gDialog = new TFlowFillUnmountDialog(ApplicationMainForm());
    TFlowFillUnmountDialog* d = gDialog;
    // FTaskCompleted starts as true, so a dialog just created passes this test.
    if (!d->FTaskCompleted && d->FTKFlow != ATKFlow) {
        // The walk of another TK variant is running and is left alone: this caller gets its
        // cancel at once, so its options are never mixed with another room's choice.
        if (AEvents.OnCancel) AEvents.OnCancel(d);
        return;
    }
    d->FEvents = std::move(AEvents);
    // Kept as a bare pointer until the choice is saved, so the options must live as long as the
    // dialog can still be confirmed.
    d->FProperties = AProperties;
    // A new dialog has a null FTKFlow and goes on to Open. So does a finished one asked for
    // another TK variant, whose tree is then rebuilt in the same window.
    if (d->FTKFlow && d->FTKFlow == ATKFlow) {
        d->show();
        d->raise();
        d->activateWindow();
        return;
    }
    d->Open(ATKFlow);
}

void TFlowFillUnmountDialog::AddGroup(const std::string& alias) {
    auto* row = new QTreeWidgetItem(FView);
    // The row is stored under the GUID text of the attribute found, not under the argument; Add
    // and TickedObjects work with that stored text.
    TQsAtt* att = Ostrand().GetAtt(alias);
    row->setText(0, QString::fromStdString(att ? att->name() : alias));
    row->setText(kGuidColumn, QString::fromStdString(att ? att->guidText() : std::string()));
    MakeCheckRow(*row);
    FGroups[alias] = row;
    // A group whose attribute the structure lacks stays empty: the walk has nothing to read.
    if (att)
        FGroupRows.emplace_back(att->guidText(), row);
    else
        FGroupRows.emplace_back(std::string(), row);
}

void TFlowFillUnmountDialog::Open(TCvPTKFlow* ATKFlow) {
    // Stays disabled until the tree is complete. btnOkClick checks the same state, so a half-built
    // tree cannot be saved even by a direct call.
    btnOk->setEnabled(false);
    FTKFlow = ATKFlow;
    FFlow = TTavFlow::Create(ATKFlow->Obj()->guidText());
    show();
    FView->setUpdatesEnabled(false);
    // Clearing the view deletes the rows, so the containers that hold pointers to them are emptied
    // before new groups are added.
    FView->clear();
    FGroupRows.clear();
    FGroups.clear();
    FNodes.clear();
    // The order matters: SaveChoice takes group 0 as the engineering types and group 1 as the
    // engineering systems.
    AddGroup(ModelAttGuid("engineeringSupportSystemType"));
    AddGroup(ModelAttGuid("engineerSystem"));
    // Set before the wait below starts to run events, because one of them may call Execute again,
    // and this flag is how that call sees the running walk.
    FTaskCompleted = false;
    // The task captures its own shared pointer, so the flow object lives as long as the walk does,
    // whatever happens to FFlow.
    std::shared_ptr<ITavFlow> flow = FFlow;
    std::future<void> task = FTasks.Run([this, flow](TTaskToken& token) {
        // A TK variant without a room has nothing to list: two empty groups.
        if (TQsObject* room = flow->FindRoom()) Add(token, room);
    });
    // The UI stays responsive: its events run between short slices of waiting. Every way out of
    // the dialog ends the walk first; one that deletes it leaves nothing here to finish.
    QPointer<TFlowFillUnmountDialog> self(this);
    while (task.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        Dispatcher().ProcessMessages();  // the rows come as calls on the dispatcher
        // Either call that runs events may delete the dialog, hence a test after each. Once self
        // is null no member may be touched, and the return leaves at once.
        if (self) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (!self) return;
    }
    // The error is held back until the containers, the completed flag and the view's updates are
    // back in order, then thrown to the caller. The lines after the rethrow are skipped, so the OK
    // button stays disabled after a failed walk.
    std::exception_ptr error;
    try {
        task.get();
    } catch (...) {
        error = std::current_exception();
    }
    FNodes.clear();
    FGroups.clear();
    FTaskCompleted = true;
    if (FFinished) return;  // closed while the room was walked
    if (!error) FView->expandAll();
    FView->setUpdatesEnabled(true);
    if (error) std::rethrow_exception(error);
    pnlProgress->hide();
    FView->show();
    btnOk->setEnabled(true);
}

// Depth first: an object with children is only descended into, and links are read from objects
// without children. For a room holding a line made of pipes A and B, the links of A and B count,
// those of the line do not. A false from any depth ends the whole walk.
bool TFlowFillUnmountDialog::Add(TTaskToken& token, TQsObject* parent) {
    std::vector<TQsObject*> children;
    {
        // The guard covers only the copying of the child list. It is released before the recursion
        // and before Synchronize, so it is not held while the UI thread is needed.
        TOstrandGuard guard;
        children = parent->childrens();
    }
    std::vector<TQsRelationInfo> info;
    parent->GetChildrenInfo(info);
    std::set<std::string> withChildren;
    // One query answers for all children: param1 is compared with a child's GUID text, and param3
    // selects those to descend into.
    for (const auto& i : info)
        if (i.param3) withChildren.insert(i.param1);
    for (TQsObject* child : children) {
        if (token.Cancelled()) return false;
        if (withChildren.count(child->guidText())) {
            if (!Add(token, child)) return false;
            continue;
        }
        // Both groups are tried for each element, so one element can contribute an engineering
        // type and a system.
        for (const auto& [alias, row] : FGroupRows) {
            if (token.Cancelled()) return false;
            if (alias.empty() || !child->GetAtt(alias)) continue;
            TQsObject* linked = child->GetQsObjectLink(alias);
            if (!linked) continue;
            // A false here is treated like a cancel and unwinds the recursion.
            if (!token.Synchronize([this, &alias = alias, linked] { AddNode(alias, linked); })) return false;
        }
    }
    return true;
}

// Runs on the UI thread through Synchronize. FNodes is keyed by GUID across both groups, so a
// system that ten pipes link to gets one row.
void TFlowFillUnmountDialog::AddNode(const std::string& alias, TQsObject* object) {
    const std::string guid = object->guidText();
    if (FNodes.count(guid)) return;  // listed once, under the group it was first met through
    QTreeWidgetItem* group = nullptr;
    for (const auto& [a, row] : FGroupRows)
        if (a == alias) group = row;
    if (!group) return;
    auto* row = new QTreeWidgetItem(group);
    row->setText(0, QString::fromStdString(object->name()));
    row->setText(kGuidColumn, QString::fromStdString(guid));
    // The object's address is stored as a number and cast back in TickedObjects. The row does not
    // own the object, which must outlive the tree.
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    MakeCheckRow(*row);
    FNodes[guid] = row;
}

std::vector<TQsObject*> TFlowFillUnmountDialog::TickedObjects(const std::string& alias) const {
    std::vector<TQsObject*> out;
    for (const auto& [a, row] : FGroupRows) {
        if (a != alias) continue;
        // Only the checks of the child rows are read; the check of the group row is not consulted.
        for (int i = 0; i < row->childCount(); ++i)
            if (row->child(i)->checkState(0) == Qt::Checked)
                out.push_back(reinterpret_cast<TQsObject*>(row->child(i)->data(0, kObjectRole).value<quintptr>()));
    }
    return out;
}

void TFlowFillUnmountDialog::SaveChoice() {
    // Without options or without both groups nothing is written. Otherwise both lists are
    // replaced, so confirming with no ticks empties an earlier choice.
    if (!FProperties || FGroupRows.size() < 2) return;
    FProperties->Unmount.EngineeringTypes = TickedObjects(FGroupRows[0].first);
    FProperties->Unmount.EngineeringSystems = TickedObjects(FGroupRows[1].first);
}

void TFlowFillUnmountDialog::btnOkClick() {
    if (!btnOk->isEnabled()) return;
    // Must come before close(), which leads to Finish; with FSuccess still false, Finish would
    // send OnCancel for a confirmed choice.
    FSuccess = true;
    SaveChoice();
    // A copy, so the call after close() does not depend on the member of a dialog that is going
    // away.
    TFlowFillUnmountEvents events = FEvents;
    close();
    if (events.OnSuccess) events.OnSuccess(this);  // still alive: freed by the close later
}

void TFlowFillUnmountDialog::btnCancelClick() { close(); }

void TFlowFillUnmountDialog::ViewClick() {
    QTreeWidgetItem* row = FView->currentItem();
    if (!row) return;
    row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFlowFillUnmountDialog::done(int result) {
    // Every way out (Escape, "Отмена", the close box, the window manager) comes here: the walk
    // ends before the dialog goes.
    Finish();
    TCommonCvPBaseForm::done(result);
}

void TFlowFillUnmountDialog::Finish() {
    // Comes first because the walk uses this object's members; nothing below may run while the
    // pool thread is still active.
    FTasks.CancelAndWait();
    // The destructor comes here again after a close, when gDialog may already hold a newer dialog;
    // that one must not be dropped.
    if (gDialog == this) gDialog = nullptr;
    if (FFinished) return;
    // Set before the callback, so that a handler that closes the dialog again cannot cause a
    // second cancel.
    FFinished = true;
    if (!FSuccess && FEvents.OnCancel) FEvents.OnCancel(this);
}

}  // namespace cvp
