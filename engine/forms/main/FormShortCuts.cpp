#include "engine/forms/main/FormShortCuts.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/forms/main/CommandPicker.h"
#include "engine/views/ListColumns.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

namespace {

constexpr std::uint16_t ShiftBit = 0x2000, CtrlBit = 0x4000, AltBit = 0x8000;
constexpr std::uint16_t BackQuote = 192;

// The combo's entries after the letters, with their keys.
constexpr std::pair<const char*, std::uint16_t> Specials[] = {
    {"Space", 32}, {"PgUp", 33}, {"PgDn", 34}, {"End", 35}, {"Home", 36}, {"Ins", 45}, {"Del", 46}, {"`", BackQuote}};

std::string KeyName(std::uint16_t key) {
    if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
    for (const auto& [name, k] : Specials)
        if (k == key) return name;
    static const std::pair<std::uint16_t, const char*> others[] = {
        {8, "BkSp"}, {9, "Tab"}, {13, "Enter"}, {27, "Esc"}, {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"}};
    for (const auto& [k, name] : others)
        if (k == key) return name;
    return key ? "#" + std::to_string(key) : "";
}

}  // namespace

std::uint16_t ShortCutKeyOfEntry(int index) {
    if (index >= 0 && index <= 11) return static_cast<std::uint16_t>(index + 112);
    if (index >= 12 && index <= 37) return static_cast<std::uint16_t>(index + 53);
    if (index >= 38 && index <= 45) return Specials[index - 38].second;
    return 0;
}

int ShortCutEntryOfKey(std::uint16_t key) {
    for (int i = 0; i <= 45; ++i)
        if (ShortCutKeyOfEntry(i) == key) return i;
    return -1;
}

std::string ShortCutText(std::uint16_t value) {
    const std::uint16_t key = value & 0xFF;
    if (key == BackQuote) return "`";
    if (value == 0) return "";
    std::string s;
    if (value & ShiftBit) s += "Shift+";
    if (value & CtrlBit) s += "Ctrl+";
    if (value & AltBit) s += "Alt+";
    return s + KeyName(key);
}

TShortCutsForm::TShortCutsForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("ShortCutsForm");
    setWindowTitle(Q("Горячие клавиши"));
    setMinimumSize(400, 190);
    resize(468, 704);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    // Never narrower than its controls need: their texts are not cut off.
    lay->setSizeConstraint(QLayout::SetMinimumSize);
    auto* top = new QHBoxLayout;
    btnDefault = new QPushButton(Q("По умолчанию"), this);
    chbxCtrl = new QCheckBox("Ctrl", this);
    chbxShift = new QCheckBox("Shift", this);
    chbxAlt = new QCheckBox("Alt", this);
    cbKey = new QComboBox(this);
    for (int i = 0; i <= 45; ++i) cbKey->addItem(Q(KeyName(ShortCutKeyOfEntry(i))));
    cbKey->setCurrentIndex(-1);
    btnNew = new QPushButton("+", this);
    btnNew->setToolTip(Q("Добавить"));
    btnDelete = new QPushButton("-", this);
    btnDelete->setToolTip(Q("Удалить"));
    btnSave = new QPushButton("✓", this);
    btnSave->setToolTip(Q("Сохранить"));
    for (QPushButton* b : {btnNew, btnDelete, btnSave}) {
        b->setEnabled(false);
        b->setMaximumWidth(36);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnDefault, chbxCtrl, chbxShift, chbxAlt, cbKey, btnNew, btnDelete, btnSave})
        top->addWidget(w);
    lay->addLayout(top);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(Q("Команда:"), this), 0, 0);
    peCommand = new QLineEdit(this);
    peCommand->setToolTip(Q("Выбрать команду"));
    btnPickCommand = new QToolButton(this);
    btnPickCommand->setText("...");
    btnPickCommand->setToolTip(Q("Выбрать команду"));
    auto* cmdRow = new QHBoxLayout;
    cmdRow->setSpacing(0);
    cmdRow->addWidget(peCommand);
    cmdRow->addWidget(btnPickCommand);
    fields->addLayout(cmdRow, 0, 1);
    fields->addWidget(new QLabel(Q("Описание:"), this), 1, 0);
    teDescription = new QLineEdit(this);
    teDescription->setReadOnly(true);
    fields->addWidget(teDescription, 1, 1);
    lay->addLayout(fields);

    tlShortCuts = new QTreeWidget(this);
    tlShortCuts->setColumnCount(3);
    tlShortCuts->setHeaderLabels({Q("Сочетание"), Q("Команда"), Q("Описание")});
    tlShortCuts->setRootIsDecorated(false);
    tlShortCuts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlShortCuts->header()->resizeSection(0, 110);
    tlShortCuts->header()->resizeSection(1, 170);
    lay->addWidget(tlShortCuts, 1);

    connect(tlShortCuts, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FUpdating) tlShortCutsFocusedNodeChanged();
    });
    for (QCheckBox* c : {chbxCtrl, chbxShift, chbxAlt})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!FUpdating) OnShortCutChange();
        });
    connect(cbKey, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) OnShortCutChange();
    });
    connect(peCommand, &QLineEdit::textChanged, this, [this] { peCommandPropertiesChange(); });
    connect(peCommand, &QLineEdit::editingFinished, this, [this] { peCommandChange(); });
    connect(btnPickCommand, &QToolButton::clicked, this, [this] { OpenPicker(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    LocStrings().LocalizeForm(this);
}

TShortCutsManager* TShortCutsForm::Manager() const {
    TCADApplication* app = CADApplication();
    return app ? &app->ShortCutsManager() : nullptr;
}

int TShortCutsForm::FocusedRow() const { return tlShortCuts->indexOfTopLevelItem(tlShortCuts->currentItem()); }

void TShortCutsForm::SetRow(int row, std::uint16_t value, const std::string& command, const std::string& description) {
    QTreeWidgetItem* it = tlShortCuts->topLevelItem(row);
    if (!it) return;
    it->setData(0, Qt::UserRole, value);
    it->setText(0, Q(ShortCutText(value)));
    it->setText(1, Q(command));
    it->setText(2, Q(description));
}

void TShortCutsForm::Fill() {
    TShortCutsManager* m = Manager();
    TCADApplication* app = CADApplication();
    if (!m || !app) return;
    FUpdating = true;
    tlShortCuts->clear();
    for (const TAppShortCut& sc : m->ShortCuts) {
        new QTreeWidgetItem(tlShortCuts);
        SetRow(tlShortCuts->topLevelItemCount() - 1, sc.SCData, sc.Command, sc.Description);
    }
    FitColumnsToTexts(*tlShortCuts);
    QStringList lines;
    TCommandManager& cm = app->CommandManager();
    for (std::size_t i = 0; i < cm.CommandsCount(); ++i) {
        TStringArray descr;
        for (const std::string& l : cm.CommandDefAt(i)->GetAllCommands(descr)) lines << Q(l);
    }
    auto* completer = new QCompleter(lines, peCommand);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    peCommand->setCompleter(completer);
    if (FPicker) FPicker->CommandCaption->clear();
    FUpdating = false;
}

void TShortCutsForm::showEvent(QShowEvent* event) {
    Fill();
    TAppChildForm::showEvent(event);
}

void TShortCutsForm::tlShortCutsFocusedNodeChanged() { ShowRow(FocusedRow()); }

void TShortCutsForm::ShowRow(int row) {
    TShortCutsManager* m = Manager();
    QTreeWidgetItem* it = tlShortCuts->topLevelItem(row);
    if (!m || !it) return;
    asc = static_cast<std::uint16_t>(it->data(0, Qt::UserRole).toUInt());
    int ind = -1;
    AInd = m->IsShortCutExist(asc, ind) ? ind : -1;
    FUpdating = true;
    peCommand->setText(it->text(1));
    teDescription->setText(it->text(2));
    chbxCtrl->setChecked(asc & CtrlBit);
    chbxShift->setChecked(asc & ShiftBit);
    chbxAlt->setChecked(asc & AltBit);
    cbKey->setCurrentIndex(ShortCutEntryOfKey(asc & 0xFF));
    btnNew->setEnabled(false);
    btnSave->setEnabled(false);
    btnDelete->setEnabled(true);
    tlShortCuts->setFocus();
    FUpdating = false;
}

void TShortCutsForm::OnShortCutChange() {
    TShortCutsManager* m = Manager();
    if (!m) return;
    asc = ShortCutKeyOfEntry(cbKey->currentIndex());
    if (chbxShift->isChecked()) asc |= ShiftBit;
    if (chbxCtrl->isChecked()) asc |= CtrlBit;
    if (chbxAlt->isChecked()) asc |= AltBit;
    int ind = -1;
    if (m->IsShortCutExist(asc, ind)) {
        AInd = ind;
        for (int r = 0; r < tlShortCuts->topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = tlShortCuts->topLevelItem(r);
            if (it->data(0, Qt::UserRole).toUInt() != asc) continue;
            if (r == FocusedRow())
                ShowRow(r);
            else
                tlShortCuts->setCurrentItem(it);  // shows it
            tlShortCuts->scrollToItem(it, QAbstractItemView::PositionAtTop);
            break;
        }
        return;
    }
    const bool hasCommand = !peCommand->text().isEmpty();
    if (FocusedRow() >= 0) {
        btnNew->setEnabled(hasCommand);
        btnSave->setEnabled(hasCommand);
    } else if (!ACommand.empty()) {
        btnNew->setEnabled(hasCommand);
        btnDelete->setEnabled(false);
    } else {
        for (QPushButton* b : {btnNew, btnDelete, btnSave}) {
            b->setEnabled(false);
            b->setMaximumWidth(36);
        }
        peCommand->clear();
        teDescription->clear();
    }
}

void TShortCutsForm::peCommandPropertiesChange() {
    TCADApplication* app = CADApplication();
    if (!app || FUpdating) return;
    const std::string text = peCommand->text().toStdString();
    if (TCommandDef* def = app->CommandManager().FindCommand(text))
        teDescription->setText(Q(def->GetCommandDescription(text)));
}

void TShortCutsForm::peCommandChange() {
    const std::string text = peCommand->text().toStdString();
    if (text.empty()) {
        btnSave->setEnabled(false);
        return;
    }
    ACommand = text;
    const QTreeWidgetItem* it = tlShortCuts->currentItem();
    if (it && it->text(1).toStdString() != text) btnSave->setEnabled(true);
}

void TShortCutsForm::btnNewClick() {
    TShortCutsManager* m = Manager();
    if (!m) return;
    const std::string cmd = peCommand->text().toStdString(), desc = teDescription->text().toStdString();
    m->ShortCuts.push_back(TAppShortCut::Create(asc, cmd, desc));
    m->SaveToRegistry();
    FUpdating = true;
    auto* row = new QTreeWidgetItem(tlShortCuts);
    SetRow(tlShortCuts->indexOfTopLevelItem(row), asc, cmd, desc);
    FitColumnsToTexts(*tlShortCuts);
    tlShortCuts->setCurrentItem(row);
    FUpdating = false;
    btnNew->setEnabled(false);
    btnSave->setEnabled(false);
    btnDelete->setEnabled(true);
    AInd = static_cast<int>(m->ShortCuts.size()) - 1;
    if (m->OnChangeShortCut) m->OnChangeShortCut();
}

void TShortCutsForm::btnSaveClick() {
    TShortCutsManager* m = Manager();
    const int row = FocusedRow();
    if (!m || row < 0 || AInd < 0 || static_cast<std::size_t>(AInd) >= m->ShortCuts.size()) return;
    const std::string cmd = peCommand->text().toStdString(), desc = teDescription->text().toStdString();
    SetRow(row, asc, cmd, desc);
    TAppShortCut& sc = m->ShortCuts[static_cast<std::size_t>(AInd)];
    sc.SCData = asc;
    sc.Command = cmd;
    sc.Description = desc;
    btnNew->setEnabled(false);
    btnSave->setEnabled(false);
    btnDelete->setEnabled(true);
    m->SaveToRegistry();
    if (m->OnChangeShortCut) m->OnChangeShortCut();
}

void TShortCutsForm::btnDeleteClick() {
    TShortCutsManager* m = Manager();
    if (!m) return;
    int ind = -1;
    if (m->IsShortCutExist(asc, ind) || m->IsCommandExist(ACommand, ind)) {
        m->ShortCuts.erase(m->ShortCuts.begin() + ind);
        // The rows follow the manager's order: the row of the removed shortcut goes.
        FUpdating = true;
        delete tlShortCuts->takeTopLevelItem(ind);
        FUpdating = false;
        AInd = -1;
        if (m->OnChangeShortCut) m->OnChangeShortCut();
    }
    m->SaveToRegistry();
}

void TShortCutsForm::btnDefaultClick() {
    TCADApplication* app = CADApplication();
    TShortCutsManager* m = Manager();
    if (!app || !m) return;
    if (app->Ui().Ask("", LocStrings().L("Установить значения по умолчанию?"), false) != TMessageAnswer::Yes) return;
    m->SetDefaultShortCuts();
    m->SaveToRegistry();
    Fill();
    if (m->OnChangeShortCut) m->OnChangeShortCut();
}

void TShortCutsForm::OpenPicker() {
    TCADApplication* app = CADApplication();
    if (!app) return;
    if (!FPopup) {
        FPopup = new QFrame(this, Qt::Popup);
        auto* l = new QVBoxLayout(FPopup);
        l->setContentsMargins(0, 0, 0, 0);
        FPicker = new TCommandPicker(app->CommandManager(), true, true, FPopup);
        l->addWidget(FPicker);
        FPopup->resize(350, 300);
        FPicker->OnText = [this](const std::string& text) { peCommand->setText(Q(text)); };
        FPicker->OnClose = [this] {
            FPopup->hide();
            peCommandChange();
        };
    }
    FPicker->Open(peCommand->text().toStdString());
    FPopup->move(peCommand->mapToGlobal(QPoint(0, peCommand->height())));
    FPopup->show();
}

}  // namespace cvp
