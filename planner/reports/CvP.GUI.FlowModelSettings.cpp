/*
 * Turns the ticks, modes and colours of a tool window into layers and coloured element sets for
 * the 3D view. The widgets themselves hold the choices: a click changes them, sends a repaint
 * request, and the options are then read back from the trees and buttons. FUpdating marks changes
 * made by code, so that they don't come back as user ticks. The current TK variant has to be set
 * before the flow list means anything, and the systems frame exists only after the first visit to
 * its page.
 */
#include "planner/reports/CvP.GUI.FlowModelSettings.h"

#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/gui/CvP.Util.ColorManager.h"
#include "planner/reports/CvP.GUI.PopupColorSelector.h"
#include "planner/views/CvP.App.UnmountSystem.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "workspace/uCustomRoom.h"
#include "infrastructure/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

namespace cvp {
namespace {

// Goes null by itself when the window is destroyed, for instance together with its owner, so the
// static operations only have to test it for null.
QPointer<TFlowModelSettingsForm> gForm;

constexpr const char* SettingsSection = "TFlowModelSettingsForm";
constexpr int NameColumn = 0;
constexpr int CheckColumn = 1;
// Both roles are stored in the name column. FlowRole holds a borrowed pointer to the flow and
// LayerRole the layer's number; a row without the role reads as null or 0.
constexpr int FlowRole = Qt::UserRole + 1;
constexpr int LayerRole = Qt::UserRole + 2;
// Width of the clickable strip at the start of a flow row. The circle covers pixels 2 to 18, so
// the strip takes it in with a small margin on both sides.
constexpr int MarkWidth = 20;
constexpr TColor OtherElementsColor = 0xC0C0C0;
// The group of the flows whose object links no waste type.
constexpr const char* NoWasteTypeGroup = "Без вида отходов";

// The index is the layer's number: it is stored in the row and later cast to TCvPWorkspaceLayer,
// so the captions have to stay in the order of that enumeration.
const char* const LayerCaptions[CvPWorkspaceLayerCount] = {
    "Демонтируемые элементы ОИАЭ", "Недемонтируемые элементы ОИАЭ", "Элементы ОИАЭ не включенные в решение",
    "Объекты 3D модели не привязанные к элементу ОИАЭ", "Демонтированные элементы ОИАЭ"};

// The null table marks a request that comes from this window and not from a change in one of the
// tables.
void RequestRepaint() { MessageBus().Send(TTableWasteFlowChanged{nullptr}); }

// Gives null for a null row and for a group row, which has no FlowRole data. Callers use this to
// tell flow rows from group rows.
TCvPWasteFlow* FlowOf(const QTreeWidgetItem* row) {
    return row ? static_cast<TCvPWasteFlow*>(row->data(NameColumn, FlowRole).value<void*>()) : nullptr;
}

// Reads the colour as 0xAARRGGBB and drops the alpha byte: 0xFF336699 becomes red 51, green 102,
// blue 153, fully opaque.
QColor ToQColor(TAlphaColor c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// A flow for which the colour category returns no entry is shown in opaque black.
TAlphaColor FlowColor(const TCvPWasteFlow& flow) {
    PUColor c = ColorManager().Category(cckWasteFlow).Get(flow);
    return c ? c->Value : 0xFF000000u;
}

// A filled circle of 16 pixels, 2 pixels from the left, centred vertically.
void DrawColorMark(QPainter& p, const QRect& r, TAlphaColor color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(color), 1.0));
    p.setBrush(ToQColor(color));
    // QRect::bottom() is top + height - 1, so a row of height 20 at top 0 gives (0 + 19) / 2 - 8 =
    // 1, and the circle runs from 1 to 17.
    p.drawEllipse(QRectF(r.left() + 2, (r.top() + r.bottom()) / 2 - 8, 16, 16));
    p.restore();
}

QTreeWidget* MakeCheckTree(QWidget* parent, const char* name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without this the last column would stretch too and the tick column would lose its fixed 47
    // pixels; the name column is the one that takes up the spare width.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(CheckColumn, QHeaderView::Fixed);
    tree->header()->resizeSection(CheckColumn, 47);
    return tree;
}

// A control with its object name and hint.
template <class W>
W* Named(W* w, const char* name, const QString& hint = {}) {
    w->setObjectName(QString::fromUtf8(name));
    if (!hint.isEmpty()) w->setToolTip(hint);
    return w;
}

// A page of the window's look, added with its caption and tab hint.
QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption, const QString& hint) {
    auto* page = Named(new QWidget(pages), name);
    page->setProperty("kitRole", "window");
    pages->setTabToolTip(pages->addTab(page, caption), hint);
    return page;
}

QTreeWidgetItem* AddCheckRow(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text) {
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    row->setText(NameColumn, text);
    // Qt's own tristate handling is switched off because TickChanged passes ticks between a group
    // and its rows itself.
    row->setFlags((row->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    // Rows start ticked. On a connected tree this emits itemChanged, so callers hold FUpdating
    // while they add rows.
    row->setCheckState(CheckColumn, Qt::Checked);
    return row;
}

// The flow rows' names with their colour mark in front.
class TFlowNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The delegate must be created with the tree as its parent, since the cast is unchecked.
        const auto* tree = static_cast<const QTreeWidget*>(parent());
        const TCvPWasteFlow* flow = FlowOf(tree->itemFromIndex(index));
        if (index.column() != NameColumn || !flow) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // With the text emptied, the style draws just the background and selection. The name is
        // drawn below by hand, 24 pixels in, so that it clears the colour mark.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        DrawColorMark(*p, option.rect, FlowColor(*flow));
        const QRect text = option.rect.adjusted(24, 0, 0, 0);
        p->save();
        p->setPen(option.palette.color(QPalette::Text));
        // The name is cut with an ellipsis to the width left after the mark, so a long one doesn't
        // run into the tick column.
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->restore();
    }
};

}  // namespace

// --- class-level operations ---------------------------------------------------------------------------

TFlowModelSettingsForm* TFlowModelSettingsForm::Instance() { return gForm; }

// A window that already shows the same variant is only raised, which keeps its ticks. Another
// variant refills the flow list, and a refill ticks all its rows again.
void TFlowModelSettingsForm::Open(TCvPTKFlow* AFlow) {
    if (!gForm) {
        gForm = new TFlowModelSettingsForm(ApplicationMainForm());
        gForm->PlaceForm();
        // Called outright for a new window, because the comparison below would skip the fill when
        // AFlow is null, the value FFlow starts with.
        gForm->SetFlow(AFlow);
    }
    if (AFlow != gForm->FFlow) gForm->SetFlow(AFlow);
    gForm->show();
    gForm->raise();
}

void TFlowModelSettingsForm::Hide() {
    TFlowModelSettingsForm* form = gForm;
    // Cleared before the deletion, so that code reached while the window is being destroyed
    // already finds no window.
    gForm = nullptr;
    delete form;
}

// The options come from the variant the window itself holds, not from the argument. Without a
// window the defaults of the structure stand.
TFlowModelPaintOptions TFlowModelSettingsForm::PaintOptions(TCvPTKFlow*) {
    TFlowModelPaintOptions options;
    if (gForm) {
        options.Layers = gForm->DismountLayers();
        options.Suits = gForm->BuildSuits();
    }
    return options;
}

void TFlowModelSettingsForm::Update(TCvPTKFlow* AFlow) {
    // The same variant is left alone, as a refill would throw away the user's ticks.
    if (gForm && gForm->FFlow != AFlow) gForm->SetFlow(AFlow);
}

void TFlowModelSettingsForm::UpdateFlows() {
    // Just the room mode depends on which flows the tables use, so a table change matters to the
    // list in that mode alone.
    if (gForm && gForm->rbFlowRoom->isChecked()) gForm->FillFlows(false);
}

// --- the window ----------------------------------------------------------------------------------------

TFlowModelSettingsForm::TFlowModelSettingsForm(QWidget* owner) : TCommonCvPBaseForm(owner) {
    setObjectName(QStringLiteral("TFlowModelSettingsForm"));
    setWindowTitle(QStringLiteral("Визуализация на 3D"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    ApplyKitStyle(*this);
    QFont font(KitFontFamily());
    font.setPixelSize(13);
    setFont(font);
    resize(576, 637);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // All three tabs stay in view in the narrow window.
    pgcMain->setUsesScrollButtons(false);
    pgcMain->setElideMode(Qt::ElideRight);
    layout->addWidget(pgcMain);

    // Waste flows.
    tsFlows = AddPage(pgcMain, "tsFlows", QStringLiteral("Потоки отходов"),
                      QStringLiteral("Переход к вкладке управления раскраской 3D модели по потокам отходов"));
    auto* flows = new QVBoxLayout(tsFlows);
    edSearch = new QLineEdit(tsFlows);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("Поиск потоков"));
    edSearch->setClearButtonEnabled(true);
    // Lets eventFilter see Escape before the line edit and the window do.
    edSearch->installEventFilter(this);
    flows->addWidget(edSearch);
    auto* modes = new QHBoxLayout();
    rbAllFlows = Named(
        new QRadioButton(QStringLiteral("Все потоки"), tsFlows), "rbAllFlows",
        QStringLiteral("Режим отображения легенды раскраски по всем потокам отходов из выбранного базового решения"));
    rbFlowRoom =
        Named(new QRadioButton(QStringLiteral("В помещении"), tsFlows), "rbFlowRoom",
              QStringLiteral("Режим отображения легенды раскраски только по потокам отходов, применяемым в помещении"));
    rbNoFlows =
        Named(new QRadioButton(QStringLiteral("Не отображать"), tsFlows), "rbNoFlows",
              QStringLiteral("Отключение раскраски 3D модели и отображения легенды раскраски по потокам отходов"));
    // The starting mode is set before the signals are connected and before a variant is known; the
    // list is filled later by SetFlow.
    rbAllFlows->setChecked(true);
    for (QRadioButton* b : {rbAllFlows, rbFlowRoom, rbNoFlows}) modes->addWidget(b);
    modes->addStretch();
    flows->addLayout(modes);
    Tree = MakeCheckTree(tsFlows, "Tree");
    Tree->setRootIsDecorated(true);
    Tree->setToolTip(QStringLiteral("Включение/отключение раскраски 3D модели по всем потокам отходов группы"));
    Tree->setItemDelegate(new TFlowNameDelegate(Tree));
    // Mouse presses in an item view arrive at its viewport, so a filter on the tree itself would
    // not see them.
    Tree->viewport()->installEventFilter(this);
    flows->addWidget(Tree);

    // Dismantling results.
    tsDismount = AddPage(pgcMain, "tsDismount", QStringLiteral("Результаты демонтажа"),
                         QStringLiteral("Переход к вкладке управления отображением элементов модели"));
    auto* dismount = new QVBoxLayout(tsDismount);
    TreeDismount = MakeCheckTree(tsDismount, "TreeDismount");
    TreeDismount->setRootIsDecorated(true);
    dismount->addWidget(TreeDismount);

    // Systems.
    tsSystems = AddPage(pgcMain, "tsSystems", QStringLiteral("Виды систем/инж. системы"),
                        QStringLiteral("Переход к вкладке управления отображением элементов модели, "
                                       "относящихся к определенным видам систем"));
    auto* systems = new QVBoxLayout(tsSystems);
    auto* views = new QVBoxLayout();
    rbSystemView = Named(new QRadioButton(QStringLiteral("Визуализация на 3D"), tsSystems), "rbSystemView",
                         QStringLiteral("Режим выделения выбранных элементов ОИАЭ раскраской на 3D модели "));
    rbSystemShadow =
        Named(new QRadioButton(QStringLiteral("Оттенить остальное на 3D"), tsSystems), "rbSystemShadow",
              QStringLiteral("Режим выделения выбранных элементов ОИАЭ оттенением прочих элементов на 3D модели "));
    rbSystemHide =
        Named(new QRadioButton(QStringLiteral("Скрыть остальное на 3D"), tsSystems), "rbSystemHide",
              QStringLiteral("Режим выделения выбранных элементов ОИАЭ скрытием прочих элементов на 3D модели "));
    rbSystemView->setChecked(true);
    for (QRadioButton* b : {rbSystemView, rbSystemShadow, rbSystemHide}) views->addWidget(b);
    systems->addLayout(views);
    pnlSelectColor = new QWidget(tsSystems);
    pnlSelectColor->setObjectName(QStringLiteral("pnlSelectColor"));
    auto* colorRow = new QHBoxLayout(pnlSelectColor);
    colorRow->setContentsMargins(0, 0, 0, 0);
    pbColor = new QLabel(pnlSelectColor);
    pbColor->setObjectName(QStringLiteral("pbColor"));
    pbColor->setFixedSize(25, 24);
    pbColor->setCursor(Qt::PointingHandCursor);
    pbColor->installEventFilter(this);
    lbColor = new QLabel(QStringLiteral("Цвет выдеденных элементов"), pnlSelectColor);
    lbColor->setObjectName(QStringLiteral("lbColor"));
    const QString colorHint = QStringLiteral(
        "Отображает текущий выбранный цвет раскраски выбранных элементов. При клике по иконке цвета открывается "
        "палитра выбора цвета выделения.");
    pbColor->setToolTip(colorHint);
    lbColor->setToolTip(colorHint);
    colorRow->addWidget(pbColor);
    colorRow->addWidget(lbColor);
    colorRow->addStretch();
    systems->addWidget(pnlSelectColor);
    chkHideWithFlow = new QCheckBox(QStringLiteral("Скрыть элементы с назначенным потоком"), tsSystems);
    chkHideWithFlow->setObjectName(QStringLiteral("chkHideWithFlow"));
    chkHideWithFlow->setToolTip(QStringLiteral(
        "Скрываются с 3D модели и не отображаются выбранные элементы ОИАЭ, поток отходов для которых определен"));
    // Matches the starting mode; SystemsViewClick shows the box when the hiding mode is chosen.
    chkHideWithFlow->setVisible(false);
    systems->addWidget(chkHideWithFlow);
    chkSystemShowFlows = new QCheckBox(QStringLiteral("Покрасить по потокам отходов"), tsSystems);
    chkSystemShowFlows->setObjectName(QStringLiteral("chkSystemShowFlows"));
    chkSystemShowFlows->setToolTip(
        QStringLiteral("Раскраска выбранных элементов, имеющих выбранный поток отходов, по потокам отходов поверх "
                       "раскраски цветом выделения"));
    chkSystemShowFlows->setChecked(true);
    systems->addWidget(chkSystemShowFlows);

    tmrEdit = new QTimer(this);
    tmrEdit->setObjectName(QStringLiteral("tmrEdit"));
    tmrEdit->setInterval(100);
    // Each edit restarts the single shot, so typing several letters quickly leads to one search,
    // 100 ms after the last of them.
    tmrEdit->setSingleShot(true);

    // FormCreate: the five layers, all ticked, under "Все".
    FUpdating = true;
    QTreeWidgetItem* all = AddCheckRow(TreeDismount, nullptr, QStringLiteral("Все"));
    for (int i = 0; i < CvPWorkspaceLayerCount; ++i)
        AddCheckRow(TreeDismount, all, QString::fromUtf8(LayerCaptions[i]))->setData(NameColumn, LayerRole, i);
    TreeDismount->expandAll();
    FUpdating = false;
    pgcMain->setCurrentIndex(0);
    PaintColorMark();

    // The signals are connected after the widgets have their first state, so building the window
    // sends no repaint requests and runs no page handling.
    connect(edSearch, &QLineEdit::textChanged, tmrEdit, qOverload<>(&QTimer::start));
    connect(tmrEdit, &QTimer::timeout, this, [this] { ApplySearch(); });
    connect(rbAllFlows, &QRadioButton::clicked, this, [this] { FlowsModeClick(); });
    connect(rbFlowRoom, &QRadioButton::clicked, this, [this] { FlowsModeClick(); });
    connect(rbNoFlows, &QRadioButton::clicked, this, [this] { FlowsModeClick(); });
    // clicked is used and not toggled: it comes from the user alone, and once per choice, whereas
    // toggled would also fire for the radio button that loses its mark.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbSystemView, rbSystemShadow, rbSystemHide,
                                                                      chkSystemShowFlows, chkHideWithFlow})
        connect(b, &QAbstractButton::clicked, this, [this] { SystemsViewClick(); });
    for (QTreeWidget* tree : {Tree, TreeDismount})
        connect(tree, &QTreeWidget::itemChanged, this, [this, tree](QTreeWidgetItem* row, int column) {
            // itemChanged also reports changes of text, flags and data; only the tick column
            // affects the painting.
            if (column == CheckColumn) TickChanged(tree, row);
        });
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int page) {
        // currentChanged gives just the new page, so FPage keeps the one being left. It starts at
        // 0, the page selected above.
        PageChanging(FPage, page);
        FPage = page;
        RequestRepaint();
    });
}

TFlowModelSettingsForm::~TFlowModelSettingsForm() {
    // The comparison matters after a close: this window is deleted later, and by then gForm may
    // already point to a newly opened one.
    if (gForm == this) gForm = nullptr;
}

// Sets a default place near the right edge of the main form's area and then applies the stored
// settings, so what LoadForm sets wins. With a main form of 1920 x 1080, x is 1920 - 407 = 1513
// and y is (1080 - 590) / 2 = 245, which leaves 32 pixels to the right of the window.
void TFlowModelSettingsForm::PlaceForm() {
    if (QWidget* main = ApplicationMainForm())
        setGeometry(main->width() - 407, (main->height() - 590) / 2, 375, 590);
    else
        resize(375, 590);
    CvPAppSettings().LoadForm(*this, SettingsSection);
}

void TFlowModelSettingsForm::FormShow() {
    // Placed by PlaceForm, not centred over the main form.
    PlaceForm();
}

void TFlowModelSettingsForm::hideEvent(QHideEvent* event) {
    // Saves the placement also when the window is hidden without being closed.
    CvPAppSettings().SaveForm(*this, SettingsSection);
    TCommonCvPBaseForm::hideEvent(event);
}

void TFlowModelSettingsForm::closeEvent(QCloseEvent* event) {
    CvPAppSettings().SaveForm(*this, SettingsSection);
    event->accept();
    // Cleared before the messages below, so a receiver that asks for the paint options gets the
    // defaults and the model loses this window's colours and layer choice.
    if (gForm == this) gForm = nullptr;
    // The deletion is deferred because the window is still handling its own close event.
    deleteLater();
    MessageBus().Send(TFlowModelSettingsNotify{});
    RequestRepaint();
}

bool TFlowModelSettingsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edSearch && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        edSearch->clear();
        // The key is consumed, so Escape in the search box clears the text and doesn't go on to
        // the window.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (watched == pbColor) {
            SystemColorMouseDown();
            return true;
        }
        // Presses on the tree aren't consumed: they go on to the base class, so selecting and
        // ticking work as usual after the colour mark has been checked.
        if (watched == Tree->viewport()) {
            const QPoint pos = e->position().toPoint();
            if (QTreeWidgetItem* row = Tree->itemAt(pos)) {
                const int column = Tree->columnAt(pos.x());
                // The offset counts from the row's left edge after its indentation. With that edge
                // at 40, a press at x = 52 gives 12, which is inside the 20 pixels of the mark.
                TreeMouseDown(row, column,
                              pos.x() - Tree->visualItemRect(row).left() -
                                  (column == CheckColumn ? Tree->columnViewportPosition(column) : 0));
            }
        }
    }
    return TCommonCvPBaseForm::eventFilter(watched, event);
}

// With "Не отображать" chosen the room's flows are still listed, but TickedFlows returns nothing
// until another mode is picked.
void TFlowModelSettingsForm::SetFlow(TCvPTKFlow* AFlow) {
    FFlow = AFlow;
    FillFlows(rbAllFlows->isChecked());
}

// Usage is looked up by the guid text of the flow's object, so a flow without an object, or a
// window without a variant, counts as unused.
bool TFlowModelSettingsForm::IsUsed(const TCvPWasteFlow& AFlow) const {
    if (!FFlow || !AFlow.Obj()) return false;
    return FFlow->Tables().UsedWasteFlows().count(AFlow.Obj()->guidText()) > 0;
}

void TFlowModelSettingsForm::FillFlows(bool AAllFlows) {
    // Stops each added row from being handled as a user's tick, which would send a repaint request
    // per row.
    FUpdating = true;
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    // clear() deletes the rows, so a remembered row would dangle. A palette still open then finds
    // no flow to recolour.
    FColorNode = nullptr;
    // Groups are keyed by the waste type's name, so two types with the same name share one group.
    // In the tree they stand in the order in which their first flow turns up, not in the order of
    // the map.
    std::map<std::string, QTreeWidgetItem*> groups;
    if (FFlow)
        for (const auto& flow : FFlow->WasteFlows()) {
            if (!AAllFlows && !IsUsed(*flow)) continue;
            TQsObject* wasteType = flow->Obj() ? flow->Obj()->GetQsObjectLink(ModelAttGuid("wasteType")) : nullptr;
            const std::string group = wasteType ? wasteType->name() : std::string(NoWasteTypeGroup);
            // A reference to the map's slot: a new key starts as null, and the row made on the
            // next line is stored in the map through it.
            QTreeWidgetItem*& groupRow = groups[group];
            if (!groupRow) groupRow = AddCheckRow(Tree, nullptr, Q(group));
            // A flow without a short name is listed by its name.
            AddCheckRow(Tree, groupRow, Q(flow->ShortName().empty() ? flow->Name() : flow->ShortName()))
                ->setData(NameColumn, FlowRole, QVariant::fromValue(static_cast<void*>(flow.get())));
        }
    Tree->expandAll();
    Tree->setUpdatesEnabled(true);
    FUpdating = false;
}

// Carries a tick down from a group to its rows, or up from a row to its group, and then asks for a
// single repaint. This works for two levels, which is all that both trees have.
void TFlowModelSettingsForm::TickChanged(QTreeWidget* ATree, QTreeWidgetItem* ARow) {
    if (FUpdating || !ARow) return;
    // setCheckState below emits itemChanged again; the flag ends those nested calls at once.
    FUpdating = true;
    if (ARow->childCount() > 0) {
        const Qt::CheckState state = ARow->checkState(CheckColumn);
        for (int i = 0; i < ARow->childCount(); ++i) ARow->child(i)->setCheckState(CheckColumn, state);
    } else if (QTreeWidgetItem* parent = ARow->parent()) {
        // Starts from the first row's state and turns partial at the first difference. Ticks on,
        // off, on give a partial group, and it stays partial because no row itself is ever partial
        // here.
        Qt::CheckState common = parent->child(0)->checkState(CheckColumn);
        for (int i = 1; i < parent->childCount(); ++i)
            if (parent->child(i)->checkState(CheckColumn) != common) common = Qt::PartiallyChecked;
        parent->setCheckState(CheckColumn, common);
    }
    FUpdating = false;
    (void)ATree;
    RequestRepaint();
}

// Matches part of the flow's name, ignoring case and outer spaces; group names aren't searched.
// Rows are only hidden, so a ticked flow that the search filters out still colours the model.
void TFlowModelSettingsForm::ApplySearch() {
    tmrEdit->stop();
    const QString text = edSearch->text().trimmed().toLower();
    Tree->setUpdatesEnabled(false);
    for (int g = 0; g < Tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = Tree->topLevelItem(g);
        bool any = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* row = group->child(i);
            const bool shown = text.isEmpty() || row->text(NameColumn).toLower().contains(text);
            row->setHidden(!shown);
            any = any || shown;
        }
        // A group with no matching row is hidden too, and comes back when the text is cleared.
        group->setHidden(!any);
    }
    Tree->setUpdatesEnabled(true);
}

void TFlowModelSettingsForm::FlowsModeClick() {
    if (rbNoFlows->isChecked()) {
        Tree->hide();
    } else {
        // Refilling is what switches between all flows and the room's flows; it also ticks every
        // listed row again.
        FillFlows(rbAllFlows->isChecked());
        Tree->show();
    }
    RequestRepaint();
}

void TFlowModelSettingsForm::SystemsViewClick() {
    chkHideWithFlow->setVisible(rbSystemHide->isChecked());
    // The highlight colour is offered in the view and shade modes. In the hiding mode its row
    // gives way to the check box.
    pnlSelectColor->setVisible(!rbSystemHide->isChecked());
    RequestRepaint();
}

// The systems page works with all layers shown, so the layer ticks are put aside on entry and
// brought back on leaving. Moving between the other two pages changes nothing.
void TFlowModelSettingsForm::PageChanging(int AFrom, int ATo) {
    const int systems = pgcMain->indexOf(tsSystems);
    if (ATo == systems) {
        // Must come before CheckAllDismount, which overwrites the ticks being saved.
        SaveDismountState();
        CheckAllDismount();
        if (!FSystemsFrame) CreateSystemsFrame();
    } else if (AFrom == systems) {
        RestoreDismountState();
    }
}

void TFlowModelSettingsForm::SaveDismountState() {
    QTreeWidgetItem* all = TreeDismount->topLevelItem(0);
    if (!all) return;
    // Only the layer rows are kept; the state of "Все" follows from them and is worked out again
    // on restoring.
    for (int i = 0; i < all->childCount() && i < CvPWorkspaceLayerCount; ++i)
        FState.Dismount[i] = all->child(i)->checkState(CheckColumn) == Qt::Checked;
}

void TFlowModelSettingsForm::RestoreDismountState() {
    QTreeWidgetItem* all = TreeDismount->topLevelItem(0);
    if (!all) return;
    FUpdating = true;
    for (int i = 0; i < all->childCount() && i < CvPWorkspaceLayerCount; ++i)
        all->child(i)->setCheckState(CheckColumn, FState.Dismount[i] ? Qt::Checked : Qt::Unchecked);
    FUpdating = false;
    // One call on the first row is enough to recompute "Все" from all its rows: saved ticks of on,
    // off, on, on, on make it partial. It also sends the repaint request.
    TickChanged(TreeDismount, all->child(0));
}

void TFlowModelSettingsForm::CheckAllDismount() {
    QTreeWidgetItem* all = TreeDismount->topLevelItem(0);
    if (!all) return;
    // Held to the end, so no repaint request leaves from here; the page change handler sends one
    // itself.
    FUpdating = true;
    all->setCheckState(CheckColumn, Qt::Checked);
    for (int i = 0; i < all->childCount(); ++i) all->child(i)->setCheckState(CheckColumn, Qt::Checked);
    FUpdating = false;
}

void TFlowModelSettingsForm::CreateSystemsFrame() {
    FSystemsFrame = new TUnmountSystemFrame(tsSystems);
    FSystemsFrame->setObjectName(QStringLiteral("FSystemsFrame"));
    // The stretch of 1 gives the frame the height left over by the controls above it.
    static_cast<QVBoxLayout*>(tsSystems->layout())->addWidget(FSystemsFrame, 1);
    FSystemsFrame->show();
    FSystemsProps.View = {uvAllowEmpty};
    // Without a variant, a room or a building room the frame is still created and shown, but isn't
    // opened on any lists.
    TCvPBuildingRoom* room = FFlow && FFlow->Room() ? FFlow->Room()->BuildingRoom() : nullptr;
    if (room)
        FSystemsFrame->Open(FSystemsProps, TSystemLists(&room->EngineeringSupportSystem(), &room->EngineeringSystem()));
    // Connected after Open, so that filling the two trees doesn't send repaint requests.
    for (QTreeWidget* tree :
         std::initializer_list<QTreeWidget*>{FSystemsFrame->EngineerTree->Tree, FSystemsFrame->TreeSys})
        connect(tree, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem*, int) { RequestRepaint(); });
    MessageBus().Send(TCvPVisualizeSystemTypes{});
}

TCvPWorkspaceLayers TFlowModelSettingsForm::DismountLayers() const {
    TCvPWorkspaceLayers layers;
    QTreeWidgetItem* all = TreeDismount->topLevelItem(0);
    if (!all) return layers;
    for (int i = 0; i < all->childCount(); ++i) {
        QTreeWidgetItem* row = all->child(i);
        // The layer comes from the row's own data and not from its position in the tree.
        const int layer = row->data(NameColumn, LayerRole).toInt();
        if (row->checkState(CheckColumn) == Qt::Checked && layer >= 0 && layer < 8)
            layers.Include(static_cast<TCvPWorkspaceLayer>(layer));
    }
    return layers;
}

std::vector<TCvPWasteFlow*> TFlowModelSettingsForm::TickedFlows() const {
    std::vector<TCvPWasteFlow*> flows;
    if (rbNoFlows->isChecked()) return flows;
    // Group rows drop out because they carry no flow. In the "Все потоки" mode the list also shows
    // flows the tables don't use; these are left out here even when ticked.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (TCvPWasteFlow* flow = FlowOf(*it); flow && (*it)->checkState(CheckColumn) == Qt::Checked && IsUsed(*flow))
            flows.push_back(flow);
    return flows;
}

// Builds the sets anew on every call. On the systems page the chosen elements come first, then the
// remaining ones when they are to be shaded or hidden, and the flow sets last. On the other pages
// there are flow sets only.
std::unique_ptr<TPLSuits> TFlowModelSettingsForm::BuildSuits() {
    auto suits = std::make_unique<TPLSuits>();
    std::set<TQsObject*> others;
    const bool systemsPage = pgcMain->currentWidget() == tsSystems;
    if (systemsPage && FSystemsFrame) {
        // Brings the frame's current choice into FSystemsProps, so it has to run before the two
        // lists are read.
        FSystemsFrame->Save(FSystemsProps);
        const std::vector<TQsObject*>& systems = FSystemsProps.EngineeringSystems;
        const std::vector<TQsObject*>& types = FSystemsProps.EngineeringTypes;
        // Systems and types share one set, since an element is tested against it by either link.
        // It may contain null, which is why the tests below check the link before looking it up.
        std::set<TQsObject*> chosenSet(systems.begin(), systems.end());
        chosenSet.insert(types.begin(), types.end());
        // A null entry in a list stands for elements that lack that link. With systems {A, null}
        // chosen, an element of A and an element without a system are both taken.
        const bool withoutSystem = std::count(systems.begin(), systems.end(), nullptr) > 0;
        const bool withoutType = std::count(types.begin(), types.end(), nullptr) > 0;
        std::vector<TQsObject*> chosen, other;
        TCvPBuildingRoom* room = FFlow && FFlow->Room() ? FFlow->Room()->BuildingRoom() : nullptr;
        auto* custom = room ? dynamic_cast<TCustomRoom*>(room->Obj()) : nullptr;
        if (custom && custom->Elements()) {
            const std::string typeAtt = ModelAttGuid("engineeringSupportSystemType");
            const std::string systemAtt = ModelAttGuid("engineerSystem");
            for (TQsObject* element : custom->Elements()->list()) {
                TQsObject* type = element->GetQsObjectLink(typeAtt);
                TQsObject* system = element->GetQsObjectLink(systemAtt);
                // One match is enough: an element whose system isn't chosen is still taken when
                // its type is, and the other way round.
                const bool isChosen = (type && chosenSet.count(type)) || (system && chosenSet.count(system)) ||
                                      (!system && withoutSystem) || (!type && withoutType);
                if (isChosen) {
                    chosen.push_back(element);
                } else if (!rbSystemView->isChecked()) {
                    // In the plain view mode the remaining elements are not collected, so they get
                    // no set of their own and nothing is held back from the flow sets.
                    other.push_back(element);
                    others.insert(element);
                }
            }
        }
        suits->Add(std::make_unique<TPLSuite>(chosen)).SetColor(ColorManager().Colors(scEngineerSystems));
        if (!other.empty()) {
            TPLSuite& rest = suits->Add(std::make_unique<TPLSuite>(other));
            if (rbSystemHide->isChecked()) {
                // Zero alpha makes the remaining elements fully transparent, so a colour would
                // have no effect; shading uses an alpha of 0.2 together with grey.
                rest.SetAlpha(0);
            } else {
                rest.SetAlpha(0.2f);
                rest.SetColor(OtherElementsColor);
            }
        }
    }
    // Away from the systems page the ticked flows are always added; on it the check box decides.
    if ((!systemsPage || chkSystemShowFlows->isChecked()) && FFlow)
        for (TCvPWasteFlow* flow : TickedFlows()) {
            std::vector<TQsObject*> objects = FFlow->Tables().ObjectsByWasteFlow(flow->Obj());
            // Takes the shaded or hidden elements out of the flow's set. Otherwise an element
            // meant to be hidden would also be listed for painting in its flow's colour.
            std::erase_if(objects, [&](TQsObject* o) { return others.count(o) > 0; });
            suits->Add(std::make_unique<TPLSuite>(std::move(objects))).SetColor(AlphaColorToColor(FlowColor(*flow)));
        }
    return suits;
}

// --- colours -------------------------------------------------------------------------------------------

void TFlowModelSettingsForm::PaintColorMark() {
    QPixmap mark(pbColor->size());
    // A new pixmap has undefined contents, so it is cleared before the circle is drawn.
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    DrawColorMark(p, QRect(QPoint(0, 0), pbColor->size()), ColorToAlphaColor(ColorManager().Colors(scEngineerSystems)));
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    pbColor->setPixmap(mark);
}

QWidget* TFlowModelSettingsForm::ColorPopup() const { return FPopup; }

void TFlowModelSettingsForm::OpenColorPopup(const QPoint& AScreenPos, bool AForFlow) {
    auto* popup = new TPopupColorSelectorForm(this);
    popup->Init();
    // The purpose is captured when the palette opens, so one palette class serves both flow
    // colours and the highlight colour. Capturing this is sound because the popup is a child of
    // the window.
    popup->OnColorSelect = [this, AForFlow](QObject*, TColor color) {
        if (AForFlow)
            FlowColorSelected(color);
        else
            SelectionColorSelected(color);
    };
    // A guarded pointer, so ColorPopup() returns null once the popup is destroyed.
    FPopup = popup;
    popup->ShowAt(AScreenPos);
}

void TFlowModelSettingsForm::TreeMouseDown(QTreeWidgetItem* row, int column, int xInCell) {
    // Accepts offsets 0 to 19 in the name cell of a flow row; group rows, the tick column and the
    // name text open no palette.
    if (column != NameColumn || !FlowOf(row) || xInCell < 0 || xInCell >= MarkWidth) return;
    // The palette reports only a colour, so the row is remembered here for FlowColorSelected.
    FColorNode = row;
    const QRect cell = Tree->visualItemRect(row);
    OpenColorPopup(Tree->viewport()->mapToGlobal(cell.bottomLeft()), true);
}

void TFlowModelSettingsForm::SystemColorMouseDown() {
    OpenColorPopup(pbColor->mapToGlobal(QPoint(0, pbColor->height())), false);
}

void TFlowModelSettingsForm::FlowColorSelected(TColor AColor) {
    // If the list was refilled while the palette was open, FColorNode is null and no flow's colour
    // is changed.
    if (TCvPWasteFlow* flow = FlowOf(FColorNode))
        ColorManager().Category(cckWasteFlow).Update(*flow, ColorToAlphaColor(AColor));
    // The colour is kept in the colour manager and not in the row, so the tree gets no change
    // signal and must be redrawn explicitly.
    Tree->viewport()->update();
    RequestRepaint();
}

void TFlowModelSettingsForm::SelectionColorSelected(TColor AColor) {
    // Stored first, since PaintColorMark reads the colour back from the manager, as BuildSuits
    // does at the next repaint.
    ColorManager().SetColors(scEngineerSystems, AColor);
    PaintColorMark();
    RequestRepaint();
}

}  // namespace cvp
