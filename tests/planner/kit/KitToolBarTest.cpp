#include "planner/kit/KitToolBar.h"

#include "KitGuiMain.h"
#include "tests/planner/kit/UserClicks.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace cvp {
namespace {

// A frame as the work frames build theirs: wide text buttons placed as widgets, one with a
// drop-down, a separator and one plain action, the report button last.
struct TBarFixture : test::TKitAppFirst {
    QWidget Frame;
    TKitToolBar* Bar = new TKitToolBar(&Frame);
    QToolButton* View = nullptr;
    QToolButton* Report = nullptr;
    QAction* Plain = nullptr;
    int ReportClicks = 0, PlainClicks = 0;

    TBarFixture() {
        auto* layout = new QHBoxLayout(&Frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Bar);
        auto button = [this](const char* name, const char* caption) {
            auto* b = new QToolButton(Bar);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(QString::fromUtf8(caption));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            Bar->addWidget(b);
            return b;
        };
        button("btnReadySelector", "Не готов");
        button("btnAutoFill", "Автонаполнение");
        button("btnApplyInTechPassport", "Применение в вариантах Тех.паспорта");
        Bar->addSeparator();
        Plain = Bar->addAction(QStringLiteral("Конфликты: 0"));
        QObject::connect(Plain, &QAction::triggered, [this] { ++PlainClicks; });
        button("btnViewOnModel", "Визуализация на 3D")->setEnabled(false);
        View = button("btnViewMenu", "Отображение");
        View->setMenu(new QMenu(View));
        View->menu()->addAction(QStringLiteral("Элементы ОИАЭ"));
        View->setPopupMode(QToolButton::InstantPopup);
        Report = button("btnReport", "Выгрузка тех. паспорта");
        QObject::connect(Report, &QToolButton::clicked, [this] { ++ReportClicks; });
    }

    void ShowWidth(int width) {
        Frame.resize(width, 80);
        Frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
        QApplication::processEvents();
    }

    // Clicks "»" as a user does and hands the menu it opened to `inMenu` (the menu runs modally).
    void WithOverflowMenu(const std::function<void(QMenu&)>& inMenu) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            opened = menu == Bar->OverflowMenu();
            if (menu) {
                inMenu(*menu);
                menu->close();
            }
        });
        QTest::mouseClick(Bar->ExtensionButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(opened) << "\"»\" opened no menu";
    }

    static QAction* Item(QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST(KitToolBar, NarrowBarOffersEveryHiddenItemThroughItsExtensionButton) {
    TBarFixture f;
    f.ShowWidth(260);
    ASSERT_NE(f.Bar->ExtensionButton(), nullptr);
    EXPECT_TRUE(f.Bar->ExtensionButton()->isVisible());
    ASSERT_TRUE(f.Report->isHidden()) << "the report button fits: the test needs a narrower bar";

    QStringList hidden;
    for (QAction* a : f.Bar->HiddenActions())
        if (!a->isSeparator()) hidden << f.Bar->widgetForAction(a)->objectName() + "|" + a->text();
    f.WithOverflowMenu([&](QMenu& menu) {
        QStringList shown;
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) shown << a->text();
        // Every hidden button is in the menu, in the bar's order, the report one last.
        EXPECT_EQ(shown.size(), hidden.size()) << shown.join(", ").toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("Выгрузка тех. паспорта"));
        EXPECT_TRUE(shown.contains(QStringLiteral("Конфликты: 0")));
        QAction* view = TBarFixture::Item(menu, QStringLiteral("Визуализация на 3D"));
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->isEnabled());
        QAction* report = TBarFixture::Item(menu, QStringLiteral("Выгрузка тех. паспорта"));
        ASSERT_NE(report, nullptr);
        report->trigger();
    });
    EXPECT_EQ(f.ReportClicks, 1);

    f.WithOverflowMenu([&](QMenu& menu) {
        QAction* plain = TBarFixture::Item(menu, QStringLiteral("Конфликты: 0"));
        ASSERT_NE(plain, nullptr);
        plain->trigger();
    });
    EXPECT_EQ(f.PlainClicks, 1);
}

TEST(KitToolBar, HiddenDropDownButtonKeepsItsMenuAndWideBarHidesNothing) {
    TBarFixture f;
    f.ShowWidth(120);
    ASSERT_TRUE(f.View->isHidden());
    f.WithOverflowMenu([&](QMenu& menu) {
        QAction* view = TBarFixture::Item(menu, QStringLiteral("Отображение"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->menu(), f.View->menu());
    });

    f.ShowWidth(2000);
    EXPECT_TRUE(f.Bar->HiddenActions().isEmpty());
    EXPECT_FALSE(f.Report->isHidden());
    EXPECT_FALSE(f.Bar->ExtensionButton()->isVisible());
}

// A bar whose hidden items are all buttons placed as widgets (as the work frames' bars are): Qt
// greys its "»" out and gives it an empty menu of its own. Here it is enabled and a user's click
// on it, then on the item in the menu that shows, clicks the hidden button; after the bar was
// moved to another parent too.
TEST(KitToolBar, AUsersClickOnTheExtensionOpensItsMenuWhenOnlyWidgetsAreHidden) {
    TBarFixture f;
    for (QAction* a : f.Bar->actions())
        if (!qobject_cast<QWidgetAction*>(a)) f.Bar->removeAction(a);
    f.ShowWidth(320);
    ASSERT_TRUE(f.Report->isHidden()) << "the report button fits: the test needs a narrower bar";
    EXPECT_TRUE(f.Bar->ExtensionButton()->isEnabled()) << "\"»\" is greyed out";
    EXPECT_TRUE(test::ClickOverflowItem(*f.Bar, QStringLiteral("Выгрузка тех. паспорта"))) << "\"»\" opened no menu";
    EXPECT_EQ(f.ReportClicks, 1);

    QWidget other;
    auto* layout = new QHBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(f.Bar);
    other.resize(320, 80);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QApplication::processEvents();
    ASSERT_TRUE(f.Report->isHidden());
    EXPECT_TRUE(f.Bar->ExtensionButton()->isEnabled()) << "\"»\" is greyed out in its new parent";
    EXPECT_TRUE(test::ClickOverflowItem(*f.Bar, QStringLiteral("Выгрузка тех. паспорта")))
        << "no menu in the new parent";
    EXPECT_EQ(f.ReportClicks, 2);
    f.Bar->setParent(nullptr);
    delete f.Bar;
}

}  // namespace
}  // namespace cvp
