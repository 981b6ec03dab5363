// The drawing application as a user starts it: a demo drawing named on its command line, the
// window prepared and shown with the drawing in its views, and tool windows opened by key-ins;
// screenshots are kept as artefacts.
#include "tests/engine/main/CvCADDemoFixture.h"
#include "engine/main/CvCADProgram.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/commands/edit/RotateCommand.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/place2d/PlacePanelView.h"
#include "engine/commands/view/ClipVolumesWindow.h"
#include "engine/commands/view/ElementProperties.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/commands/view/ElementPropertiesWindow.h"
#include "engine/commands/view/MeasureWindow.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLConicElement.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/main/DemoDrawing.h"
#include "infrastructure/uloc.h"
#include "engine/views/FormTrack.h"
#include "engine/views/FormViewPort.h"
#include "engine/views/QtAppUi.h"
#include "support/Artefacts.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QDockWidget>
#include <QTreeWidget>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenuBar>
#include <QToolBar>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

std::int64_t DifferentPixels(const QImage& a, const QImage& b) {
    std::int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// CvCAD started on a demo drawing of the given number of rooms, its window 1400 x 900 with the
// views drawn.
class CvCADWindow : public CvCADProgramTest {
protected:
    void Start(int rooms) {
        ASSERT_NO_FATAL_FAILURE(StartProgram(rooms));
        Program->Form().resize(1400, 900);
        ASSERT_TRUE(WaitForViews(*Program->Form().App()));
    }
};

// Counts the showings of the progress window, with the text it showed.
class TTrackWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* t = dynamic_cast<TFormTrack*>(watched)) {
                ++Shown;
                Texts.push_back(t->Text().toStdString());
            }
        return false;
    }
    int Shown = 0;
    std::vector<std::string> Texts;
};

// A drawing opened from the window shows the progress window while it loads (the one of the
// command line is read while the window is made and shows it only while the window waits for it).
TEST_F(CvCADWindow, OpeningADrawingShowsTheProgressWindowUntilItIsLoaded) {
    ASSERT_NO_FATAL_FAILURE(Start(5));
    const std::string second = (Dir.Path() / "second.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(second, 2000));
    TTrackWatcher watcher;
    CvCADQtApp().installEventFilter(&watcher);
    const std::int32_t id = Program->Form().App()->OpenFile(second, false, false, true);
    CvCADQtApp().removeEventFilter(&watcher);
    ASSERT_GE(id, 0);
    EXPECT_GE(watcher.Shown, 1) << "the load ran without its progress window";
    TFormTrack* track = Program->Ui().Track();
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->isVisible()) << "the progress window stays after the load";
    ASSERT_FALSE(watcher.Texts.empty());
    EXPECT_EQ(watcher.Texts.front(), "Открытие файла \"second.qvdr\"");
    Program->Form().close();
}

// What every shown view draws, as the user sees it.
std::vector<QImage> ViewImages(TCADApplication& app) {
    std::vector<QImage> out;
    for (IView* v : app.ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible())
            out.push_back(f->GLArea().grabFramebuffer());
    return out;
}

// The drawing of the command line is read while the window is made: its views show it as they
// show the same drawing opened in the window and fitted.
TEST_F(CvCADWindow, TheDrawingReadWhileTheWindowIsMadeShowsAsOneOpenedInIt) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(500));
    TCADApplication& app = *Program->Form().App();
    // The views wait for the drawing and draw it once, fitted, after the start.
    const auto frames = [&app] {
        std::vector<std::int32_t> n;
        for (IView* v : app.ViewsInUse())
            if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible()) n.push_back(f->Renderer().frameCount);
        return n;
    };
    EXPECT_EQ(frames(), std::vector<std::int32_t>(4, 0));
    ASSERT_TRUE(WaitForViews(app));
    EXPECT_EQ(frames(), std::vector<std::int32_t>(4, 1));
    TPLFile* read = app.ActiveFile();
    ASSERT_NE(read, nullptr);
    const std::string path = read->FileName();
    const std::int32_t count = read->Count();
    const std::vector<QImage> started = ViewImages(app);
    ASSERT_EQ(started.size(), 4u);
    app.CloseFile(read->FileId(), false, true, true);
    const std::int32_t id = app.OpenFile(path, false, false, true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(app.FileByID(id)->Count(), count);
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) app.FitView(v->ViewId());
    const std::vector<QImage> opened = ViewImages(app);
    ASSERT_EQ(opened.size(), started.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(opened[i].size(), started[i].size());
        EXPECT_EQ(DifferentPixels(opened[i], started[i]), 0);
    }
    Program->Form().close();
}

// Once the drawing is open the window answers input while its views draw their first frames, each
// in an event-loop turn of its own, a view not drawn yet showing its background: a key-in posted
// right after the start runs before any first frame, one posted while the first view draws runs
// before the last one's, and every view ends drawn.
TEST_F(CvCADWindow, KeyInsPostedWhileTheViewsDrawTheirFirstFramesRunBetweenThem) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(500));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    std::vector<TViewPortForm*> views;
    for (IView* v : app.ViewsInUse())
        if (auto* f = dynamic_cast<TViewPortForm*>(v); f && v->IsVisible()) views.push_back(f);
    ASSERT_EQ(views.size(), 4u);
    const auto keyIn = [&form](const char* line) {
        form.KeyIn().SetText(line);
        QCoreApplication::postEvent(form.KeyIn().peCommands,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    };
    const auto ran = [&app](const char* line) {
        return std::find(app.RCommands.begin(), app.RCommands.end(), line) != app.RCommands.end();
    };
    // Each view's first frame: the event-loop turn it came in, the key-ins that had run by then.
    struct TFirstFrame {
        int Turn = -1;
        bool FirstRan = false, SecondRan = false;
    };
    std::vector<TFirstFrame> firsts(views.size());
    int turn = 0, drawn = 0;
    QImage waiting;
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i]->Renderer().OnSwap = [&, i] {
            if (firsts[i].Turn >= 0) return;
            firsts[i] = {turn, ran("Snap KeyPoint"), ran("Snap Middle")};
            if (drawn++ == 0) keyIn("Snap Middle");
        };
    keyIn("Snap KeyPoint");
    const auto done = [&] { return drawn == static_cast<int>(views.size()) && ran("Snap Middle"); };
    // Each turn processes the events once.
    ASSERT_TRUE(WaitForState("every view's first frame and the key-in posted during the first", [&] {
        // A view whose turn has not come shows its background.
        if (drawn == 1 && waiting.isNull() && views.back()->ContentsHeld())
            waiting = views.back()->GLArea().grabFramebuffer();
        ++turn;
        return done();
    }));
    std::set<int> turns;
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        turns.insert(firsts[i].Turn);
        EXPECT_TRUE(firsts[i].FirstRan);
        EXPECT_FALSE(views[i]->ContentsHeld());
        EXPECT_EQ(views[i]->Renderer().frameCount, 1);
    }
    EXPECT_EQ(turns.size(), views.size()) << "each first frame in a turn of its own";
    EXPECT_TRUE(firsts.back().SecondRan) << "the key-in posted during the first frame ran before the last";
    ASSERT_FALSE(waiting.isNull());
    const TVector4F& bg = views.back()->Camera().FoneColor;
    const QColor background = QColor::fromRgbF(bg.x, bg.y, bg.z);
    std::int64_t other = 0;
    for (int y = 0; y < waiting.height(); ++y)
        for (int x = 0; x < waiting.width(); ++x) other += waiting.pixelColor(x, y).rgb() != background.rgb();
    EXPECT_EQ(other, 0);
    for (TViewPortForm* v : views) v->Renderer().OnSwap = nullptr;
    Program->Form().close();
}

// A damaged drawing named on the command line: the window starts without it and the user is told
// what the window tells for that file opened in it.
TEST_F(CvCADWindow, ADamagedDrawingOnTheCommandLineShowsItsError) {
    CvCADQtApp();
    // A demo drawing cut short.
    const std::string sound = (Dir.Path() / "sound.qvdr").string(), drawing = (Dir.Path() / "damaged.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(sound, 200));
    {
        std::ifstream in(sound, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(drawing, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::vector<std::string> boxes;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    closer.start();
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    TCADApplication& app = *Program->Form().App();
    const std::vector<std::string> atStart = std::move(boxes);
    boxes.clear();
    EXPECT_EQ(app.ActiveFile(), nullptr);
    EXPECT_EQ(app.Files.Count(), 0);
    EXPECT_EQ(app.OpenFile(drawing, false, false, true), -1);
    closer.stop();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(atStart, boxes);
    // The fixed text, then which file and why.
    EXPECT_EQ(boxes[0].rfind("Error loading file\nОшибка загрузки файла \"" + drawing + "\": ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("сжатые данные обрываются"), std::string::npos) << boxes[0];
    EXPECT_TRUE(Program->Form().isVisible());
    Program->Form().close();
}

TEST_F(CvCADWindow, OpensTheDrawingOfItsCommandLineInItsViews) {
    ASSERT_NO_FATAL_FAILURE(Start(500));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();

    ASSERT_NE(app.ActiveFile(), nullptr);
    EXPECT_GT(app.ActiveFile()->Count(), 400);
    // The caption names the open drawing.
    EXPECT_EQ(form.windowTitle().toStdString(), "demo.qvdr - CvCAD");
    int shown = 0;
    for (IView* v : app.ViewsInUse()) {
        auto* w = dynamic_cast<QWidget*>(v);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), form.ViewsParent());
        if (v->IsVisible()) ++shown;
    }
    EXPECT_EQ(shown, 4);
    // The application's hidden share view is made but neither shown nor given a GL context.
    int share = 0;
    // (TViewPortForm has no meta-object of its own: its windows are told apart by their type.)
    for (QObject* c : form.ViewsParent()->children())
        if (auto* f = dynamic_cast<TViewPortForm*>(c); f && f->Kind() == TViewKind::Share) {
            ++share;
            EXPECT_FALSE(f->isVisible());
            EXPECT_EQ(f->GLArea().context(), nullptr);
        }
    EXPECT_EQ(share, 1);
    // The menu, the bars and the key-in line are there for the user.
    ASSERT_NE(form.menuBar(), nullptr);
    EXPECT_GE(form.menuBar()->actions().size(), 5);
    EXPECT_TRUE(form.KeyIn().isVisible());
    for (const char* bar : {"barCommands", "barActiveSettings", "barAspects", "barViewWindows", "barSnaps"}) {
        QToolBar* b = form.BarManager().BarByName(bar);
        ASSERT_NE(b, nullptr) << bar;
        EXPECT_TRUE(b->isVisible()) << bar;
    }
    // Registered commands complete in the key-in line; a line run is remembered.
    EXPECT_FALSE(form.CommandLines().empty());
    form.KeyIn().SetText("Snap KeyPoint");
    form.KeyIn().Execute();
    ASSERT_FALSE(app.RCommands.empty());
    EXPECT_EQ(app.RCommands.front(), "Snap KeyPoint");
    form.KeyIn().SetText("Snap");

    // The window was resized after the start: fitted again, the views show what a start at this size shows.
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) app.FitView(v->ViewId());
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) v->Repaint();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/main-window.png"));
    // The drawing shows in the first view: without it the view's pixels differ in many places.
    auto* first = dynamic_cast<TViewPortForm*>(app.GetViewByIndex(0));
    ASSERT_NE(first, nullptr);
    const QImage with = first->GLArea().grabFramebuffer();
    // Fitted, the drawing's red room outlines (the columns and rows that are red over a quarter of
    // the view, not the navigation cube's marks) stand in the middle of the view.
    std::vector<int> redInColumn(with.width()), redInRow(with.height());
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (const QColor c = with.pixelColor(x, y); c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                ++redInColumn[x];
                ++redInRow[y];
            }
    const auto span = [](const std::vector<int>& red, int least) {
        std::pair<int, int> s{-1, -1};
        for (int i = 0; i < static_cast<int>(red.size()); ++i)
            if (red[i] > least) s = {s.first < 0 ? i : s.first, i};
        return s;
    };
    const auto [left, right] = span(redInColumn, with.height() / 4);
    const auto [top, bottom] = span(redInRow, with.width() / 4);
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    EXPECT_NEAR(left, with.width() - 1 - right, with.width() / 50);
    EXPECT_NEAR(top, with.height() - 1 - bottom, with.height() / 50);
    app.CloseFile(app.ActiveFile()->FileId(), false, true, true);
    first->Repaint();
    QApplication::processEvents();
    const QImage without = first->GLArea().grabFramebuffer();
    ASSERT_EQ(with.size(), without.size());
    EXPECT_GT(DifferentPixels(with, without), with.width() * with.height() / 100);
    form.close();
}

// Counts the resizes each view's GL area gets (each a new framebuffer once it is shown; a hidden
// widget gets the last one when it shows).
class TAreaResizeWatcher final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            if (auto* area = dynamic_cast<TViewGLArea*>(watched)) ++Resizes[area];
        return false;
    }
    std::map<QObject*, int> Resizes;
};

// The window lays itself out whole before it shows: a shown view's area gets its size once, not
// again when the bars and the status bar settle afterwards.
TEST_F(CvCADWindow, EachViewIsShownAtTheSizeItKeeps) {
    CvCADQtApp();
    const std::string drawing = (Dir.Path() / "demo.qvdr").string();
    ASSERT_TRUE(WriteDemoDrawing(drawing, 50));
    TAreaResizeWatcher watcher;
    CvCADQtApp().installEventFilter(&watcher);
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{drawing}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    TCADApplication& app = *Program->Form().App();
    // Drawn, and the window laid out whole: its bars and status fields in their places.
    const bool drawn =
        WaitForViews(app) && WaitForState("the bars and the status fields laid out", [this] {
            TMainform& form = Program->Form();
            for (const QToolBar* bar : form.findChildren<QToolBar*>())
                if (bar->isVisible() && bar->geometry().isEmpty()) return false;
            for (int i = 0; i < StatusPanelCount; ++i)
                if (const QLabel* l = form.StatusPanel(static_cast<TStatusPanel>(i)); l->isVisible() && l->width() <= 0)
                    return false;
            return true;
        });
    CvCADQtApp().removeEventFilter(&watcher);
    ASSERT_TRUE(drawn);
    int shown = 0;
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            ASSERT_NE(f, nullptr);
            ++shown;
            SCOPED_TRACE(f->ViewId());
            EXPECT_EQ(watcher.Resizes[&f->GLArea()], 1);
        }
    EXPECT_EQ(shown, 4);
    Program->Form().close();
}

// The editing commands run from CvCAD's own key-in line: each becomes the active command and,
// with nothing selected, starts by letting the user pick an element; a command with a panel docks
// the Qt view of it.
TEST_F(CvCADWindow, EditingCommandsRunFromTheKeyInLine) {
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    struct TCase {
        const char* key;
        const char* panel;  // the caption of its docked panel; null: none
        const char* artefact;
    };
    for (const TCase& c : {TCase{"Move Elements", nullptr, nullptr}, TCase{"Copy Elements", "Копирование", nullptr},
                           TCase{"Rotate Elements", "Поворот", "cvcad/edit-rotate-docked-panel.png"},
                           TCase{"Mirror Elements", "Отражение", nullptr},
                           TCase{"Extend Linear", "Удлинение элемента", "cvcad/edit-extend-docked-panel.png"},
                           TCase{"Modify 2D", "Редактирование 2Д элементов", nullptr},
                           TCase{"Group Holes", "Комплексный элемент", "cvcad/edit-group-holes-docked-panel.png"}}) {
        SCOPED_TRACE(c.key);
        form.KeyIn().SetText(c.key);
        form.KeyIn().Execute();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TPLCommand* active = app.Listener().ActiveCommand();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->Name(), c.key);
        // Nothing is selected: the command first lets the user pick an element.
        EXPECT_TRUE(active->PickMode());
        EXPECT_EQ(app.Listener().ACPromptMessage, "Укажите элемент");
        if (!c.panel) continue;
        TCommandPanelView* view = nullptr;
        for (QWidget* w : form.findChildren<QWidget*>())
            if (auto* v = dynamic_cast<TCommandPanelView*>(w); v && v->windowTitle() == QString::fromUtf8(c.panel))
                view = v;
        ASSERT_NE(view, nullptr) << "the panel's view is docked";
        EXPECT_NE(qobject_cast<QDockWidget*>(view->parentWidget()), nullptr);
        // A panel that shows no control before the pick (Modify 2D's) stays hidden until then.
        const bool controlsBeforePick = std::string(c.key) != "Modify 2D";
        EXPECT_EQ(view->isVisible(), controlsBeforePick);
        if (std::string(c.key) == "Rotate Elements") {
            // The user switches the method on the panel: the angle field goes off.
            QRadioButton* byPoints = nullptr;
            for (QRadioButton* r : view->findChildren<QRadioButton*>())
                if (r->text() == QString::fromUtf8("По трем точкам")) byPoints = r;
            ASSERT_NE(byPoints, nullptr);
            byPoints->click();
            auto* rotate = dynamic_cast<TRotateCommand*>(active);
            ASSERT_NE(rotate, nullptr);
            EXPECT_EQ(rotate->Panel().Method.ItemIndex, 1);
            auto* angle = view->findChild<QDoubleSpinBox*>();
            ASSERT_NE(angle, nullptr);
            EXPECT_FALSE(angle->isEnabled());
        }
        if (c.artefact) {
            QApplication::processEvents();
            EXPECT_TRUE(
                view->parentWidget()->grab().toImage().save(QString::fromStdString(ArtefactPath(c.artefact).string())));
        }
    }
    form.close();
}

// Started without a drawing, each shown view draws its navigation cube square (the 50-pixel cube
// with its tabs), whatever the view's aspect; the empty window is kept as an artefact.
TEST_F(CvCADWindow, TheEmptyWindowsViewsDrawTheirNavigationCubeSquare) {
    CvCADQtApp();
    Program = std::make_unique<TCvCADProgram>(std::vector<std::string>{}, Dir.Path() / "settings");
    std::string error;
    ASSERT_TRUE(Program->Start(error)) << error;
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    for (const QSize size : {QSize(1400, 900), QSize(1000, 1100)}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(ResizeAndWait(form, size));
        ASSERT_TRUE(WaitForViews(app));
        int views = 0;
        for (IView* v : app.ViewsInUse()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            if (!f || !v->IsVisible()) continue;
            SCOPED_TRACE(v->ViewId());
            ++views;
            const QImage img = f->GLArea().grabFramebuffer();
            ASSERT_FALSE(img.isNull());
            // The cube stands in the bottom left corner on the empty background.
            const QRgb background = img.pixel(img.width() / 2, img.height() / 2);
            QRect lit;
            for (int y = img.height() / 2; y < img.height(); ++y)
                for (int x = 0; x < img.width() / 2; ++x)
                    if (img.pixel(x, y) != background) lit |= QRect(x, y, 1, 1);
            ASSERT_FALSE(lit.isEmpty());
            EXPECT_GE(lit.width(), 50);
            EXPECT_LE(lit.width(), 100);
            EXPECT_LE(std::abs(lit.width() - lit.height()), 3) << lit.width() << " x " << lit.height();
        }
        EXPECT_EQ(views, 4);
    }
    form.resize(1400, 900);
    ASSERT_TRUE(WaitForViews(app));
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/empty-window.png"));
    form.close();
}

// The user keys in the text styles window and the clip volume panel: each opens as the tool
// window of its class over the main window; a screenshot with both is kept as an artefact.
TEST_F(CvCADWindow, KeyInsOpenTheirToolWindows) {
    ASSERT_NO_FATAL_FAILURE(Start(50));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    ASSERT_EQ(app.GetDialogForm("TTextStylesForm", false), nullptr);
    ASSERT_EQ(app.GetDialogForm("TClipVolumesForm", false), nullptr);

    struct TCase {
        const char* keyIn;
        const char* windowClass;
        std::function<bool(IToolWindow*)> isKind;
    };
    const TCase cases[] = {
        {"Dialog TextStyles", "TTextStylesForm",
         [](IToolWindow* w) { return dynamic_cast<TTextStylesForm*>(w) != nullptr; }},
        {"ClipVolumeManager", "TClipVolumesForm",
         [](IToolWindow* w) { return dynamic_cast<TClipVolumesWindow*>(w) != nullptr; }},
    };
    for (const TCase& c : cases) {
        form.KeyIn().SetText(c.keyIn);
        form.KeyIn().Execute();
        QApplication::processEvents();
        IToolWindow* w = app.GetDialogForm(c.windowClass, false);
        ASSERT_NE(w, nullptr) << c.keyIn;
        EXPECT_TRUE(c.isKind(w)) << c.keyIn;
        EXPECT_TRUE(w->IsVisible()) << c.keyIn;
        auto* widget = dynamic_cast<QWidget*>(w);
        ASSERT_NE(widget, nullptr) << c.keyIn;
        EXPECT_TRUE(widget->isWindow()) << c.keyIn;
        // It floats over the main window, not somewhere off it.
        EXPECT_TRUE(form.frameGeometry().intersects(widget->frameGeometry())) << c.keyIn;
    }
    // Opening the panel leaves the style window open.
    EXPECT_TRUE(app.GetDialogForm("TTextStylesForm", false)->IsVisible());

    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/tool-window.png"));
    form.close();
}

// The inspection panels kept as models dock their Qt views in CvCAD's window; the second one
// opened floats beside the first instead of over it. A screenshot with both is kept.
TEST_F(CvCADWindow, InspectionPanelsDockTheirViews) {
    ASSERT_NO_FATAL_FAILURE(Start(50));
    TMainform& form = Program->Form();
    form.KeyIn().SetText("Measure distance");
    form.KeyIn().Execute();
    QApplication::processEvents();
    QDockWidget* user = form.DockPanel("dockuserpanel");
    ASSERT_NE(user, nullptr);
    EXPECT_NE(dynamic_cast<TMeasureView*>(user->widget()), nullptr);
    EXPECT_TRUE(user->isVisible());
    // The panel's caption names the mode, from the start and after a change of mode.
    EXPECT_EQ(user->windowTitle().toStdString(), "Измерение расстояния");
    for (const auto& [keyIn, caption] :
         {std::pair{"Measure angle", "Измерение угла"}, std::pair{"Measure distance", "Измерение расстояния"}}) {
        form.KeyIn().SetText(keyIn);
        form.KeyIn().Execute();
        QApplication::processEvents();
        EXPECT_EQ(user->windowTitle().toStdString(), caption) << keyIn;
    }
    form.KeyIn().SetText("Elements Properties");
    form.KeyIn().Execute();
    QApplication::processEvents();
    TElementPropertiesView* props = nullptr;
    QDockWidget* propsDock = nullptr;
    for (QDockWidget* d : form.findChildren<QDockWidget*>())
        if (auto* v = dynamic_cast<TElementPropertiesView*>(d->widget()); v && d->isVisible()) {
            props = v;
            propsDock = d;
        }
    ASSERT_NE(props, nullptr) << "the properties panel shows no view";
    EXPECT_EQ(props->ElementsTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(user->isVisible());
    ASSERT_TRUE(user->isFloating());
    ASSERT_TRUE(propsDock->isFloating());
    EXPECT_FALSE(propsDock->frameGeometry().intersects(user->frameGeometry()));
    EXPECT_TRUE(form.screen()->geometry().contains(propsDock->frameGeometry()));
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/inspection-panels.png", {user, propsDock}));
    form.close();
}

// A cone selected in the drawing: the docked properties panel shows its own values on the page
// "Геометрия" as the user sees them.
TEST_F(CvCADWindow, ThePropertiesPanelShowsASolidsOwnValues) {
    ASSERT_NO_FATAL_FAILURE(Start(5));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPLFile& drawing = *app.ActiveFile();
    std::unique_ptr<TPLElement> cone =
        TPLConicElement::CutCone({1.5, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.6, 0.3, 1.5, 0.25, 0, 0, 0, true);
    const std::int32_t id = drawing.RegisterElement(cone);
    ASSERT_GT(id, 0);
    KeyInLine(form, "Elements Properties");
    drawing.SelectElements(false, {id});
    app.Listener().ChangeSelection(1);
    TElementPropertiesView* props = nullptr;
    EXPECT_TRUE(WaitForState("the properties panel showing the cone's pages", [&] {
        for (QDockWidget* d : form.findChildren<QDockWidget*>())
            if (auto* v = dynamic_cast<TElementPropertiesView*>(d->widget()); v && d->isVisible()) props = v;
        return props && Exposed(*props) && props->PagesTree()->topLevelItemCount() > 0;
    }));
    ASSERT_NE(props, nullptr) << "the properties panel shows no view";
    QTreeWidget* pages = props->PagesTree();
    const auto InspectionQ = [](double v) { return QString::fromStdString(InspectionNumberExact(v)); };
    const auto row = [pages](const char* name) -> QString {
        const auto found = pages->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? QStringLiteral("<none>") : found.front()->text(1);
    };
    EXPECT_EQ(row("Тип").toStdString(), LocStrings().L(ElementTypeDisplayName(static_cast<std::uint8_t>(etConic))));
    EXPECT_EQ(row("Тело"), QStringLiteral("true"));
    EXPECT_EQ(row("Радиус 1"), InspectionQ(0.6));
    EXPECT_EQ(row("Радиус 2"), InspectionQ(0.3));
    EXPECT_EQ(row("Высота"), InspectionQ(1.5));
    EXPECT_EQ(row("Смещение по Х"), InspectionQ(0.25));
    EXPECT_EQ(row("Угол сечения верхнего основания"), QStringLiteral("0"));
    // The user opens the geometry page.
    const auto geometry = pages->findItems(QString::fromUtf8("Геометрия"), Qt::MatchExactly, 0);
    ASSERT_EQ(geometry.size(), 1);
    geometry.front()->setExpanded(true);
    pages->scrollToItem(geometry.front(), QAbstractItemView::PositionAtTop);
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/properties-solid.png"));
    app.CloseFile(drawing.FileId(), false, true, true);
    form.close();
}

// The user keys in "Place Polyline" in CvCAD's key-in line and gives three vertices in the first
// view and a reset: one line string is made in one undo operation.
TEST_F(CvCADWindow, PlacesAPolylineFromTheKeyInLine) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPLFile& drawing = *app.ActiveFile();
    const auto count = [&drawing] {
        int n = 0;
        std::int32_t id = 0;
        for (bool more = drawing.FirstElement(id, false); more; more = drawing.NextElement(id, false)) ++n;
        return n;
    };
    const int before = count();
    form.KeyIn().SetText("Place Polyline");
    form.KeyIn().Execute();
    QApplication::processEvents();
    ASSERT_NE(app.Listener().ActiveCommand(), nullptr);
    EXPECT_EQ(app.Listener().ActiveCommand()->Name(), "Place Polyline");
    IView* view = app.GetViewByIndex(0);
    ASSERT_NE(view, nullptr);
    for (const TVector3D& p : {TVector3D{0, 0, 0}, TVector3D{1000, 0, 0}, TVector3D{1000, 1000, 0}}) {
        app.Listener().MouseDownEvent(view, mbLeft, {}, 10, 10, p.x, p.y, p.z);
        app.Listener().MouseUpEvent(view, mbLeft, {}, 10, 10, p.x, p.y, p.z);
    }
    app.Listener().ResetEvent();
    QApplication::processEvents();
    EXPECT_EQ(count(), before + 1);
    TUndoManager& h = drawing.History();
    ASSERT_GT(h.OperationsCount(), h.RedoDepth());
    EXPECT_EQ(h.Operation(h.RedoDepth())->Name, "Создание ломаной линии");  // the newest
    app.CloseFile(drawing.FileId(), false, true, true);                     // without the question to save
    form.close();
}

// "Place Ellipse" docks the Qt view of its panel with its controls; the command's end takes it
// away.
TEST_F(CvCADWindow, ThePlacementPanelIsDockedWithItsControls) {
    ASSERT_NO_FATAL_FAILURE(Start(1));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    form.KeyIn().SetText("Place Ellipse");
    form.KeyIn().Execute();
    QApplication::processEvents();
    ASSERT_NE(app.Listener().ActiveCommand(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<TPlacePanelView*> views;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (auto* v = dynamic_cast<TPlacePanelView*>(w)) views.push_back(v);
    ASSERT_EQ(views.size(), 1u);
    auto* view = views.front();
    EXPECT_TRUE(view->isVisible());
    EXPECT_NE(qobject_cast<QDockWidget*>(view->parentWidget()), nullptr);
    EXPECT_FALSE(view->ControlWidgets().empty());
    // The panel floats over the main window at first: the shot is of the dock with its caption.
    const QImage shot = view->parentWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath("cvcad/place-ellipse-docked-panel.png").string())));
    app.Listener().ResetEvent();
    app.Listener().ResetEvent();
    form.close();
}

// The window made 320 x 200 (as small as its bars let it be) and large again: every view shows its
// button bar in the views' panel under no other view, and at each size the status fields stand side
// by side within the bar, none over another.
TEST_F(CvCADWindow, AWindowMadeSmallAndLargeAgainKeepsTheViewBarsAndStatusFieldsApart) {
    ASSERT_NO_FATAL_FAILURE(Start(20));
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    const auto statusApart = [&form](const char* when) {
        SCOPED_TRACE(when);
        const QWidget* bar = form.StatusPanel(spCommandInfo)->parentWidget();
        std::vector<QRect> shown;
        for (int i = 0; i < StatusPanelCount; ++i) {
            const QLabel* l = form.StatusPanel(static_cast<TStatusPanel>(i));
            if (!l->isVisible()) continue;
            const QRect r = l->geometry();
            EXPECT_TRUE(bar->rect().contains(r)) << "field " << i << " leaves the bar";
            for (const QRect& o : shown) EXPECT_FALSE(o.intersects(r)) << "field " << i << " over another";
            shown.push_back(r);
        }
        EXPECT_TRUE(form.StatusPanel(spInfoMessage)->isVisible()) << "the message field stays";
        for (int i = 0; i < StatusPanelCount; ++i)
            EXPECT_GT(form.StatusPanel(static_cast<TStatusPanel>(i))->width(), 10) << "field " << i << " squeezed";
    };
    const auto barsWhole = [&app](const char* when) {
        SCOPED_TRACE(when);
        int views = 0;
        for (IView* v : app.ViewsInUse()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            if (!f || !f->isVisible()) continue;
            ++views;
            QToolButton* b = f->Button(vpFitAll);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisibleTo(f)) << "view " << f->ViewId();
            // The button inside the views' panel and under no other view.
            QWidget* panel = f->parentWidget();
            const QRect button(b->mapTo(panel, QPoint(0, 0)), b->size());
            EXPECT_TRUE(panel->rect().contains(button.center())) << "view " << f->ViewId();
            for (IView* o : app.ViewsInUse())
                if (auto* other = dynamic_cast<TViewPortForm*>(o); other && other != f && other->isVisible()) {
                    EXPECT_FALSE(other->geometry().intersects(button))
                        << "view " << f->ViewId() << " under view " << other->ViewId();
                }
        }
        EXPECT_EQ(views, 4);
    };
    statusApart("1400 x 900");
    barsWhole("1400 x 900");
    for (const QSize size : {QSize(320, 200), QSize(640, 400)}) {
        form.resize(size);
        EXPECT_TRUE(WaitForState("the window as small as its bars let it be", [&form, size] {
            return Exposed(form) && form.size() == size.expandedTo(form.minimumSizeHint());
        }));
        // As small as its bars let it be.
        EXPECT_EQ(form.size(), size.expandedTo(form.minimumSizeHint()));
        statusApart(size.width() == 320 ? "320 x 200" : "640 x 400");
        ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/small-" + std::to_string(size.width()) + ".png"));
    }
    ASSERT_TRUE(ResizeAndWait(form, {1400, 900}));
    ASSERT_TRUE(WaitForViews(app));
    statusApart("large again");
    for (int i = 0; i < StatusPanelCount; ++i)
        EXPECT_TRUE(form.StatusPanel(static_cast<TStatusPanel>(i))->isVisible()) << "field " << i << " back";
    barsWhole("large again");
    ASSERT_NO_FATAL_FAILURE(SaveScreenOf(form, "cvcad/small-and-large-again.png"));
    form.close();
}

}  // namespace
}  // namespace cvp::test
