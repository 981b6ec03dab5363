#include "engine/forms/styles/FormLineStyles.h"

#include "engine/app/application/uApplicationObjects.h"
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

constexpr std::size_t kBuiltIn = 8;

class TPatternBox : public QWidget {
public:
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
    StylesTL->setColumnHidden(0, true);
    StylesTL->setColumnHidden(1, true);
    StylesTL->setFixedWidth(150);
    left->addWidget(StylesTL, 1);
    auto* strip = new QHBoxLayout;
    NewBtn = new QToolButton(this);
    NewBtn->setText("+");
    NewBtn->setToolTip(Tr("Добавить стиль"));
    DeleteBtn = new QToolButton(this);
    DeleteBtn->setText("×");
    SaveBtn = new QToolButton(this);
    SaveBtn->setText("✓");
    SaveBtn->setToolTip(Tr("Сохранить"));
    for (QToolButton* b : {NewBtn, DeleteBtn, SaveBtn}) {
        b->setFixedSize(21, 21);
        strip->addWidget(b);
    }
    strip->addStretch();
    left->addLayout(strip);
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

    connect(StylesTL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (cur) StylesTLFocusedNodeChanged(StylesTL->indexOfTopLevelItem(cur));
    });
    connect(NewBtn, &QToolButton::clicked, this, [this] { NewBtnClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    connect(AllOnBtn, &QPushButton::clicked, this, [this] { AllOnBtnClick(); });
    connect(AllOffBtn, &QPushButton::clicked, this, [this] { AllOffBtnClick(); });
    connect(StyleNameTE, &QLineEdit::textEdited, this,
            [this](const QString& t) { StyleNameTEChanged(t.toStdString()); });
    EnableEditor(false);
    SaveBtn->setEnabled(false);
    LocStrings().LocalizeForm(this);
    resize(460, 200);
}

int TLineStylesForm::RowCount() const { return StylesTL->topLevelItemCount(); }
std::string TLineStylesForm::RowName(int row) const {
    auto* it = StylesTL->topLevelItem(row);
    return it ? it->text(0).toStdString() : std::string();
}
std::string TLineStylesForm::RowDescription(int row) const {
    auto* it = StylesTL->topLevelItem(row);
    return it ? it->text(2).toStdString() : std::string();
}
std::uint16_t TLineStylesForm::RowPattern(int row) const {
    auto* it = StylesTL->topLevelItem(row);
    return it ? static_cast<std::uint16_t>(it->text(1).toUInt()) : 0;
}

void TLineStylesForm::EnableEditor(bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(DeleteBtn), static_cast<QWidget*>(NameLbl), static_cast<QWidget*>(StyleNameTE),
          static_cast<QWidget*>(PatternGB), static_cast<QWidget*>(AllOnBtn), static_cast<QWidget*>(AllOffBtn)})
        w->setEnabled(on);
}

void TLineStylesForm::Refresh() {
    const QSignalBlocker b(StylesTL);
    StylesTL->clear();
    const TLineStylesCollection& ls = Styles->LineStyles;
    for (std::size_t i = kBuiltIn; i < ls.size(); ++i) {
        auto* it = new QTreeWidgetItem(StylesTL);
        it->setText(0, QString::fromStdString(ls[i].Name));
        it->setText(1, QString::number(ls[i].Pattern));
        it->setText(2, QString::fromStdString(ls[i].Description));
    }
    if (RowCount() > 0) {
        StylesTL->setCurrentItem(StylesTL->topLevelItem(0));
        StylesTLFocusedNodeChanged(0);
    } else {
        StyleNameTE->clear();
        active_ls.clear();
        EnableEditor(false);
        SaveBtn->setEnabled(false);
        PatternPB->update();
    }
}

void TLineStylesForm::StylesTLFocusedNodeChanged(int row) {
    if (row < 0 || row >= RowCount()) return;
    if (StylesTL->currentItem() != StylesTL->topLevelItem(row)) {
        const QSignalBlocker b(StylesTL);
        StylesTL->setCurrentItem(StylesTL->topLevelItem(row));
    }
    active_desc = RowDescription(row);
    StyleNameTE->setText(QString::fromStdString(active_desc));
    active_ls = RowName(row);
    active_pattern = RowPattern(row);
    EnableEditor(true);
    SaveBtn->setEnabled(false);
    PatternPB->update();
}

void TLineStylesForm::PatternEdited() {
    PatternPB->update();
    SaveBtn->setEnabled(true);
}

void TLineStylesForm::PatternPBMouseDown(int x) {
    if (StylesTL->currentItem() == nullptr) return;
    const int i = x / 16;
    if (i >= 0 && i < 16) active_pattern = static_cast<std::uint16_t>(active_pattern ^ (1u << i));
    PatternEdited();
}

void TLineStylesForm::AllOnBtnClick() {
    active_pattern = 0xFFFF;
    PatternEdited();
}

void TLineStylesForm::AllOffBtnClick() {
    active_pattern = 0;
    PatternEdited();
}

void TLineStylesForm::StyleNameTEChanged(const std::string& text) {
    if (text != active_desc) {
        active_desc = text;
        SaveBtn->setEnabled(true);
    } else {
        SaveBtn->setEnabled(false);
    }
}

void TLineStylesForm::PatternPBPaint(QPainter& p) {
    p.fillRect(QRect(0, 0, PatternPB->width(), PatternPB->height()), palette().color(QPalette::Button));
    if (!StylesTL->currentItem()) return;
    p.setPen(Qt::black);
    for (int i = 0; i < 16; ++i) {
        const QRect cell(16 * i, 0, 17, 16);
        if (active_pattern & (1u << i))
            p.fillRect(cell, Qt::black);
        else
            p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void TLineStylesForm::NewBtnClick() {
    int n = 1;
    for (;; ++n) {
        const std::string name = "Style" + std::to_string(n);
        bool used = false;
        for (int r = 0; r < RowCount() && !used; ++r) used = RowName(r) == name;
        if (!used) break;
    }
    TLineStyle ls;
    ls.Name = "Style" + std::to_string(n);
    ls.Description = LocStrings().L("Стиль") + std::to_string(n);
    ls.Pattern = 0xFFFF;
    ls.AltPattern = 0xFFFF;
    ls.ScaleFactor = 1;
    Styles->LineStyles.push_back(ls);
    auto* it = new QTreeWidgetItem(StylesTL);
    it->setText(0, QString::fromStdString(ls.Name));
    it->setText(1, QString::number(ls.Pattern));
    it->setText(2, QString::fromStdString(ls.Description));
    StylesTL->setCurrentItem(it);
    StylesTLFocusedNodeChanged(RowCount() - 1);
}

void TLineStylesForm::SaveBtnClick() {
    TLineStylesCollection& ls = Styles->LineStyles;
    for (TLineStyle& s : ls)
        if (s.Name == active_ls) {
            s.Description = StyleNameTE->text().toStdString();
            s.Pattern = active_pattern;
            break;
        }
    active_desc = StyleNameTE->text().toStdString();
    if (QTreeWidgetItem* it = StylesTL->currentItem()) {
        it->setText(2, QString::fromStdString(active_desc));
        it->setText(1, QString::number(active_pattern));
    }
    SaveBtn->setEnabled(false);
    if (Styles->OnChangeLineStylesList) Styles->OnChangeLineStylesList();
}

void TLineStylesForm::DeleteBtnClick() {
    if (!StylesTL->currentItem()) return;
    TLineStylesCollection& ls = Styles->LineStyles;
    for (std::size_t i = kBuiltIn; i < ls.size(); ++i)
        if (ls[i].Name == active_ls) {
            ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Refresh();
    if (Styles->OnChangeLineStylesList) Styles->OnChangeLineStylesList();
}

}  // namespace cvp
