#include "infrastructure/uloc.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace cvp {

class TLocTestForm : public QWidget {
    Q_OBJECT
public:
    TLocTestForm() {
        setWindowTitle("Окно");
        label = new QLabel("Метка", this);
        label->setObjectName("Label1");
        button = new QPushButton("Строка", this);
        button->setObjectName("Button1");
        spin = new QSpinBox(this);
        spin->setObjectName("Spin");
        spin->setRange(0, 50);
        memo = new QPlainTextEdit(this);
        memo->setPlainText("Строка\n12.5\nСтрока\nДругое");
        combo = new QComboBox(this);
        combo->addItems({"Красный", "Синий"});
        tree = new QTreeWidget(this);
        tree->setColumnCount(2);
        tree->setHeaderLabels({"Имя", " Имя "});
        auto* node = new QTreeWidgetItem(tree, QStringList{"  Узел ", "3.5"});
        new QTreeWidgetItem(node, QStringList{"Узел"});  // not a top-level node
    }
    QLabel* label;
    QPushButton* button;
    QSpinBox* spin;
    QPlainTextEdit* memo;
    QComboBox* combo;
    QTreeWidget* tree;
};

}  // namespace cvp

using namespace cvp;

namespace {

// The program's one application object (another test may have made it).
QApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* const app =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? qApp : new QApplication(argc, argv);
    return *app;
}

}  // namespace

TEST(LocalizeForm, AppliesPropertySettingsAndTranslatesListsTreesAndMemos) {
    App();
    TLocStrings loc;
    loc.OnMessage = [](const std::string&) {};
    loc.loadStrings(std::filesystem::path(CVP_TEST_DATA_DIR) / "infrastructure" / "localization.dat");
    TLocTestForm form;
    EXPECT_EQ(loc.L(&form, "Строка"), "Line");
    loc.LocalizeForm(&form);
    // Property settings: by Qt name or by the classic name, trimmed; bad numbers and unknown targets are skipped.
    EXPECT_EQ(form.windowTitle().toStdString(), "Test window");
    EXPECT_EQ(form.label->text().toStdString(), "Translated label");
    EXPECT_EQ(form.button->toolTip().toStdString(), "Press");
    EXPECT_EQ(form.spin->value(), 7);
    EXPECT_EQ(form.spin->maximum(), 50);
    // A control's own caption changes only through property settings.
    EXPECT_EQ(form.button->text().toStdString(), "Строка");
    // Memo lines: each translated line replaces its first equal line; numbers never translate.
    EXPECT_EQ(form.memo->toPlainText().toStdString(), "Line\n12.5\nLine\nДругое");
    EXPECT_EQ(form.combo->itemText(0).toStdString(), "Red");
    EXPECT_EQ(form.combo->itemText(1).toStdString(), "Синий");
    // Tree: column captions as they stand, top-level node texts trimmed.
    EXPECT_EQ(form.tree->headerItem()->text(0).toStdString(), "Name");
    EXPECT_EQ(form.tree->headerItem()->text(1).toStdString(), " Имя ");
    EXPECT_EQ(form.tree->topLevelItem(0)->text(0).toStdString(), "Node");
    EXPECT_EQ(form.tree->topLevelItem(0)->text(1).toStdString(), "3.5");
    EXPECT_EQ(form.tree->topLevelItem(0)->child(0)->text(0).toStdString(), "Узел");
}

TEST(LocalizeForm, WithoutTranslationsNothingChanges) {
    App();
    TLocStrings loc;
    TLocTestForm form;
    loc.LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle().toStdString(), "Окно");
    EXPECT_EQ(form.memo->toPlainText().toStdString(), "Строка\n12.5\nСтрока\nДругое");
    EXPECT_EQ(form.combo->itemText(0).toStdString(), "Красный");
}

#include "ulocWidgetsTest.moc"
