#include "engine/forms/styles/FormStylesBase.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/AppUi.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

// --- the tool window -----------------------------------------------------------------------

namespace {

// Brings the layouts below w up to date at once, the innermost first, so that w's size hint
// takes in what its controls were just given (Qt otherwise does it level by level in posted
// events).
void SettleLayouts(QWidget& w) {
    for (QObject* o : w.children())
        if (o->isWidgetType()) SettleLayouts(*static_cast<QWidget*>(o));
    if (QLayout* l = w.layout()) l->activate();
}

}  // namespace

TStyleToolWindow::TStyleToolWindow(QWidget* parentForm) : TAppChildForm(parentForm) {}

TStylesManager* TStyleToolWindow::StylesManager() const { return Styles ? Styles->StylesManager : nullptr; }

IAppUi& TStyleToolWindow::Ui() const { return CADApplication()->Ui(); }

void TStyleToolWindow::showEvent(QShowEvent* e) {
    TAppChildForm::showEvent(e);
    FormShow();
    if (FGrown) return;
    FGrown = true;
    // Opened the first time, the window also takes in what the lists just filled ask for.
    SettleLayouts(*this);
    QSize first = size().expandedTo(sizeHint());
    if (QScreen* s = screen()) first = first.boundedTo(s->availableGeometry().size());
    resize(first.expandedTo(size()));
}

void TStyleToolWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    FormHide();
}

void TStyleToolWindow::closeEvent(QCloseEvent* e) {
    // Closing hides the window; it stays for the next opening.
    if (!FormCloseQuery())
        e->ignore();
    else
        TAppChildForm::closeEvent(e);
}

// --- the style window ----------------------------------------------------------------------

namespace {

QToolButton* StripButton(QWidget* parent, const char* glyph, const std::string& hint) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(glyph));
    b->setFixedSize(21, 21);
    if (!hint.empty()) b->setToolTip(QString::fromStdString(LocStrings().L(hint)));
    return b;
}

}  // namespace

TStylesForm::TStylesForm(QWidget* parentForm, TStyleWindowKind kind)
    : TStyleToolWindow(parentForm), FKind(std::move(kind)) {
    setObjectName(QString::fromStdString(FKind.ClassName.substr(1)));
    setWindowTitle(QString::fromStdString(LocStrings().L(FKind.Caption)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;
    StylesTL = new QTreeWidget(this);
    StylesTL->setHeaderHidden(true);
    StylesTL->setRootIsDecorated(false);
    StylesTL->setColumnCount(1);
    StylesTL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StylesTL->setFixedWidth(129);
    left->addWidget(StylesTL, 1);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(2);
    NewBtn = StripButton(this, "+", "Добавить стиль");
    DeleteBtn = StripButton(this, "×", "Удалить стиль");
    SaveBtn = StripButton(this, "✓", "Сохранить");
    RestoreBtn = StripButton(this, "↶", "Восстановить");
    ImportBtn = StripButton(this, "⇩", "Импорт");
    ImportBtn->hide();
    for (QToolButton* b : {NewBtn, DeleteBtn, SaveBtn, RestoreBtn, ImportBtn}) strip->addWidget(b);
    strip->addStretch();
    left->addLayout(strip);
    row->addLayout(left);
    FEditors = new QWidget(this);
    row->addWidget(FEditors, 1);
    SaveBtn->setEnabled(false);

    connect(NewBtn, &QToolButton::clicked, this, [this] { NewBtnClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(RestoreBtn, &QToolButton::clicked, this, [this] { RestoreBtnClick(); });
    connect(StylesTL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (!FFilling && cur) StylesTLFocusedNodeChanged(StylesTL->indexOfTopLevelItem(cur));
    });
    connect(StylesTL, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int) { StylesTLClick(StylesTL->indexOfTopLevelItem(it)); });
    connect(StylesTL, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it, int) { StylesTLDblClick(StylesTL->indexOfTopLevelItem(it)); });
    connect(StylesTL, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int) {
        if (FFilling) return;
        FRenameEditing = false;
        StylesTLEdited(StylesTL->indexOfTopLevelItem(it), it->text(0).toStdString());
    });
    if (FKind.ListEvent)
        Events.*FKind.ListEvent = [this] {
            if (!FOwnListDetached) FillStylesList();
        };
    LocStrings().LocalizeForm(this);
}

TStylesForm::~TStylesForm() = default;

void TStylesForm::FillStyleNames(QComboBox& box, const TNamedObjectsCollection* styles,
                                 const std::string* current) const {
    const QSignalBlocker b(&box);
    box.clear();
    box.addItem(QString::fromStdString(Styles->NoStyleText));
    if (styles)
        for (int i = 1; i < styles->Count(); ++i) box.addItem(QString::fromStdString(styles->GetObjectName(i)));
    if (current)
        box.setCurrentIndex(std::max(current->empty() ? 0 : box.findText(QString::fromStdString(*current)), 0));
}

void TStylesForm::ShowUnitLabels(const std::vector<QLabel*>& labels, bool fractions) {
    for (QLabel* u : labels) {
        u->setText(fractions ? "*" : QString::fromStdString(LocStrings().L("мм")));
        u->setStyleSheet(fractions ? "QLabel { color: blue; font-weight: bold; }" : "QLabel { color: black; }");
    }
}

const TColorTable* TStylesForm::ColorTable() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->ColorTable : nullptr;
}

void TStylesForm::WithoutOwnList(const std::function<void()>& f) {
    const bool was = FOwnListDetached;
    FOwnListDetached = true;
    try {
        f();
    } catch (...) {
        FOwnListDetached = was;
        throw;
    }
    FOwnListDetached = was;
}

int TStylesForm::RowCount() const { return StylesTL->topLevelItemCount(); }

int TStylesForm::FocusedRow() const {
    QTreeWidgetItem* it = StylesTL->currentItem();
    return it ? StylesTL->indexOfTopLevelItem(it) : -1;
}

std::string TStylesForm::RowText(int row) const {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    return it ? it->text(0).toStdString() : std::string();
}

bool TStylesForm::RowBlue(int row) const {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    return it && it->foreground(0).color() == QColor(Qt::blue);
}

bool TStylesForm::RowBold(int row) const {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    return it && it->font(0).bold();
}

void TStylesForm::SetRowText(int row, const std::string& text) {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    if (!it) return;
    const bool was = FFilling;
    FFilling = true;
    it->setText(0, QString::fromStdString(text));
    FFilling = was;
}

void TStylesForm::FocusRow(int row) {
    const bool was = FFilling;
    FFilling = true;
    StylesTL->setCurrentItem(row >= 0 ? StylesTL->topLevelItem(row) : nullptr);
    FFilling = was;
}

std::shared_ptr<TNamedObject> TStylesForm::StyleOfRow(int row) const {
    TNamedObjectsCollection* c = Collection();
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    if (!c || !it) return nullptr;
    // Rows are keyed by the name the style had when the row was made.
    const std::string key = it->data(0, Qt::UserRole).toString().toStdString();
    std::shared_ptr<TNamedObject> obj = c->GetObjectByIndex(row);
    if (obj && obj->Name() == key) return obj;
    if (!c->GetObject(key, obj)) return nullptr;
    return obj;
}

bool TStylesForm::RowPendingRename(int row) const {
    if (!FKind.PendingRename) return false;
    const std::shared_ptr<TNamedObject> s = StyleOfRow(row);
    return s && !s->Name().empty() && RowText(row) != s->Name();
}

std::shared_ptr<TNamedObject> TStylesForm::ChooseSelected() const {
    TNamedObjectsCollection* c = Collection();
    if (!c) return nullptr;
    if (FSelectedStyle) {
        std::shared_ptr<TNamedObject> obj;
        if (c->GetObject(FSelectedStyle->Name(), obj)) return obj;
        return c->GetObjectByIndex(0);
    }
    return c->ActiveObject();
}

void TStylesForm::FillStylesList() {
    TNamedObjectsCollection* c = Collection();
    const bool was = FFilling;
    FFilling = true;
    if (!c) {
        StylesTL->clear();
        FSelectedStyle.reset();
        FFilling = was;
        return;
    }
    // The rows are rebuilt whenever they no longer stand for the collection's styles in order;
    // otherwise they are kept (with a rename that waits for Save).
    bool same = RowCount() == c->Count();
    for (int i = 0; same && i < c->Count(); ++i)
        same = StylesTL->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() == c->GetObjectName(i);
    if (!same) {
        StylesTL->clear();
        for (int i = 0; i < c->Count(); ++i) {
            const std::string name = c->GetObjectName(i);
            auto* it = new QTreeWidgetItem(StylesTL);
            const bool isDefault = FKind.DefaultRow && i == 0;
            it->setText(0, QString::fromStdString(isDefault ? (Styles ? Styles->NoStyleText : std::string()) : name));
            it->setData(0, Qt::UserRole, QString::fromStdString(name));
            if (!isDefault) it->setFlags(it->flags() | Qt::ItemIsEditable);
        }
    }
    FFilling = was;
    FSelectedStyle = ChooseSelected();
    ListFilled();
    int focus = -1;
    for (int i = 0; FSelectedStyle && i < RowCount(); ++i)
        if (StyleOfRow(i) == FSelectedStyle) focus = i;
    FocusRow(focus);
    UpdateForm();
    Selected = false;
}

void TStylesForm::UpdateForm() {
    if (FSelectedStyle) {
        Updating = true;
        try {
            ShowStyle();
        } catch (...) {
            Updating = false;
            throw;
        }
        Updating = false;
    }
    CheckStyle();
}

void TStylesForm::CheckStyle() {
    const TNamedObject* s = FSelectedStyle.get();
    const int row = FocusedRow();
    const bool pending = row >= 0 && RowPendingRename(row);
    if (!s || s->Name().empty() || (FKind.DefaultRow && Collection() && s == Collection()->GetObjectByIndex(0).get())) {
        SaveBtn->setEnabled(false);
        DeleteBtn->setEnabled(false);
        RestoreBtn->setEnabled(false);
    } else {
        DeleteBtn->setEnabled(true);
        const bool changed = s->Modified() || pending;
        SaveBtn->setEnabled(FKind.SaveNeedsModified ? changed : changed || s->IsNew());
        RestoreBtn->setEnabled(changed && !s->IsNew());
    }
    // The marks of every row.
    TNamedObjectsCollection* c = Collection();
    const bool was = FFilling;
    FFilling = true;
    for (int i = 0; i < RowCount(); ++i) {
        QTreeWidgetItem* it = StylesTL->topLevelItem(i);
        const std::shared_ptr<TNamedObject> rs = StyleOfRow(i);
        const bool isDefault = FKind.DefaultRow && i == 0;
        bool blue = false;
        if (rs && !isDefault) blue = rs->Modified() || RowPendingRename(i) || (!FKind.SaveNeedsModified && rs->IsNew());
        it->setForeground(0, QColor(blue ? Qt::blue : Qt::black));
        QFont f = it->font(0);
        f.setBold(rs && c && rs == c->ActiveObject());
        it->setFont(0, f);
    }
    FFilling = was;
}

void TStylesForm::StylesTLFocusedNodeChanged(int row) {
    Selected = false;
    FRenameEditing = false;
    if (FocusedRow() != row) FocusRow(row);
    FSelectedStyle = StyleOfRow(row);
    UpdateForm();
}

void TStylesForm::StylesTLClick(int row) {
    if (row < 0 || FocusedRow() < 0) {
        Selected = false;
        FRenameEditing = false;
        return;
    }
    if (FKind.DefaultRow && row == 0) {
        // The default style keeps its name.
        Selected = false;
        FRenameEditing = false;
        return;
    }
    if (!Selected) {
        Selected = true;
        return;
    }
    FRenameEditing = true;
    if (isVisible()) StylesTL->editItem(StylesTL->topLevelItem(row), 0);
}

void TStylesForm::StylesTLEdited(int row, const std::string& text) {
    FRenameEditing = false;
    const std::shared_ptr<TNamedObject> s = StyleOfRow(row);
    TNamedObjectsCollection* c = Collection();
    if (!s || !c) return;
    SetRowText(row, text);
    // An empty name or one that another style holds (in any case) gives the old name back.
    std::shared_ptr<TNamedObject> other;
    if (text.empty() || (c->GetObject(text, other) && other != s)) {
        SetRowText(row, s->Name());
        CheckStyle();
        return;
    }
    if (!FKind.PendingRename) {
        s->SetName(text);
        // The row's key follows the style.
        if (QTreeWidgetItem* it = StylesTL->topLevelItem(row))
            it->setData(0, Qt::UserRole, QString::fromStdString(text));
        if (OnRename) OnRename(StylesTL);
    }
    CheckStyle();
}

void TStylesForm::StylesTLDblClick(int row) {
    Selected = false;
    FRenameEditing = false;
    TNamedObjectsCollection* c = Collection();
    const std::shared_ptr<TNamedObject> s = StyleOfRow(row);
    if (!c || !s) return;
    WithoutOwnList([&] {
        c->SetActive(s->Name(), true);
        // Through the collection, so that the drawing re-stores what uses the style and knows it
        // must save it.
        c->Accept(*s, false);
    });
    CheckStyle();
}

void TStylesForm::NewBtnClick() {
    TNamedObjectsCollection* c = Collection();
    if (!c) return;
    const std::string base = LocStrings().L(FKind.NewNameBase);
    std::string name;
    for (int n = 1;; ++n) {
        name = base + std::to_string(n);
        if (c->IsExist(name) < 0) break;
    }
    std::shared_ptr<TNamedObject> s = MakeStyle(name);
    if (!s) return;
    c->AddObject(s);
    FSelectedStyle = s;
    const bool was = FFilling;
    FFilling = true;
    auto* it = new QTreeWidgetItem(StylesTL);
    it->setText(0, QString::fromStdString(name));
    it->setData(0, Qt::UserRole, QString::fromStdString(name));
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    FFilling = was;
    FocusRow(RowCount() - 1);
    Selected = false;
    UpdateForm();
}

void TStylesForm::DeleteBtnClick() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !FSelectedStyle || FSelectedStyle->Name().empty()) return;
    if (!c->Delete(FSelectedStyle->Name(), true, true)) return;
    // Without a listener of the collection the rows are brought up to date here.
    FillStylesList();
}

void TStylesForm::SaveBtnClick() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !FSelectedStyle) return;
    const int row = FocusedRow();
    WithoutOwnList([&] {
        if (FKind.PendingRename && row >= 0 && RowPendingRename(row)) {
            FSelectedStyle->SetName(RowText(row));
            StylesTL->topLevelItem(row)->setData(0, Qt::UserRole, QString::fromStdString(RowText(row)));
        }
        c->Accept(*FSelectedStyle, true);
    });
    CheckStyle();
}

void TStylesForm::RestoreBtnClick() {
    TNamedObjectsCollection* c = Collection();
    const int row = FocusedRow();
    if (!c || !FSelectedStyle || row < 0) return;
    WithoutOwnList([&] {
        if (FKind.RestoreDirect)
            FSelectedStyle->Undo();
        else {
            c->Undo(*FSelectedStyle, true);
            if (OnEdit) OnEdit(StylesTL);
        }
    });
    SetRowText(row, FSelectedStyle->Name());
    StylesTL->topLevelItem(row)->setData(0, Qt::UserRole, QString::fromStdString(FSelectedStyle->Name()));
    UpdateForm();
}

void TStylesForm::Edited(QObject* sender) {
    if (Updating) return;
    CheckStyle();
    if (OnEdit) OnEdit(sender);
}

bool TStylesForm::FormCloseQuery() {
    TNamedObjectsCollection* c = Collection();
    if (!c || !c->IsNeedSave()) return true;
    const TMessageAnswer a = Ui().Ask(LocStrings().L(FKind.Caption), LocStrings().L("Сохранить изменения?"), true);
    if (a == TMessageAnswer::Yes) {
        // Each changed style through the collection, so that the drawing re-stores what uses it.
        WithoutOwnList([&] {
            for (int i = 0; i < c->Count(); ++i) {
                const std::shared_ptr<TNamedObject> s = c->GetObjectByIndex(i);
                if (s && !s->Name().empty() && (s->IsNew() || s->Modified())) c->Accept(*s, false);
            }
        });
        if (c->OnChangeList) c->OnChangeList();
        return true;
    }
    if (a == TMessageAnswer::No) {
        c->UndoAll();
        return true;
    }
    return false;
}

void TStylesForm::FormShow() { FillStylesList(); }

void TStylesForm::FormHide() { FSelectedStyle.reset(); }

}  // namespace cvp
