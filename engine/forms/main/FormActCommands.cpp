/*
 * Shows the listener's non-resident commands as rows of a four-column list and can ask the
 * listener to remove one. Showing the window sets a callback in the listener that rebuilds the
 * whole list; closing or destroying the window clears it, since the callback holds a pointer to
 * this window. The listener is looked up anew at each use, because the application or its listener
 * may be gone.
 */
#include "engine/forms/main/FormActCommands.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/views/ListColumns.h"
#include "infrastructure/uloc.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

// A value outside the four gives an empty text, not null, so the result can go straight into a
// row.
const char* CommandPriorityText(TCommandPriority p) {
    switch (p) {
        case cpHighest: return "Highest Priority";
        case cpHigh: return "High Priority";
        case cpNormal: return "Normal Priority";
        case cpLow: return "Low Priority";
    }
    return "";
}

namespace {
// The least widths of the columns "Название", "Описание", "Категория", "Приоритет".
constexpr int kLeastWidths[] = {120, 200, 60, 60};
}  // namespace

TForm_cm::TForm_cm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("Form_cm");
    setWindowTitle(QString::fromUtf8("Активные команды"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(511, 127);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(5, 5, 5, 5);
    cxTreeListCmd = new QTreeWidget(this);
    cxTreeListCmd->setColumnCount(4);
    cxTreeListCmd->setHeaderLabels({QString::fromUtf8("Название"), QString::fromUtf8("Описание"),
                                    QString::fromUtf8("Категория"), QString::fromUtf8("Приоритет")});
    cxTreeListCmd->setRootIsDecorated(false);
    cxTreeListCmd->setSortingEnabled(false);
    for (int i = 0; i < 4; ++i) cxTreeListCmd->header()->resizeSection(i, kLeastWidths[i]);
    cxTreeListCmd->header()->setMinimumSectionSize(60);
    cxTreeListCmd->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(cxTreeListCmd);
    PopupMenu1 = new QMenu(this);
    QAction* n1 = PopupMenu1->addAction(QString::fromUtf8("Выгрузить команду"));
    n1->setObjectName("N1");
    connect(n1, &QAction::triggered, this, [this] { N1Click(); });
    connect(cxTreeListCmd, &QWidget::customContextMenuRequested, this, [this, n1](const QPoint& pos) {
        // itemAt is null on the empty area below the rows, where there is no command to end.
        n1->setEnabled(cxTreeListCmd->itemAt(pos) != nullptr);
        // The requested position is in the viewport's coordinates; mapping it from the tree itself
        // would shift the menu by the header's height.
        PopupMenu1->popup(cxTreeListCmd->viewport()->mapToGlobal(pos));
    });
    LocStrings().LocalizeForm(this);
}

// The window can be destroyed without a close event, for example along with its parent.
TForm_cm::~TForm_cm() { Detach(); }

TPLListener* TForm_cm::Listener() const {
    TCADApplication* app = CADApplication();
    return app && app->ListenerAlive() ? &app->Listener() : nullptr;
}

void TForm_cm::Detach() {
    if (TPLListener* l = Listener()) l->FOnChangeCommandsList = nullptr;
}

void TForm_cm::showEvent(QShowEvent* event) {
    if (TPLListener* l = Listener()) l->FOnChangeCommandsList = [this](TPLListener&) { UpdateForm(); };
    // Catches up with what changed while the window was closed and no callback was set.
    UpdateForm();
    TAppChildForm::showEvent(event);
}

void TForm_cm::closeEvent(QCloseEvent* event) {
    Detach();
    TAppChildForm::closeEvent(event);
}

void TForm_cm::UpdateForm() {
    cxTreeListCmd->clear();
    TPLListener* l = Listener();
    if (!l) return;
    const TPLCommand* active = l->ActiveCommand();
    for (std::int32_t i = 0; i < l->CommandsCount(); ++i) {
        const TPLCommand* c = l->GetCommand(i);
        if (!c || c->Resident()) continue;
        auto* row = new QTreeWidgetItem(cxTreeListCmd);
        row->setText(0, QString::fromStdString(c->Name()));
        row->setText(1, QString::fromStdString(c->Description()));
        row->setText(2, QString::fromStdString(c->Category()));
        row->setText(3, CommandPriorityText(c->Priority()));
        // The comparison is by name. The bold font set here is also what RowIsActive reads, so the
        // two have to change together.
        if (active && active->Name() == c->Name()) {
            QFont f = row->font(0);
            f.setBold(true);
            for (int col = 0; col < 4; ++col) row->setFont(col, f);
        }
    }
    // A column grows to its widest text, caption included; it never shrinks below what it has. The
    // window grows with its columns (up to the screen's width), so that no column is cut.
    QHeaderView* header = cxTreeListCmd->header();
    int columns = 0;
    for (int col = 0; col < 4; ++col) {
        // The last column stretches over what the window leaves: its size says nothing of its texts.
        const int had = col == 3 && header->stretchLastSection() ? 0 : header->sectionSize(col);
        // A column 150 wide with a least width of 120 grows to 180 for a text of that width, and
        // stays at 150 for a text of 90.
        const int w = std::max({had, kLeastWidths[col], ColumnTextWidth(*cxTreeListCmd, col)});
        header->resizeSection(col, w);
        columns += w;
    }
    const QMargins m = layout()->contentsMargins();
    // The scroll bar's width is counted even while it is hidden, so that its appearing cuts no
    // column.
    int need = columns + 2 * cxTreeListCmd->frameWidth() + m.left() + m.right() +
               cxTreeListCmd->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cxTreeListCmd);
    if (const QScreen* s = screen()) need = std::min(need, s->availableGeometry().width());
    if (need > width()) resize(need, height());
}

bool TForm_cm::RowIsActive(int row) const {
    // A row number out of range gives a null item, and so false.
    const QTreeWidgetItem* it = cxTreeListCmd->topLevelItem(row);
    return it && it->font(0).bold();
}

void TForm_cm::N1Click() {
    const QTreeWidgetItem* it = cxTreeListCmd->currentItem();
    TPLListener* l = Listener();
    if (!it || !l) return;
    // The list changes under the call; the name is taken first.
    const std::string name = it->text(0).toStdString();
    l->RemoveCommand(name);
}

}  // namespace cvp
