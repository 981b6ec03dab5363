/*
 * Edits how lines are printed: the paper width of each screen line width, and the pattern and
 * multiplier of each line style. Showing the dialog copies the application's values into two
 * lists, where hidden columns keep a style's numbers as text. Choosing a style loads
 * active_pattern and scale from its row; the pattern box, the multiplier and the reset button
 * change these two and go through Store, which writes them back to the row. Closing copies both
 * lists to the application and has it write them. FFilling keeps values set by code from being
 * taken for edits.
 */
#include "engine/forms/print/FormPrintSettings.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/views/ListColumns.h"
#include "infrastructure/uloc.h"
#include "platform/FormatFloat.h"
#include "infrastructure/QtText.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {

// Sixteen steps of this size take 256 pixels; the box is 258 high, so the line that closes the
// last step at y 256 still fits.
constexpr int Cell = 16;
const QColor Grid(160, 160, 164);

// The paper widths: a calculator edit with two decimals.
class TWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Limits a paper width to 0 to 100 mm. The inherited delegate carries the number between the
    // cell and the spin box, and FormClose later reads it back from the cell's text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QDoubleSpinBox(parent);
        e->setDecimals(2);
        e->setRange(0, 100);
        e->setSingleStep(0.05);
        return e;
    }
};

}  // namespace

// Bit 0 is the first step, and a new run starts wherever the state changes, so the lengths add up
// to 16. 0x00FF gives 8 drawn and 8 blank; 0xFFFF gives one run of 16. The ends are not joined:
// 0x8001 gives runs of 1, 14 and 1.
std::vector<TPatternRun> PatternRuns(std::uint16_t pattern) {
    std::vector<TPatternRun> runs;
    for (int k = 0; k < 16; ++k) {
        const bool on = (pattern >> k) & 1;
        if (runs.empty() || runs.back().Drawn != on) runs.push_back({on, 0});
        ++runs.back().Steps;
    }
    return runs;
}

// Four steps with a multiplier of 3 are 4 x 0.35 x 3 = 4.2 mm.
std::string PatternRunLabel(int steps, int scale) { return FloatToGeneral(steps * 0.35 * scale) + " мм"; }

TPatternBox::TPatternBox(QWidget* parent) : QWidget(parent) { setFixedSize(110, 258); }

// Draws the cells on the left and, beside them, a tick at each change of state with the length of
// the run between two ticks.
void TPatternBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QApplication::palette().color(QPalette::Button));
    if (!HasPattern) return;
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    for (int k = 0; k < 16; ++k) {
        // One pixel higher than a cell, so that neighbours share their border row. The outline is
        // drawn after the fill, otherwise a black cell would cover the grid.
        const QRect c(0, Cell * k, Cell, Cell + 1);
        if ((Pattern >> k) & 1) p.fillRect(c, Qt::black);
        p.setPen(Grid);
        p.drawRect(c.adjusted(0, 0, -1, -1));
    }
    int y = 0;
    p.setPen(Grid);
    p.drawLine(18, 0, 28, 0);
    for (const TPatternRun& r : PatternRuns(Pattern)) {
        const int h = r.Steps * Cell;
        const QString label = Q(PatternRunLabel(r.Steps, Scale));
        const int th = p.fontMetrics().height();
        p.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to the top of a text centred on the
        // run. A first run of 4 steps is 64 high: its label is centred on y 32 and its lower tick
        // is at 64.
        p.drawText(30, y + h / 2 - th / 2 + p.fontMetrics().ascent(), label);
        y += h;
        p.setPen(Grid);
        p.drawLine(18, y, 28, y);
    }
}

// The box does not change its own pattern: the form flips the step and hands the new pattern back.
void TPatternBox::mousePressEvent(QMouseEvent* e) {
    if (OnClick) OnClick(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

TPrintSettingsForm::TPrintSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintSettingsForm");
    setWindowTitle(Tr("Настройки печати линий"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* lay = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    lay->addWidget(Pages);

    auto* widths = new QWidget(Pages);
    auto* wl = new QVBoxLayout(widths);
    TreeListPT = new QTreeWidget(widths);
    TreeListPT->setObjectName("TreeListPT");
    TreeListPT->setRootIsDecorated(false);
    TreeListPT->setColumnCount(2);
    TreeListPT->setHeaderLabels({Tr("На экране, пикс"), Tr("На бумаге, мм")});
    TreeListPT->setItemDelegateForColumn(1, new TWidthDelegate(TreeListPT));
    // The 1.00 is only a starting text; FormShow puts the stored widths over it.
    for (int i = 1; i <= 16; ++i) {
        auto* it = new QTreeWidgetItem(TreeListPT, {QString::number(i), "1.00"});
        it->setFlags(it->flags() | Qt::ItemIsEditable);
    }
    TreeListPT->setEditTriggers(QAbstractItemView::AllEditTriggers);
    wl->addWidget(TreeListPT);
    Pages->addTab(widths, Tr("Толщины линий"));

    auto* styles = new QWidget(Pages);
    auto* sl = new QGridLayout(styles);
    StylesTL = new QTreeWidget(styles);
    StylesTL->setObjectName("StylesTL");
    StylesTL->setHeaderHidden(true);
    StylesTL->setRootIsDecorated(false);
    StylesTL->setColumnCount(4);
    // The hidden columns are the working copy of a style. colPattern is not written after the row
    // is made, which is what lets the reset button return to it.
    for (int c : {colPattern, colPrintPattern, colScale}) StylesTL->setColumnHidden(c, true);
    sl->addWidget(StylesTL, 1, 0, 2, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Tr("Множитель:"), styles));
    cxSpinEdit1 = new QSpinBox(styles);
    cxSpinEdit1->setRange(1, 1000);
    cxSpinEdit1->setValue(1);
    top->addWidget(cxSpinEdit1);
    btnReset = new QToolButton(styles);
    btnReset->setText("↺");
    btnReset->setToolTip(Tr("Исходный шаблон"));
    btnReset->setEnabled(false);
    top->addWidget(btnReset);
    top->addStretch();
    sl->addLayout(top, 0, 0, 1, 2);
    auto* box = new QGroupBox(Tr(" Шаблон "), styles);
    auto* bl = new QVBoxLayout(box);
    PatternPB = new TPatternBox(box);
    bl->addWidget(PatternPB);
    sl->addWidget(box, 1, 1);
    Pages->addTab(styles, Tr("Стили линий"));
    Pages->setCurrentIndex(1);

    connect(StylesTL, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) StylesTLFocusedNodeChanged();
    });
    connect(cxSpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!FFilling) SpinChanged(v);
    });
    connect(btnReset, &QToolButton::clicked, this, [this] { btnResetClick(); });
    PatternPB->OnClick = [this](int x, int y) { PatternPBMouseDown(x, y); };
    LocStrings().LocalizeForm(this);
    resize(297, 354);
}

TCADApplication* TPrintSettingsForm::App() const { return CADApplication(); }

void TPrintSettingsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Every way of finishing the dialog through done, accepted or rejected, stores the lists first;
// there is no path here that discards the edits.
void TPrintSettingsForm::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TPrintSettingsForm::FormShow() {
    TCADApplication* app = App();
    if (!app) return;
    scale = 1;
    // Clearing and filling the list can move the current item, and the handler must not run on
    // half-filled rows.
    FFilling = true;
    // The rows start from the stored print patterns and multipliers: starting them from the
    // screen patterns would lose the stored ones at the next close.
    for (int i = 0; i < 16; ++i)
        TreeListPT->topLevelItem(i)->setText(1, QString::number(app->RenderSettings.LineWidthsMapping[i], 'f', 2));
    StylesTL->clear();
    // One row for each style in the same order, since Store and FormClose find the style by its
    // row number. A multiplier below 1 is shown as 1, the least the spin box takes, and is stored
    // as 1 at close.
    for (const TLineStyle& ls : app->AppStyles.LineStyles)
        new QTreeWidgetItem(StylesTL, {Q(ls.Description), QString::number(ls.Pattern), QString::number(ls.AltPattern),
                                       QString::number(std::max(1, ls.ScaleFactor))});
    // Both lists as wide as their texts, so that no name is cut or needs scrolling to.
    for (QTreeWidget* list : {TreeListPT, StylesTL}) {
        list->setMinimumWidth(ListWidthForTexts(*list));
        FitColumnsToTexts(*list);
    }
    FFilling = false;
    if (StylesTL->topLevelItemCount() > 0) StylesTL->setCurrentItem(StylesTL->topLevelItem(0));
    // Called directly as well, because with no styles no item becomes current and the box would
    // keep showing an old pattern.
    StylesTLFocusedNodeChanged();
}

void TPrintSettingsForm::FormClose() {
    TCADApplication* app = App();
    if (!app) return;
    for (int i = 0; i < 16; ++i)
        app->RenderSettings.LineWidthsMapping[i] = TreeListPT->topLevelItem(i)->text(1).toFloat();
    auto& styles = app->AppStyles.LineStyles;
    // The second bound protects against a style list that has become shorter than the rows while
    // the dialog was open.
    for (int i = 0; i < StylesTL->topLevelItemCount() && i < static_cast<int>(styles.size()); ++i) {
        QTreeWidgetItem* it = StylesTL->topLevelItem(i);
        styles[static_cast<std::size_t>(i)].AltPattern = static_cast<std::uint16_t>(it->text(colPrintPattern).toUInt());
        styles[static_cast<std::size_t>(i)].ScaleFactor = it->text(colScale).toInt();
    }
    // Comes last, when widths, patterns and multipliers are all in the application's settings.
    app->WriteLinesSettings();
}

// Loads the current row into the editing fields and the box. With no current row the box is left
// blank and the fields keep their last values.
void TPrintSettingsForm::StylesTLFocusedNodeChanged() {
    QTreeWidgetItem* it = StylesTL->currentItem();
    PatternPB->HasPattern = it != nullptr;
    if (it) {
        sname = it->text(colDescription).toStdString();
        active_pattern = static_cast<std::uint16_t>(it->text(colPrintPattern).toUInt());
        scale = it->text(colScale).toInt();
        // Without the flag setValue would return through SpinChanged and be stored as if the user
        // had typed it.
        FFilling = true;
        cxSpinEdit1->setValue(scale);
        FFilling = false;
        // A pattern with all steps drawn has no gaps to stretch, so its multiplier cannot be
        // edited.
        cxSpinEdit1->setEnabled(active_pattern != 0xFFFF);
        btnReset->setEnabled(active_pattern != static_cast<std::uint16_t>(it->text(colPattern).toUInt()) || scale != 1);
    }
    for (int i = 0; i < StylesTL->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = StylesTL->topLevelItem(i);
        QFont f = r->font(0);
        // The chosen row is found by its description, so styles with equal descriptions become
        // bold together.
        f.setBold(r->text(colDescription).toStdString() == sname);
        r->setFont(0, f);
    }
    PatternPB->Pattern = active_pattern;
    PatternPB->Scale = scale;
    PatternPB->update();
}

// Writes the pattern to the application's style at once and to the row; the multiplier goes to the
// row and reaches the style in FormClose. The buttons and the box are then brought in line with
// the new values.
void TPrintSettingsForm::Store() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = StylesTL->currentItem();
    if (!app || !it) return;
    const int row = StylesTL->indexOfTopLevelItem(it);
    auto& styles = app->AppStyles.LineStyles;
    if (row >= 0 && row < static_cast<int>(styles.size()))
        styles[static_cast<std::size_t>(row)].AltPattern = active_pattern;
    it->setText(colPrintPattern, QString::number(active_pattern));
    it->setText(colScale, QString::number(scale));
    btnReset->setEnabled(active_pattern != static_cast<std::uint16_t>(it->text(colPattern).toUInt()) || scale != 1);
    cxSpinEdit1->setEnabled(active_pattern != 0xFFFF);
    PatternPB->Pattern = active_pattern;
    PatternPB->Scale = scale;
    PatternPB->update();
}

void TPrintSettingsForm::PatternPBMouseDown(int x, int y) {
    if (!StylesTL->currentItem() || x > Cell || y < 0) return;
    const int k = y / Cell;
    // The two pixels under the last cell give step 16, which the pattern does not have.
    if (k > 15) return;
    // Flips one step: a click at y 40 is step 2 and turns 0xFFFF into 0xFFFB.
    active_pattern = static_cast<std::uint16_t>(active_pattern ^ (1u << k));
    Store();
}

void TPrintSettingsForm::SpinChanged(int value) {
    scale = value;
    Store();
}

void TPrintSettingsForm::btnResetClick() {
    QTreeWidgetItem* it = StylesTL->currentItem();
    if (!it) return;
    active_pattern = static_cast<std::uint16_t>(it->text(colPattern).toUInt());
    scale = 1;
    // The spin box is set silently, so that pattern and multiplier are stored once, by the call
    // below.
    FFilling = true;
    cxSpinEdit1->setValue(1);
    FFilling = false;
    Store();
}

}  // namespace cvp
