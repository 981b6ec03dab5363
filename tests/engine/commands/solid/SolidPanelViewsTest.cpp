// The solid commands' parameter panel view: its buttons reach the panel while it lives and nothing
// once it is gone, and the marks its holder set on it go with the panel.
#include "engine/commands/solid/SolidPanelViews.h"

#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/views/AppChildForm.h"
#include "tests/engine/commands/support/QtApplication.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cvp::test {
namespace {

// A view that no holder marked stays with its window after the panel and its buttons do nothing; a
// marked one drops the mark and frees itself.
TEST(Params3DElementViewTest, ItsButtonsReachNothingOnceItsPanelIsGone) {
    EnsureQApplication();
    RegisterSolidPanelViews();
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked by its holder" : "unmarked");
        std::vector<int> pressed;  // outlives the panel
        QWidget window;
        auto form = std::make_unique<TParams3DElementForm>("Параметры", 180, 80);
        form->AddCalcEdit("Высота", false, false, 10, 10);
        form->AddButtons();
        form->OnApplyParams = [&pressed](int tag) { pressed.push_back(tag); };
        QPointer<QWidget> view = MakeUserFormView(*form, &window);
        ASSERT_NE(view, nullptr);
        if (marked) view->setProperty("holder", 1);
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        QApplication::processEvents();
        const auto press = [&] {
            for (const char* name : {"Cancel", "Apply"}) {
                if (!view) return;
                auto* b = view->findChild<QPushButton*>(name);
                ASSERT_NE(b, nullptr) << name;
                QTest::mouseClick(b, Qt::LeftButton);
            }
        };
        ASSERT_NO_FATAL_FAILURE(press());
        ASSERT_EQ(pressed, (std::vector<int>{1, 2})) << "the buttons reach the live panel";
        form.reset();
        if (marked) {
            ASSERT_FALSE(view.isNull());
            EXPECT_FALSE(view->property("holder").isValid()) << "the holder's mark is gone with the panel";
        }
        ASSERT_NO_FATAL_FAILURE(press());
        EXPECT_EQ(pressed, (std::vector<int>{1, 2})) << "a button of a gone panel reaches nothing";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view.isNull(), marked);
    }
}

}  // namespace
}  // namespace cvp::test
