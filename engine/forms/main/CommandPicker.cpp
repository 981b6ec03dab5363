/*
 * Builds the picker's widgets and turns a focused row into command text. ListCommands fills the
 * command list. Focusing a row there runs CommandFocused, which offers the first parameter's
 * values, and focusing one of those runs Param1Focused, which fills the second list. Each step
 * sends the text composed so far through OnText. Open runs the same chain from an existing line:
 * it stores the parsed key and values, and ListCommands and MatchParams then focus the matching
 * rows. FFilling is the shared guard: while it is set, changes of the current row are ignored, so
 * refilling a list writes no text.
 */
#include "engine/forms/main/CommandPicker.h"

#include "engine/app/commands/CommandManager.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

namespace {

const char* const AllText = "Все";
// Data kept on the rows beside the shown text: the command's key and definition pointer in the
// command list, the raw value in the parameter lists. Texts are composed from these, because a row
// may show a description instead.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int DefRole = Qt::UserRole + 2;
constexpr int ValueRole = Qt::UserRole + 3;

QTreeWidget* MakeList(QWidget* parent, const char* name) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setColumnCount(1);
    t->setRootIsDecorated(false);
    t->header()->setStretchLastSection(true);
    return t;
}

}  // namespace

TCommandPicker::TCommandPicker(TCommandManager& commands, bool withCategoryCombo, bool caseBlind, QWidget* parent)
    : QFrame(parent), FCommands(commands), FCaseBlind(caseBlind) {
    setObjectName("pnlCommands");
    setMinimumSize(320, 200);
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    if (withCategoryCombo) {
        auto* top = new QHBoxLayout();
        top->addWidget(new QLabel(QString::fromUtf8("Категория:"), this));
        cbCategory = new QComboBox(this);
        cbCategory->setObjectName("cbCategory");
        top->addWidget(cbCategory, 1);
        outer->addLayout(top);
        std::vector<std::string> cats;
        for (const TCategory& c : commands.Categories()) cats.push_back(c.name);
        SetCategories(cats);
        // activated comes from the user's choice only, so Open can set the combo's index without
        // listing the commands a second time.
        connect(cbCategory, &QComboBox::activated, this, [this](int) {
            // Without a remembered key ListCommands focuses nothing, so choosing a category starts
            // with no command selected.
            FKey.clear();
            FCategory = cbCategory->currentText().toStdString();
            ListCommands(FCategory);
            if (OnText && !FKey.empty()) OnText(FKey);
        });
    }
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QString::fromUtf8("Команды:"), left));
    tlCommands = MakeList(left, "tlCommands");
    tlCommands->setHeaderHidden(true);
    // Rows are ordered by their shown description. The parameter lists are left unsorted and keep
    // the order of the definition's values.
    tlCommands->setSortingEnabled(true);
    tlCommands->sortByColumn(0, Qt::AscendingOrder);
    ll->addWidget(tlCommands, 1);
    CommandCaption = new QLabel(left);
    CommandCaption->setObjectName("CommandCaption");
    CommandCaption->setWordWrap(true);
    QFont bold = CommandCaption->font();
    bold.setBold(true);
    CommandCaption->setFont(bold);
    ll->addWidget(CommandCaption);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel(QString::fromUtf8("Параметры:"), right));
    splParams = new QSplitter(Qt::Horizontal, right);
    splParams->setObjectName("splParams");
    tlParams1 = MakeList(splParams, "tlParams1");
    tlParams2 = MakeList(splParams, "tlParams2");
    rl->addWidget(splParams, 1);
    lblParamDescription = new QLabel(right);
    lblParamDescription->setObjectName("lblParamDescription");
    lblParamDescription->setWordWrap(true);
    lblParamDescription->setFont(bold);
    rl->addWidget(lblParamDescription);
    outer->addWidget(split, 1);
    // Needs both parameter lists and the description label to exist, so it comes after they are
    // built; the panel starts with the parameter lists hidden.
    ClearParams();
    connect(tlCommands, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) CommandFocused();
    });
    connect(tlParams1, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) Param1Focused();
    });
    connect(tlParams2, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) Param2Focused();
    });
    for (QTreeWidget* t : {tlCommands, tlParams1, tlParams2})
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this] { DoubleClick(); });
}

// Does nothing in the list form, which has no combo. The names are sorted on their own and the
// entry for all commands is put before them, so it stays at index 0, which Open relies on.
void TCommandPicker::SetCategories(std::vector<std::string> categories) {
    if (!cbCategory) return;
    std::sort(categories.begin(), categories.end());
    cbCategory->clear();
    cbCategory->addItem(QString::fromUtf8(AllText));
    for (const std::string& c : categories) cbCategory->addItem(Q(c));
}

bool TCommandPicker::Same(const std::string& a, const std::string& b) const {
    return FCaseBlind ? utf8::Upper(a) == utf8::Upper(b) : a == b;
}

void TCommandPicker::SetText(const std::string& text) {
    if (OnText) OnText(text);
}

// Lists the commands, then restores the remembered one if it is in the category. The list of all
// commands returns before that step and leaves nothing focused.
void TCommandPicker::ListCommands(const std::string& category) {
    FFilling = true;
    tlCommands->clear();
    ClearParams();
    CommandCaption->clear();
    const bool all = category.empty() || category == AllText;
    for (std::size_t i = 0; i < FCommands.CommandsCount(); ++i) {
        TCommandDef* d = FCommands.CommandDefAt(i);
        if (!all && d->Category != category) continue;
        auto* row = new QTreeWidgetItem(tlCommands);
        row->setText(0, Q(d->Description));
        row->setData(0, KeyRole, Q(d->Name));
        // The row borrows the manager's definition and does not own it; FocusedDef reads the
        // pointer back, so the definition must outlive the row.
        row->setData(0, DefRole, QVariant::fromValue(static_cast<void*>(d)));
    }
    tlCommands->setCurrentItem(nullptr);
    // Cleared before the search below, because focusing the remembered row has to run
    // CommandFocused, which fills the parameter lists that MatchParams searches.
    FFilling = false;
    if (all) return;
    // The remembered command and its values.
    for (int i = 0; i < tlCommands->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tlCommands->topLevelItem(i);
        if (!FKey.empty() && Same(row->data(0, KeyRole).toString().toStdString(), FKey)) {
            tlCommands->setCurrentItem(row);
            tlCommands->scrollToItem(row, QAbstractItemView::PositionAtTop);
            MatchParams();
            return;
        }
    }
}

// Focuses the rows of the values parsed by Open. A first value that is not in the list ends the
// search, since the second list is filled only once a first value has focus.
void TCommandPicker::MatchParams() {
    // isHidden tells whether the list itself was hidden, not whether it is on screen, so the test
    // also works before the popup is shown.
    if (FParams.empty() || tlParams1->isHidden()) return;
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < tlParams1->topLevelItemCount() && !first; ++i)
        if (Same(tlParams1->topLevelItem(i)->data(0, ValueRole).toString().toStdString(), FParams[0]))
            first = tlParams1->topLevelItem(i);
    if (!first) return;
    // Runs Param1Focused through the signal, which refills the second list; the search for the
    // second value must therefore come after this.
    tlParams1->setCurrentItem(first);
    tlParams1->scrollToItem(first, QAbstractItemView::PositionAtTop);
    if (FParams.size() < 2 || tlParams2->isHidden()) return;
    for (int i = 0; i < tlParams2->topLevelItemCount(); ++i)
        if (Same(tlParams2->topLevelItem(i)->data(0, ValueRole).toString().toStdString(), FParams[1])) {
            tlParams2->setCurrentItem(tlParams2->topLevelItem(i));
            tlParams2->scrollToItem(tlParams2->topLevelItem(i), QAbstractItemView::PositionAtTop);
            return;
        }
}

// Forgets the previous command first, so a text that does not parse cannot bring back an old key
// or its values.
void TCommandPicker::Open(const std::string& text, const std::string& listCategory) {
    CommandCaption->clear();
    lblParamDescription->clear();
    FKey.clear();
    FCategory.clear();
    FParams.clear();
    std::string key, cat;
    TStringArray params;
    const bool parsed = !text.empty() && FCommands.ParseCommand(text, key, cat, params);
    if (parsed) {
        FKey = key;
        FCategory = cat;
        FParams.assign(params.begin(), params.end());
    }
    if (cbCategory) {
        const int at = parsed ? cbCategory->findText(Q(FCategory)) : 0;
        // A category the combo does not hold shows the first entry, while the list below is still
        // filled from the parsed category.
        cbCategory->setCurrentIndex(at < 0 ? 0 : at);
        ListCommands(parsed ? FCategory : AllText);
        return;
    }
    if (!parsed) {
        // In the list form, only an empty text lists the owner's category. A text that does not
        // parse keeps the rows already there and just loses the focus.
        if (text.empty()) ListCommands(listCategory);
        tlCommands->setCurrentItem(nullptr);
        return;
    }
    ListCommands(FCategory);
}

TCommandDef* TCommandPicker::FocusedDef() const {
    QTreeWidgetItem* row = tlCommands->currentItem();
    return row ? static_cast<TCommandDef*>(row->data(0, DefRole).value<void*>()) : nullptr;
}

void TCommandPicker::ClearParams() {
    // The guard's old value is restored instead of false, because ListCommands calls this in the
    // middle of its own filling and must stay guarded afterwards.
    const bool was = FFilling;
    FFilling = true;
    tlParams1->clear();
    tlParams2->clear();
    tlParams1->hide();
    tlParams2->hide();
    lblParamDescription->clear();
    FFilling = was;
}

// Fills one list with the values of the parameter at the level, counted from 0. The level must be
// below the number of parameters; the callers check this.
void TCommandPicker::FillParams(QTreeWidget* list, const TCommandDef& def, std::size_t level) {
    const bool was = FFilling;
    FFilling = true;
    list->clear();
    const TParameterDef& p = def.Parameters[level];
    list->setHeaderLabels({Q(p.Name)});
    for (std::size_t i = 0; i < p.Values.size(); ++i) {
        auto* row = new QTreeWidgetItem(list);
        // Descriptions may be fewer than values: with values A and B and the single description
        // First, the rows read First and B.
        const bool described = !p.Descriptions.empty() && i < p.Descriptions.size();
        row->setText(0, Q(described ? p.Descriptions[i] : p.Values[i]));
        row->setData(0, ValueRole, Q(p.Values[i]));
    }
    list->setCurrentItem(nullptr);
    FFilling = was;
}

// Starts the text again from the bare key; values join it as rows of the parameter lists are
// focused. With no row focused it only clears the parameters and sends no text.
void TCommandPicker::CommandFocused() {
    ClearParams();
    TCommandDef* d = FocusedDef();
    if (!d) return;
    // Remembered so that a later ListCommands on this command's category can focus it again.
    FKey = d->Name;
    CommandCaption->setText(Q(d->Name));
    SetText(d->Name);
    if (d->Parameters.empty() || d->Parameters[0].Values.empty()) return;
    FillParams(tlParams1, *d, 0);
    tlParams1->show();
    if (d->Parameters.size() >= 2 && !d->Parameters[1].Values.empty()) {
        // Two lists side by side, half the width each; the second fills when a first value is focused.
        tlParams2->setHeaderLabels({Q(d->Parameters[1].Name)});
        tlParams2->show();
        // The second half takes the odd pixel: 301 gives 150 and 151. The minimum of 2 keeps both
        // sizes above zero while the splitter has no width yet.
        const int w = std::max(2, splParams->width());
        splParams->setSizes({w / 2, w - w / 2});
    }
}

void TCommandPicker::Param1Focused() {
    TCommandDef* d = FocusedDef();
    QTreeWidgetItem* v1 = tlParams1->currentItem();
    if (!d || !v1) return;
    std::string label = " " + v1->data(0, ValueRole).toString().toStdString();
    // Read before the refill below, which drops the second list's focus.
    if (!tlParams2->isHidden() && tlParams2->currentItem())
        label += " " + tlParams2->currentItem()->data(0, ValueRole).toString().toStdString();
    lblParamDescription->setText(Q(label));
    SetText(d->Name + label);
    if (d->Parameters.size() < 2) {
        tlParams2->hide();
        return;
    }
    if (!d->Parameters[1].Values.empty()) FillParams(tlParams2, *d, 1);
}

// Composes the whole line again from the focused rows: key K with values 1 and 2 gives "K 1 2".
// Without a first value nothing is sent, as the second would land in its place.
void TCommandPicker::Param2Focused() {
    TCommandDef* d = FocusedDef();
    QTreeWidgetItem* v1 = tlParams1->currentItem();
    if (!d || !v1) return;
    std::string text = d->Name + " " + v1->data(0, ValueRole).toString().toStdString();
    if (QTreeWidgetItem* v2 = tlParams2->currentItem()) text += " " + v2->data(0, ValueRole).toString().toStdString();
    SetText(text);
}

std::vector<std::string> TCommandPicker::CommandRows() const {
    std::vector<std::string> out;
    for (int i = 0; i < tlCommands->topLevelItemCount(); ++i)
        out.push_back(tlCommands->topLevelItem(i)->text(0).toStdString());
    return out;
}

// Level 1 is the first list; any other number means the second. ParamListShown and FocusParam
// choose the same way.
std::vector<std::string> TCommandPicker::ParamRows(int level) const {
    const QTreeWidget* t = level == 1 ? tlParams1 : tlParams2;
    std::vector<std::string> out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) out.push_back(t->topLevelItem(i)->text(0).toStdString());
    return out;
}

bool TCommandPicker::ParamListShown(int level) const { return !(level == 1 ? tlParams1 : tlParams2)->isHidden(); }

std::string TCommandPicker::FocusedKey() const {
    QTreeWidgetItem* row = tlCommands->currentItem();
    return row ? row->data(0, KeyRole).toString().toStdString() : std::string();
}

std::string TCommandPicker::Category() const {
    return cbCategory ? cbCategory->currentText().toStdString() : FCategory;
}

// Takes the first row with this exact description. The change of focus runs CommandFocused as a
// user's click would; a row that already has the focus raises no signal and sends no text.
bool TCommandPicker::FocusCommand(const std::string& description) {
    for (int i = 0; i < tlCommands->topLevelItemCount(); ++i)
        if (tlCommands->topLevelItem(i)->text(0).toStdString() == description) {
            tlCommands->setCurrentItem(tlCommands->topLevelItem(i));
            return true;
        }
    return false;
}

bool TCommandPicker::FocusParam(int level, const std::string& shown) {
    QTreeWidget* t = level == 1 ? tlParams1 : tlParams2;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        if (t->topLevelItem(i)->text(0).toStdString() == shown) {
            t->setCurrentItem(t->topLevelItem(i));
            return true;
        }
    return false;
}

// The text has already gone out when the row got its focus, so only closing is left, and that is
// up to the owner through OnClose.
void TCommandPicker::DoubleClick() {
    if (OnClose) OnClose();
}

}  // namespace cvp
