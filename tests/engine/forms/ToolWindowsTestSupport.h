#pragma once
// A headless application object on the offscreen platform whose tool windows are the real windows
// of the registered classes, with fake views and every question answered from a queue: the base of
// the manager and style window tests.
#include "engine/views/AppChildForm.h"
#include "tests/engine/app/ApplicationSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cvp::test {

// The one Qt application object of a test program.
inline QApplication& FormsTestApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "cvp-forms-test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// The captions and cell texts of a list that its columns cut (columns the list scrolls to count as
// shown): each caption needs its header section's hint, each cell its text, icon and margins.
inline std::vector<std::string> ClippedCells(QTreeWidget& tree) {
    std::vector<std::string> out;
    QHeaderView* header = tree.header();
    const int margins = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) rows.push_back(tree.topLevelItem(i));
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->isExpanded())
            for (int k = 0; k < rows[i]->childCount(); ++k) rows.push_back(rows[i]->child(k));
    for (int col = 0; col < tree.columnCount(); ++col) {
        if (header->isSectionHidden(col)) continue;
        if (header->sectionSize(col) < header->sectionSizeHint(col))
            out.push_back("caption " + tree.headerItem()->text(col).toStdString());
        for (QTreeWidgetItem* it : rows) {
            const QString text = it->text(col);
            const QRect cell = tree.visualItemRect(it);
            if (text.isEmpty() || cell.isEmpty()) continue;
            // The cell's room: its column, less the indentation of the first column.
            int room = header->sectionSize(col) - margins;
            if (col == header->logicalIndex(0)) room -= cell.left() - header->sectionViewportPosition(col);
            if (!it->icon(col).isNull()) room -= tree.iconSize().width() + margins;
            if (QFontMetrics(it->font(col)).horizontalAdvance(text) > room) out.push_back(text.toStdString());
        }
    }
    return out;
}

// The texts of a shown window that do not fit their control: every visible button, check box,
// one-line label and number field narrower than its text (with a check box's indicator, a field's
// margins) needs, and the cut cells of its lists.
inline std::vector<std::string> ClippedTexts(QWidget& window) {
    std::vector<std::string> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        QString text;
        int extra = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text().remove('&');
            extra = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ? 18 : 4;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText) {
            text = l->text();
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && qobject_cast<QAbstractSpinBox*>(e->parentWidget())) {
            text = e->text();
            extra = 4;
        }
        if (text.isEmpty()) continue;
        if (w->width() < w->fontMetrics().horizontalAdvance(text) + extra) out.push_back(text.toStdString());
    }
    for (QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
        if (!tree->isVisibleTo(&window)) continue;
        for (const std::string& cut : ClippedCells(*tree)) out.push_back(cut);
    }
    return out;
}

class ToolWindowsTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }
    // A new application object on the same settings store (a restart), its settings read.
    void StartApp() {
        Stop();
        FormsTestApp();
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ViewFactory = &Views;
        s.ToolWindows = &Tools;
        s.ExePath = Dir.Root / "bin" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", AppKey);
        App->ReadAppSettings();
    }
    // The tool windows hidden and the application object gone.
    void Stop() {
        if (!App) return;
        for (const auto& w : App->ToolWindows())
            if (auto* q = dynamic_cast<QWidget*>(w.get())) q->hide();
        App.reset();
    }
    // The window of the class through the application's lookup, shown.
    template <class W>
    W& Open(const std::string& cls) {
        IToolWindow* w = App->GetDialogForm(cls, true);
        auto* q = dynamic_cast<W*>(w);
        EXPECT_TRUE(q) << cls;
        q->show();
        return *q;
    }

    TMemorySettingsStore Store;
    TRecordingUi Ui;
    TManualClock Clock;
    TFakeViewFactory Views;
    TToolWindowFactory Tools;
    TempFolder Dir;
    std::unique_ptr<TCADApplication> App;
};

}  // namespace cvp::test
