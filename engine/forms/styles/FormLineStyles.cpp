/*
 * Lets the user keep a list of dash patterns, with a tree of rows on the left and a name field and
 * sixteen clickable cells on the right. FRows holds the rows, the focused one and the style being
 * edited, and the widgets only mirror it: a handler changes FRows first and then redraws what
 * depends on it. Edits stay in FRows until they are saved into the application's list, after which
 * the list's listener is called. Tree rows and FRows rows share the same indexes, so both must be
 * changed together.
 */
#include "engine/forms/styles/FormLineStyles.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {

// A surface without state of its own: it passes painting and presses to the form, which owns the
// pattern.
class TPatternBox : public QWidget {
public:
    // 257 is 16 cells of 16 pixels plus one closing border pixel.
    TPatternBox(QWidget* parent, TLineStylesForm& form) : QWidget(parent), FForm(form) { setFixedSize(257, 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        FForm.PatternPBPaint(p);
    }
    void mousePressEvent(QMouseEvent* e) override { FForm.PatternPBMouseDown(e->position().toPoint().x()); }

private:
    TLineStylesForm& FForm;
};

}  // namespace

TLineStylesForm::TLineStylesForm(QWidget* parentForm) : TStyleToolWindow(parentForm) {
    setObjectName("LineStylesForm");
    setWindowTitle(Tr("Пользовательские стили линий"));
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    StylesTL = new QTreeWidget(this);
    StylesTL->setHeaderHidden(true);
    StylesTL->setRootIsDecorated(false);
    StylesTL->setColumnCount(3);
    // The name and the pattern number are kept in hidden columns, so the user sees only the
    // description.
    StylesTL->setColumnHidden(0, true);
    StylesTL->setColumnHidden(1, true);
    StylesTL->setFixedWidth(150);
    left->addWidget(StylesTL, 1);
    left->addLayout(NewDeleteSaveStrip(this, kStripButtonSide, NewBtn, DeleteBtn, SaveBtn));
    row->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* name = new QHBoxLayout;
    NameLbl = new QLabel(Tr("Имя:"), this);
    StyleNameTE = new QLineEdit(this);
    name->addWidget(NameLbl);
    name->addWidget(StyleNameTE);
    right->addLayout(name);
    PatternGB = new QGroupBox(Tr(" Шаблон "), this);
    auto* pg = new QVBoxLayout(PatternGB);
    PatternPB = new TPatternBox(PatternGB, *this);
    pg->addWidget(PatternPB);
    auto* onoff = new QHBoxLayout;
    AllOnBtn = new QPushButton(Tr("Включить все"), PatternGB);
    AllOffBtn = new QPushButton(Tr("Выключить все"), PatternGB);
    onoff->addWidget(AllOnBtn);
    onoff->addWidget(AllOffBtn);
    pg->addLayout(onoff);
    right->addWidget(PatternGB);
    right->addStretch();
    row->addLayout(right);

    // The current item is null when the list is emptied or loses its selection, and that is not a
    // choice of row.
    connect(StylesTL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (cur) StylesTLFocusedNodeChanged(StylesTL->indexOfTopLevelItem(cur));
    });
    connect(NewBtn, &QToolButton::clicked, this, [this] { NewBtnClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(AllOnBtn, &QPushButton::clicked, this, [this] { AllOnBtnClick(); });
    connect(AllOffBtn, &QPushButton::clicked, this, [this] { AllOffBtnClick(); });
    // The textEdited signal comes only from typing, so filling the field in ShowEdited does not
    // write the text back into FRows.
    connect(StyleNameTE, &QLineEdit::textEdited, this,
            [this](const QString& t) { StyleNameTEChanged(t.toStdString()); });
    EnableEditor(false);
    SaveBtn->setEnabled(false);
    LocStrings().LocalizeForm(this);
    resize(460, 200);
}

void TLineStylesForm::ShowRow(int row) {
    QTreeWidgetItem* it = StylesTL->topLevelItem(row);
    if (!it) return;
    const TLineStyle& ls = FRows.Row(row);
    it->setText(0, QString::fromStdString(ls.Name));
    it->setText(1, QString::number(ls.Pattern));
    it->setText(2, QString::fromStdString(ls.Description));
}

void TLineStylesForm::ShowRows() {
    // Clearing the tree and setting the current item would otherwise call
    // StylesTLFocusedNodeChanged and move the focus in FRows while the tree is only half filled.
    const QSignalBlocker b(StylesTL);
    StylesTL->clear();
    for (int i = 0; i < FRows.Count(); ++i) {
        new QTreeWidgetItem(StylesTL);
        // The item must already be in the tree, because ShowRow looks it up by index and does
        // nothing for a row that is not there.
        ShowRow(i);
    }
    StylesTL->setCurrentItem(FRows.Focused() >= 0 ? StylesTL->topLevelItem(FRows.Focused()) : nullptr);
}

// With no focused row the name is emptied and the editors are disabled; this is also the state of
// an empty list.
void TLineStylesForm::ShowEdited() {
    if (FRows.Focused() < 0) {
        StyleNameTE->clear();
        EnableEditor(false);
    } else {
        StyleNameTE->setText(QString::fromStdString(FRows.Edited().Description));
        EnableEditor(true);
    }
    SaveBtn->setEnabled(FRows.CanSave());
    PatternPB->update();
}

// New and Save are left out on purpose of the list: a style can be added with nothing focused, and
// Save follows CanSave instead.
void TLineStylesForm::EnableEditor(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(DeleteBtn), static_cast<QWidget*>(NameLbl), static_cast<QWidget*>(StyleNameTE),
          static_cast<QWidget*>(PatternGB), static_cast<QWidget*>(AllOnBtn), static_cast<QWidget*>(AllOffBtn)})
        w->setEnabled(on);
}

void TLineStylesForm::Refresh() {
    // Runs at each showing of the window, so the rows start from the application's present list.
    FRows.Build(Styles->LineStyles);
    ShowRows();
    ShowEdited();
}

void TLineStylesForm::StylesTLFocusedNodeChanged(int row) {
    if (!FRows.Focus(row)) return;
    // When the user clicked, the tree is already on this row. When code makes the call, the tree
    // is moved here, silently so that the handler is not entered a second time.
    if (StylesTL->currentItem() != StylesTL->topLevelItem(row)) {
        const QSignalBlocker b(StylesTL);
        StylesTL->setCurrentItem(StylesTL->topLevelItem(row));
    }
    ShowEdited();
}

void TLineStylesForm::PatternEdited() {
    PatternPB->update();
    SaveBtn->setEnabled(FRows.CanSave());
}

void TLineStylesForm::PatternPBMouseDown(int x) {
    // Without a focused row there is no pattern to toggle, and the box shows only its background.
    if (FRows.Focused() < 0) return;
    FRows.PressPattern(x);
    PatternEdited();
}

void TLineStylesForm::AllOnBtnClick() {
    // All sixteen bits, one for each cell.
    FRows.SetPattern(0xFFFF);
    PatternEdited();
}

void TLineStylesForm::AllOffBtnClick() {
    FRows.SetPattern(0);
    PatternEdited();
}

void TLineStylesForm::StyleNameTEChanged(const std::string& text) {
    FRows.Describe(text);
    SaveBtn->setEnabled(FRows.CanSave());
}

void TLineStylesForm::PatternPBPaint(QPainter& p) {
    p.fillRect(QRect(0, 0, PatternPB->width(), PatternPB->height()), palette().color(QPalette::Button));
    if (FRows.Focused() < 0) return;
    p.setPen(Qt::black);
    for (int i = 0; i < 16; ++i) {
        // Cells start every 16 pixels but are 17 wide, so neighbours share a border column. Cell
        // 15 covers x from 240 to 256, the last pixel of the box.
        const QRect cell(16 * i, 0, 17, 16);
        // Bit i belongs to cell i, the lowest bit at the left: 0x000F blackens the first four
        // cells and leaves the other twelve as outlines.
        if (FRows.Edited().Pattern & (1u << i))
            p.fillRect(cell, Qt::black);
        else
            p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void TLineStylesForm::NewBtnClick() {
    FRows.Add(Styles->LineStyles, LocStrings().L("Стиль"));
    {
        const QSignalBlocker b(StylesTL);
        new QTreeWidgetItem(StylesTL);
        // Add has already moved the focus to the new style, so Focused() is the row to fill.
        ShowRow(FRows.Focused());
    }
    StylesTLFocusedNodeChanged(FRows.Focused());
}

void TLineStylesForm::SaveBtnClick() {
    // The name is taken from the field itself, then the row is shown again because the saved style
    // may read differently from what the list still has.
    FRows.Save(Styles->LineStyles, StyleNameTE->text().toStdString());
    if (FRows.Focused() >= 0) ShowRow(FRows.Focused());
    SaveBtn->setEnabled(false);
    if (Styles->OnChangeLineStylesList) Styles->OnChangeLineStylesList();
}

void TLineStylesForm::DeleteBtnClick() {
    if (FRows.Focused() < 0) return;
    // Rows after the deleted one move up, so the whole tree is rebuilt instead of a single item
    // being removed.
    FRows.Delete(Styles->LineStyles);
    ShowRows();
    ShowEdited();
    if (Styles->OnChangeLineStylesList) Styles->OnChangeLineStylesList();
}

}  // namespace cvp
