#include "infrastructure/EmptyPasteGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace cvp {

// Ctrl+V into a text edit while the clipboard holds data of no format inserts nothing (without the
// guard Qt's text control ends the program); a clipboard with text still pastes it.
TEST(EmptyPasteGuardTest, APasteOfNoFormatInsertsNothingAndTextStillPastes) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // run alone, the test makes its own
    ASSERT_TRUE(InstallEmptyPasteGuard());
    ASSERT_TRUE(InstallEmptyPasteGuard());
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QObject*>("cvpEmptyPasteGuard").size(), 1);

    QPlainTextEdit plain(QStringLiteral("a"));
    QTextEdit rich(QStringLiteral("a"));
    auto paste = [](QWidget& edit) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&edit, &press);
    };
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    paste(plain);
    paste(rich);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("a"));

    QGuiApplication::clipboard()->setText(QStringLiteral("bc"));
    plain.moveCursor(QTextCursor::End);
    rich.moveCursor(QTextCursor::End);
    paste(plain);
    paste(rich);
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("abc"));
}

}  // namespace cvp
