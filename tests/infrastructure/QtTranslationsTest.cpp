/*
 * Loads Qt's Russian translation twice and checks that a few of Qt's own texts come out in Russian
 * and that a single translator hangs on the application object.
 */
#include "infrastructure/QtTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <gtest/gtest.h>

namespace cvp {

TEST(QtTranslationsTest, QtsOwnDialogTextsSpeakRussianAfterTheLoad) {
    // QApplication keeps referring to argc and argv after its constructor returns, so they are
    // static and outlive this test.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // run alone, the test makes its own
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm";
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "no " << file.toStdString() << " (package qt6-translations-l10n)";
    ASSERT_TRUE(LoadQtTranslations());
    // A second call keeps the one translator.
    ASSERT_TRUE(LoadQtTranslations());
    const struct {
        const char *context, *source, *russian;
    } cases[] = {
        {"QFileDialog", "Save As", "Сохранить как"},
        {"QFileDialog", "Open", "Открыть"},
        {"QPlatformTheme", "Cancel", "Отмена"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source).toStdString(), c.russian) << c.source;
    // The translator is found by its object name among the direct children of the application; a
    // second one from the repeated load would make this 2.
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QObject*>("qtbase_ru", Qt::FindDirectChildrenOnly).size(), 1);
}

}  // namespace cvp
