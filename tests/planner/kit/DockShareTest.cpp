#include "planner/kit/DockShare.h"

#include "KitGuiMain.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvp {
namespace {

// A form as the chapter-3 frame docks its panels: tables (with a minimum height) above the model.
struct TDockShareFixture : test::TKitAppFirst, ::testing::Test {
    QMainWindow Form;
    QDockWidget* Tables = new QDockWidget(QStringLiteral("Таблицы"), &Form);
    QDockWidget* Model = new QDockWidget(QStringLiteral("Просмотр модели"), &Form);
    TDockShare* Share = nullptr;

    TDockShareFixture() {
        Form.setDockOptions(QMainWindow::AllowNestedDocks);
        auto* grid = new QWidget;
        grid->setMinimumHeight(160);
        Tables->setWidget(grid);
        Model->setWidget(new QWidget);
        for (QDockWidget* d : {Tables, Model})
            d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        Form.addDockWidget(Qt::TopDockWidgetArea, Tables);
        Form.splitDockWidget(Tables, Model, Qt::Vertical);
        Share = new TDockShare(Form, *Tables, *Model, 900.0 / 1400.0);
        Form.resize(900, 800);
        Form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    int Total(Qt::Orientation o) const {
        return o == Qt::Vertical ? Tables->height() + Model->height() : Tables->width() + Model->width();
    }
    // The form made small and then as large as it was; the model panel's length after it.
    void ShrinkAndRestore(QSize small) {
        const QSize large = Form.size();
        const int before = Total(Qt::Vertical) + Total(Qt::Horizontal);
        Form.resize(small);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Total(Qt::Vertical) + Total(Qt::Horizontal) < before; }));
        Form.resize(large);
    }
    // A press on the separator between the panels, a move by delta held until the form has moved the
    // separator (it does so on a timer of its own), and the release, as the form gets them.
    void DragSeparator(int delta) {
        const QPoint at((Tables->geometry().left() + Tables->geometry().right()) / 2,
                        (Tables->geometry().bottom() + Model->geometry().top()) / 2 + 1);
        auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, p, Form.mapToGlobal(p), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&Form, &e);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPoint(0, delta / 2), Qt::NoButton, Qt::LeftButton);
        const int model = Model->height();
        send(QEvent::MouseMove, at + QPoint(0, delta), Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Model->height() - (model - delta)) <= 2; }))
            << "the drag did not move the separator: " << Model->height();
        send(QEvent::MouseButtonRelease, at + QPoint(0, delta), Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(TDockShareFixture, AFormMadeSmallAndLargeAgainGivesThePanelsTheirSplitBack) {
    const int model = Model->height();
    ASSERT_NEAR(double(model) / Total(Qt::Vertical), 900.0 / 1400.0, 0.01);
    // Below the tables' minimum with room to spare for the model, and below both.
    for (QSize small : {QSize(900, 400), QSize(900, 120), QSize(900, 400)}) {
        ASSERT_NO_FATAL_FAILURE(ShrinkAndRestore(small));
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Model->height() - model) <= 1; }))
            << "after " << small.height() << " px the model has " << Model->height() << " of " << model << " px";
    }
}

TEST_F(TDockShareFixture, TheSplitTheUserDragsIsTheOneKept) {
    const int model = Model->height();
    ASSERT_NO_FATAL_FAILURE(DragSeparator(200));
    ASSERT_LT(Model->height(), model - 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Share->Share() && *Share->Share() < 0.5; }));
    const int dragged = Model->height();
    ASSERT_NO_FATAL_FAILURE(ShrinkAndRestore(QSize(900, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Model->height() - dragged) <= 1; }))
        << "the model has " << Model->height() << " of the " << dragged << " px dragged";
    // A press elsewhere in the form (a click the panels let through) changes nothing.
    Form.resize(900, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->height() < dragged / 2; }));
    const QPoint inside = Model->geometry().center();
    QMouseEvent press(QEvent::MouseButtonPress, inside, Form.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, Form.mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&Form, &press);
    QApplication::sendEvent(&Form, &release);
    Form.resize(900, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Model->height() - dragged) <= 1; }))
        << "the model has " << Model->height() << " of the " << dragged << " px dragged";
}

TEST_F(TDockShareFixture, PanelsDockedAnewKeepTheSplitTheyGetAndOthersAreLeftToTheLayout) {
    // Side by side: both keep the whole height, no split is forced on them.
    Form.addDockWidget(Qt::TopDockWidgetArea, Model, Qt::Horizontal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tables->y() == Model->y(); })) << "the panels are not side by side";
    EXPECT_FALSE(Share->Share().has_value());
    ASSERT_NO_FATAL_FAILURE(ShrinkAndRestore(QSize(900, 300)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Model->height() > 700; }));
    EXPECT_EQ(Model->height(), Tables->height());
    // Floating: left alone.
    Model->setFloating(true);
    Form.resize(600, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tables->width() > 500; }));
    EXPECT_TRUE(Model->isFloating());
    EXPECT_FALSE(Share->Share().has_value());
    // Docked above the tables: the split the layout gives it is the one kept from then on.
    Model->setFloating(false);
    Form.splitDockWidget(Tables, Model, Qt::Vertical);
    Form.addDockWidget(Qt::TopDockWidgetArea, Tables, Qt::Vertical);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->y() < Tables->y() && Share->Share().has_value(); }))
        << "the model is not above the tables";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(*Share->Share() - double(Model->height()) / Total(Qt::Vertical)) < 0.01; }));
    const int model = Model->height();
    ASSERT_NO_FATAL_FAILURE(ShrinkAndRestore(QSize(600, 200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Model->height() - model) <= 1; }))
        << "the model has " << Model->height() << " of " << model << " px";
}

}  // namespace
}  // namespace cvp
