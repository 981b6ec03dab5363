// The progress window behind the Qt user interface of the engine, on the offscreen platform:
// what it shows, how the bar moves through TTrack, that it is kept between uses, and that
// opening a drawing shows it.
#include "engine/views/FormTrack.h"
#include "engine/views/QtAppUi.h"

#include "engine/app/ApplicationSupport.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/UTrack.h"
#include "support/Artefacts.h"
#include "tests/engine/views/ViewTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace cvp {
namespace {

class FormTrackTest : public ::testing::Test {
protected:
    QApplication& qapp = test::ViewTestApp();
    TQtAppUi ui;
};

TEST_F(FormTrackTest, TheWindowShowsTheWorkAndItsShare) {
    EXPECT_EQ(ui.Track(), nullptr);
    ui.HideProgress();  // nothing to hide yet
    ui.SetProgress(5);
    EXPECT_EQ(ui.Track(), nullptr);

    ui.ShowProgress("Компрессия файла", 1, 201, true);
    TFormTrack* t = ui.Track();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->windowTitle().toStdString(), "Выполнение процесса:");
    EXPECT_TRUE(t->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(t->size(), QSize(473, 67));
    EXPECT_EQ(t->Text().toStdString(), "Компрессия файла");
    EXPECT_EQ(t->BarText().toStdString(), "0%");
    ui.SetProgress(101);
    EXPECT_EQ(t->BarText().toStdString(), "50%");
    EXPECT_EQ(t->ProgressBar->value(), t->ProgressBar->maximum() / 2);
    t->grab().save(QString::fromStdString(test::ArtefactPath("engine/views/progress-window.png").string()));
    ui.SetProgress(500);  // beyond the range: a full bar
    EXPECT_EQ(t->BarText().toStdString(), "100%");
    EXPECT_EQ(t->ProgressBar->value(), t->ProgressBar->maximum());
    // The text reads on the bar, empty (dark on light) and full (light on dark).
    struct TCase {
        double position;
        bool lightText;
    };
    for (const TCase& c : {TCase{1, false}, TCase{500, true}}) {
        ui.SetProgress(c.position);
        const QImage bar = t->ProgressBar->grab().toImage();
        const QRect middle(bar.width() / 2 - 15, 4, 30, bar.height() - 8);
        int light = 0, dark = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) (qGray(bar.pixel(x, y)) > 128 ? light : dark)++;
        EXPECT_GT(c.lightText ? light : dark, 10) << c.position;
        EXPECT_GT(c.lightText ? dark : light, c.lightText ? light : dark)
            << "the bar behind the text, at " << c.position;
    }

    // The position as the bar's text; the window is the same one, kept between uses.
    ui.HideProgress();
    ui.HideProgress();
    EXPECT_FALSE(t->isVisible());
    ui.SetProgress(3);  // hidden: nothing moves
    EXPECT_EQ(t->Position(), 500);
    ui.ShowProgress("Копирование элементов", 0, 9, false);
    EXPECT_EQ(ui.Track(), t);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->BarText().toStdString(), "0");
    ui.SetProgress(4);
    EXPECT_EQ(t->BarText().toStdString(), "4");
    ui.HideProgress();
}

TEST_F(FormTrackTest, TheBarMovesOnlyByMoreThanOnePercent) {
    TTrack track(&ui);
    track.ShowTrack("Открытие файла", 0, 100, true);
    ASSERT_NE(ui.Track(), nullptr);
    track.SetTrackPosition(0.5);
    EXPECT_EQ(ui.Track()->Position(), 0);
    track.SetTrackPosition(1.5);
    EXPECT_EQ(ui.Track()->Position(), 1.5);
    EXPECT_EQ(ui.Track()->ProgressBar->value(), 15);
    track.HideTrack();
    EXPECT_FALSE(ui.Track()->isVisible());
}

TEST_F(FormTrackTest, OpeningADrawingShowsTheWindowUntilItIsRead) {
    test::TempFolder dir;
    const std::string path = dir.Path("files/big.qvdr");
    test::WriteDrawing(path, {{0, 0, 1, 1}, {1, 1, 2, 0}, {2, 0, 3, 1}});
    TPLFile doc(ft3D, &ui);
    ASSERT_TRUE(doc.LoadFromFile(path, false, true));
    ASSERT_NE(ui.Track(), nullptr);
    EXPECT_EQ(ui.Track()->Text().toStdString(), "Открытие файла \"big.qvdr\"");
    EXPECT_EQ(ui.Track()->Position(), 100);  // the display list was built to its end
    EXPECT_FALSE(ui.Track()->isVisible());
}

TEST(QtFileFilter, WindowsFiltersBecomeQtFilters) {
    struct Row {
        const char* windows;
        const char* qt;
    };
    for (const Row& r : {Row{"Quorvel Files|*.qvdr", "Quorvel Files (*.qvdr)"},
                         Row{"Рисунки (*.png)|*.png|Все файлы|*.*", "Рисунки (*.png);;Все файлы (*.*)"},
                         Row{"Таблицы|*.tbl;*.txt", "Таблицы (*.tbl *.txt)"}, Row{"", ""}}) {
        SCOPED_TRACE(r.windows);
        EXPECT_EQ(QtFileFilter(r.windows).toStdString(), r.qt);
    }
}

}  // namespace
}  // namespace cvp
