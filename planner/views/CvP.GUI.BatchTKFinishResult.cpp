/*
 * Turns the run's journal into two trees and a coloured headline. Open sends each journal line to
 * the success or the failure tree depending on its error text, and a TPlacer per tree builds the
 * building, floor and room levels on demand. The number of successes then selects one of three
 * looks, which decides the headline, the texts and the tabs that stay visible. The failure tree is
 * the grid of a table frame, so the export button works on the same nodes the user sees.
 */
#include "planner/views/CvP.GUI.BatchTKFinishResult.h"

#include "planner/kit/Helper.cxTreeList.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.Common.TableFrame.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.MainResources.h"
#include "platform/Format.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace cvp {
namespace {

// Indexes into the project tree's image list; Node uses them for the icon and also stores them in
// the item.
constexpr int ImageBuilding = 1;
constexpr int ImageFloor = 2;
constexpr int ImageRoom = 3;
constexpr int ImageError = 23;

// The failures as a table the common table frame can export.
class TErrorListFrame : public TCommonTableFrame {
public:
    using TCommonTableFrame::TCommonTableFrame;
    std::string GetTableName() override { return "Несозданные"; }
    void Save() override {}  // nothing to keep between runs
    void Load() override {}
};

void SetupList(QTreeWidget* list) {
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTextElideMode(Qt::ElideRight);
}

// The new item is owned by its parent, so clearing or deleting the tree frees it. The parent must
// not be null, or the item would belong to no tree.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, const std::string& text, int image) {
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, QString::fromStdString(text));
    node->setData(0, TreeImageIndexRole, image);
    node->setIcon(0, QIcon(QPixmap::fromImage(ImageListGPImage(dmRes().ilProjectTree, image))));
    return node;
}

// Building, floor and room nodes of one line; buildings and floors made once per list.
class TPlacer {
public:
    // The maps hold nodes of this one list, so a placer must not be shared between lists.
    explicit TPlacer(QTreeWidget* list) : FList(list) {}
    QTreeWidgetItem* Room(const TTKResult& line) {
        // Two rooms on the same floor share the nodes above them: the first line makes building,
        // floor and room, the second adds just its room. Rooms without a floor are gathered under
        // nodes with empty names, since null is a valid key here.
        TCvPFloor* floor = line.Room()->Floor();
        TCvPBuilding* building = floor ? floor->Building() : nullptr;
        // operator[] inserts a null entry for a new key, and the reference lets the assignment
        // below fill that entry.
        QTreeWidgetItem*& b = FBuildings[building];
        if (!b) {
            b = Node(FList->invisibleRootItem(), building ? building->Name() : std::string(), ImageBuilding);
            b->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(building)));
        }
        QTreeWidgetItem*& f = FFloors[floor];
        if (!f) f = Node(b, floor ? floor->Name() : std::string(), ImageFloor);
        QTreeWidgetItem* room = Node(f, line.Room()->Name(), ImageRoom);
        // Stores the address of the journal line. It holds while the journal lives: the lines are
        // separate heap objects, so growth of the vector does not move them.
        room->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&line)));
        return room;
    }

private:
    QTreeWidget* FList;
    std::map<const void*, QTreeWidgetItem*> FBuildings, FFloors;
};

}  // namespace

TBatchTKFinishResultFrame::TBatchTKFinishResultFrame(QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 32, 0);
    pnlInfo = new QLabel(this);
    pnlInfo->setAutoFillBackground(true);
    pnlInfo->setMinimumHeight(48);
    pnlInfo->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(pnlInfo);
    auto* pnlLabel = new QWidget(this);
    auto* labels = new QHBoxLayout(pnlLabel);
    lbInfo = new QLabel(pnlLabel);
    lbCount = new QLabel(pnlLabel);
    labels->addWidget(lbInfo, 1);
    labels->addWidget(lbCount);
    layout->addWidget(pnlLabel);
    pgcResult = new QTabWidget(this);
    tsSuccess = new QWidget();
    auto* success = new QVBoxLayout(tsSuccess);
    lstSuccess = new QTreeWidget(tsSuccess);
    SetupList(lstSuccess);
    success->addWidget(lstSuccess);
    tsError = new QWidget();
    auto* error = new QVBoxLayout(tsError);
    lstErrorFrame = new TErrorListFrame(tsError);
    // Not a tree of its own but the table frame's grid, which is what SaveToExcel has to see.
    lstError = lstErrorFrame->Grid();
    SetupList(lstError);
    lstError->setHeaderLabels({QString::fromUtf8("Помещение")});
    error->addWidget(lstErrorFrame, 1);
    btnExcel = new QPushButton(QStringLiteral("Save to excel"), tsError);
    error->addWidget(btnExcel, 0, Qt::AlignRight);
    connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    // The order matters: Open hides tabs by index, 0 for the created rooms and 1 for the failures.
    pgcResult->addTab(tsSuccess, QString::fromUtf8("Созданные"));
    pgcResult->addTab(tsError, QString::fromUtf8("Несозданные"));
    layout->addWidget(pgcResult, 1);
    setStyleSheet("QLabel { color: white; }");
}

// Appends to both trees without clearing them, so it is meant to be called once per frame.
void TBatchTKFinishResultFrame::Open(TBatchTKProperties& AProperties) {
    const TTKJournal& journal = AProperties.Journal();
    lbCount->setVisible(journal.Count() > 0);
    // Guards the division by the line count. The formula rounds to the nearest percent: 1 of 3
    // gives (200 + 3) / 6 = 33, 2 of 3 gives (400 + 3) / 6 = 67.
    if (journal.Count() > 0)
        lbCount->setText(QString::fromStdString(
            Format("%d%% создано",
                   static_cast<int>((journal.SuccessCount() * 200LL + journal.Count()) / (2LL * journal.Count())))));
    TPlacer success(lstSuccess), failure(lstError);
    for (int32_t i = 0; i < journal.Count(); ++i) {
        const TTKResult& line = journal.Lines(i);
        if (line.Error().empty()) {
            success.Room(line);
        } else {
            // The error text becomes a child of the room node, so it appears directly below its
            // room.
            Node(failure.Room(line), line.Error(), ImageError);
        }
    }
    lstSuccess->expandAll();
    lstError->expandAll();

    const int successes = journal.SuccessCount();
    QColor colour;
    QString info, text;
    // An empty journal also lands here, as it has no successes.
    if (successes == 0) {
        colour = QColor(128, 0, 0);
        info = QString::fromUtf8("Варианты тех. паспорта не созданы");
        text = QString::fromUtf8("Произошла ошибка при создании вариантов тех. паспорта:");
        pgcResult->setTabVisible(0, false);
        pgcResult->setCurrentWidget(tsError);
        // With a single page left there is nothing to switch to, so the tab bar goes as well.
        pgcResult->tabBar()->hide();
    } else if (successes < journal.Count()) {
        // Mixed outcome: both pages stay reachable and the percentage stays visible.
        colour = QColor(0, 128, 192);
        info = QString::fromUtf8("Варианты тех. паспорта созданы не для всех выбранных помещений");
        text = QString::fromUtf8("Произошла ошибка при создании вариантов тех. паспорта:");
        pgcResult->tabBar()->show();
    } else {
        colour = QColor(0, 128, 0);
        info = QString::fromUtf8("Создание вариантов тех. паспортов успешно завершено");
        text = QString::fromUtf8("Созданы варианты тех. паспортов для помещений:");
        // Overrides the visibility set at the top, since a full success needs no percentage.
        lbCount->hide();
        pgcResult->setTabVisible(1, false);
        pgcResult->setCurrentWidget(tsSuccess);
        pgcResult->tabBar()->hide();
    }
    // name() gives the colour as text a style sheet accepts, for example #800000 for the first
    // case. The text colour is repeated beside the background so the panel's own sheet is
    // complete.
    pnlInfo->setStyleSheet(QString("QLabel { background: %1; color: white; }").arg(colour.name()));
    pnlInfo->setText(info);
    lbInfo->setText(text);
}

void TBatchTKFinishResultFrame::btnExcelClick() { lstErrorFrame->SaveToExcel(); }

}  // namespace cvp
