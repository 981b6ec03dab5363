// The manager windows in CvCAD as a user reaches them: each opens from its menu item or its
// key-in over the demo drawing, and a picture of each is kept as an artefact.
#include "tests/engine/main/CvCADDemoFixture.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/managers/FormAppSettings.h"
#include "engine/forms/managers/FormDynamicFilter.h"
#include "engine/forms/managers/FormLevelsManager.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/print/FormPrint.h"
#include "engine/forms/main/FormSnapshot.h"
#include "engine/forms/main/KeyInPanel.h"
#include "engine/main/DemoDrawing.h"
#include "engine/annotation/PLText.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/views/FormViewPort.h"
#include "support/Artefacts.h"
#include "support/FolderWatch.h"
#include "support/TempDir.h"
#include "platform/AtomicFile.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QXmlStreamReader>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

class CvCADManagers : public CvCADOnDemoDrawing {
protected:
    // The print window keyed in, with its view (nullptr when either is missing).
    TPrintForm* OpenPrintForm() {
        TMainform& form = Program->Form();
        TPrintForm* print = nullptr;
        EXPECT_TRUE(KeyInUntil(form, "Dialog Print", "the print window with its view shown", [&] {
            print = dynamic_cast<TPrintForm*>(form.App()->GetDialogForm("TPrintForm", false));
            return print && print->avf && Exposed(*print);
        }));
        return print && print->avf ? print : nullptr;
    }
};

TEST_F(CvCADManagers, EachWindowOpensFromItsMenuItemOrKeyIn) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    ASSERT_NE(app.ActiveFile(), nullptr);
    for (const char* n : {"Стены\\Наружные", "Стены\\Внутренние", "Оборудование\\Насосы", "Оборудование\\Баки"})
        app.ActiveFile()->AddLevel(n);
    app.AddGroupInNode(&app.FileListMainGroup(), "Корпус 1", "");
    struct TCase {
        const char* menuItem;  // null: keyed in
        const char* keyIn;
        const char* windowClass;
        const char* picture;
    };
    const TCase cases[] = {
        {"bbtnSettings", nullptr, "TForm_settings", "cvcad/settings.png"},
        {"bbtnLevelsManager", nullptr, "TFormLM2", "cvcad/levels-manager.png"},
        {"bbtnFilesAndGroups", nullptr, "TFilesManagerForm", "cvcad/files-and-groups.png"},
        {"bbtnReferenceFiles", nullptr, "TFRefFiles", "cvcad/reference-files.png"},
        {"bbtnDynamicFilter", nullptr, "TDynamicFilterForm", "cvcad/dynamic-filter.png"},
        {"bbtnCellsLibraries", nullptr, "TFormCLibs", "cvcad/cell-libraries.png"},
        {nullptr, "Dialog CellsManager", "TCellsManagerForm", "cvcad/cells-manager.png"},
        {"bbtnPrint", nullptr, "TPrintForm", "cvcad/print.png"},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(app.GetDialogForm(c.windowClass, false), nullptr) << c.windowClass;
        if (c.menuItem) {
            TBarItem* item = form.BarManager().ItemByName(c.menuItem);
            ASSERT_NE(item, nullptr) << c.menuItem;
            ASSERT_TRUE(item->Action->isEnabled()) << c.menuItem;
            item->Action->trigger();
        } else {
            KeyInLine(form, c.keyIn);
        }
        EXPECT_TRUE(WaitForState(std::string(c.windowClass) + " shown", [&] {
            IToolWindow* open = app.GetDialogForm(c.windowClass, false);
            auto* widget = dynamic_cast<QWidget*>(open);
            return open && open->IsVisible() && widget && Exposed(*widget);
        }));
        IToolWindow* w = app.GetDialogForm(c.windowClass, false);
        ASSERT_NE(w, nullptr) << c.windowClass;
        EXPECT_TRUE(w->IsVisible()) << c.windowClass;
        auto* widget = dynamic_cast<QWidget*>(w);
        ASSERT_NE(widget, nullptr);
        // A docked panel starts at its least size; the user makes it larger.
        if (widget->window() != widget) {
            ASSERT_TRUE(ResizeAndWait(*widget->window(), {560, 360})) << c.windowClass;
        } else {
            ASSERT_TRUE(
                WaitForState(std::string(c.windowClass) + "'s views drawn", [widget] { return ViewsDrawn(*widget); }));
        }
        const QPixmap shot = widget->window()->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactPath(c.picture).string()))) << c.picture;
        if (std::string(c.windowClass) == "TForm_settings") w->Close();
        if (auto* levels = dynamic_cast<TFormLM2*>(w)) {
            // The level columns fit the panel as it opens: no scrolling to reach "Кол-во".
            EXPECT_EQ(levels->cxListLevels->horizontalScrollBar()->maximum(), 0);
        }
        if (std::string(c.windowClass) == "TDynamicFilterForm") {
            // The tree of the drawing by element kind.
            auto* f = dynamic_cast<TDynamicFilterForm*>(w);
            f->RunQueuedTasks();
            f->DropFilter(4, nullptr, false, false);
            f->RunQueuedTasks();
            ASSERT_TRUE(WaitForState("the filter's tree shown", [f] {
                return Exposed(*f->FilterTreeList) && f->FilterTreeList->topLevelItemCount() > 0;
            }));
            ASSERT_EQ(f->FilterTreeList->topLevelItemCount(), 1);
            EXPECT_TRUE(f->window()->grab().save(QString::fromStdString(ArtefactPath(c.picture).string())));
        }
    }
}

TEST_F(CvCADManagers, EachToolWindowClosesWithEscapeAndTheSettingsHaveAWayOut) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    struct TCase {
        const char* keyIn;
        const char* windowClass;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const TCase cases[] = {
        {"Dialog Settings", "TForm_settings", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog Settings", "TForm_settings", Qt::Key_F4, Qt::AltModifier},
        {"Dialog Print", "TPrintForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog CellsLibraries", "TFormCLibs", Qt::Key_Escape, Qt::NoModifier},
        {"LevelsManager", "TFormLM2", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog LineStyles", "TLineStylesForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog TextStyles", "TTextStylesForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog DimensionStyles", "TDimensionStylesForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog Snapshot", "TSnapshotForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog ShortCuts", "TShortCutsForm", Qt::Key_Escape, Qt::NoModifier},
        {"Dialog MouseButtons", "TMButtonsForm", Qt::Key_Escape, Qt::NoModifier},
    };
    const auto shownWindow = [&](const char* cls) -> QWidget* {
        IToolWindow* w = app.GetDialogForm(cls, false);
        auto* widget = dynamic_cast<QWidget*>(w);
        return w && w->IsVisible() && widget && Exposed(*widget) ? widget : nullptr;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.keyIn) + (c.modifiers ? " Alt+F4" : " Escape"));
        ASSERT_TRUE(KeyInUntil(form, c.keyIn, "the window shown", [&] { return shownWindow(c.windowClass); }));
        QWidget* w = shownWindow(c.windowClass);
        // The key where the window's focus is, as the user presses it.
        QWidget* target = w->window()->focusWidget() ? w->window()->focusWidget() : w;
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_TRUE(
            WaitForState("the window closed", [&] { return !app.GetDialogForm(c.windowClass, false)->IsVisible(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the program stays blocked";
    }
    // "Отмена" closes the settings without their edits.
    ASSERT_TRUE(
        KeyInUntil(form, "Dialog Settings", "the settings shown", [&] { return shownWindow("TForm_settings"); }));
    auto* settings = dynamic_cast<TForm_settings*>(app.GetDialogForm("TForm_settings", false));
    ASSERT_NE(settings, nullptr);
    const bool autoSave = settings->AutoSaveChB->isChecked();
    settings->AutoSaveChB->setChecked(!autoSave);
    ASSERT_TRUE(settings->CancelBtn->isVisible());
    EXPECT_EQ(settings->CancelBtn->text().toStdString(), "Отмена");
    QTest::mouseClick(settings->CancelBtn, Qt::LeftButton);
    EXPECT_TRUE(WaitForState("the settings closed", [&] { return !settings->isVisible(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(
        KeyInUntil(form, "Dialog Settings", "the settings shown again", [&] { return shownWindow("TForm_settings"); }));
    EXPECT_EQ(settings->AutoSaveChB->isChecked(), autoSave) << "the edit was kept";
    settings->close();
}

// Pixels of the page image darker than light grey.
std::int64_t DarkPixels(const QImage& img) {
    std::int64_t n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 160;
    return n;
}

// The value of a "Name:   value" line of pdfinfo's output.
std::string InfoField(const std::string& info, const std::string& name) {
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
    const std::size_t to = info.find('\n', from);
    return info.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The print window and the snapshot ask, each over its own window, about the file they will write:
// a name typed without its extension takes the format's before the question, so an existing file
// of that name is never replaced unasked; a refused replacement leaves the dialog open and the
// user's file as it was.
TEST_F(CvCADManagers, ThePrintAndSnapshotWindowsAskAboutTheFileTheyWillWrite) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    for (const char* name : {"keep2.ps", "keep.ps", "keep4.pdf", "shot.png", "fresh.png"})
        WriteFileText(Dir / name, "the user's file");
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    print->PrintAreaCloseUp("Вписать все");
    const auto formatIndex = [](const char* ext) {
        return static_cast<int>(
            std::find_if(GraphicsFileFormats().begin(), GraphicsFileFormats().end(),
                         [ext](const TGraphicsFileFormat& g) { return std::string(g.Extension) == ext; }) -
            GraphicsFileFormats().begin());
    };
    struct TCase {
        bool toFile;  // the file format PS, else the printer "Печать в PDF"
        const char* typed;
        const char* asked;  // the file the question names; none: no question, the page printed to written
        const char* written;
    };
    const TCase cases[] = {
        {true, "keep2", "keep2.ps", nullptr},
        {true, "keep2.ps", "keep2.ps", nullptr},
        {true, "keep.pdf", nullptr, "keep.pdf"},
        {false, "keep4", "keep4.pdf", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        print->chbxPrintToGraphics->setChecked(c.toFile);
        if (c.toFile) {
            print->PrintersCloseUp(formatIndex("ps"));
        } else {
            const int pdf = print->PrintersCB->findText("Печать в PDF");
            ASSERT_GE(pdf, 0);
            print->PrintersCB->setCurrentIndex(pdf);
            print->PrintersCloseUp(pdf);
        }
        const std::shared_ptr<TSaveDialogRun> run = AnswerNextSaveDialog((Dir / c.typed).string(), false);
        ASSERT_TRUE(FocusIn(*print->sbPrint, "the print button"));  // the window the user clicks in
        print->sbPrint->click();
        EXPECT_EQ(run->Owner, print) << "the dialog belongs to the print window";
        if (c.asked) {
            EXPECT_TRUE(AskedOnceAbout(*run, c.asked));
            EXPECT_TRUE(run->StayedOpen);
        } else {
            EXPECT_TRUE(run->Questions.empty());
            EXPECT_GT(std::filesystem::file_size(Dir / c.written), 100u);
        }
    }
    for (const char* name : {"keep2.ps", "keep.ps", "keep4.pdf"})
        EXPECT_EQ(ReadFileText(Dir / name), "the user's file") << name;
    print->Close();

    // The snapshot: the same question, and a replacement goes through the program's own temporary.
    const auto openSnapshot = [&] {
        TSnapshotForm* snap = nullptr;
        EXPECT_TRUE(KeyInUntil(form, "Dialog Snapshot", "the snapshot window shown", [&] {
            snap = dynamic_cast<TSnapshotForm*>(app.GetDialogForm("TSnapshotForm", false));
            return snap && Exposed(*snap);
        }));
        if (snap) {
            snap->ImageFormatCB->setCurrentIndex(2);
            snap->ImageFormatCBPropertiesCloseUp();
        }
        return snap;
    };
    TSnapshotForm* snap = openSnapshot();
    ASSERT_NE(snap, nullptr);
    std::shared_ptr<TSaveDialogRun> run = AnswerNextSaveDialog((Dir / "shot").string(), false);
    ASSERT_TRUE(FocusIn(*snap->PrintButton, "the snapshot's save button"));
    snap->PrintButton->click();
    EXPECT_EQ(run->Owner, snap);
    EXPECT_TRUE(AskedOnceAbout(*run, "shot.png"));
    EXPECT_EQ(ReadFileText(Dir / "shot.png"), "the user's file");

    snap = openSnapshot();
    ASSERT_NE(snap, nullptr);
    TFolderWatch watch(Dir.Path());
    ASSERT_TRUE(watch.Watching());
    run = AnswerNextSaveDialog((Dir / "fresh").string(), true);
    ASSERT_TRUE(FocusIn(*snap->PrintButton, "the snapshot's save button"));
    snap->PrintButton->click();
    ASSERT_EQ(run->Questions.size(), 1u);
    EXPECT_FALSE(QImage(QString::fromStdString((Dir / "fresh.png").string())).isNull());
    for (const std::string& made : watch.Made())
        if (made.rfind("fresh", 0) == 0) {
            EXPECT_TRUE(made == "fresh.png" || IsMarkedTemporaryOf(Dir / "fresh.png", made)) << made;
        }
}

// The drawing printed to PDF, as a vector page (with paper widths of the line widths set) and
// through the printer: one A4 page with the drawing on it.
TEST_F(CvCADManagers, PrintsTheDrawingToPdf) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    TViewSettings vs = print->avf->Camera().GetSettings();
    vs.ShowLW = true;
    print->avf->Camera().SetVPSettings(vs, false);
    print->PrintAreaCloseUp("Вписать все");
    std::string target;
    print->FileQuery = [&](const std::string& filter, const std::string& proposed,
                           const std::string& defaultExt) -> std::optional<std::string> {
        EXPECT_EQ(filter, "pdf|*.pdf");
        EXPECT_EQ(proposed, "Изображение1.pdf");
        EXPECT_EQ(defaultExt, "pdf");
        return target;
    };
    print->chbxPrintToGraphics->setChecked(true);
    EXPECT_EQ(print->PAL->text().toStdString(), "210 x 297 мм");

    struct TCase {
        float wallWidth;  // paper millimetres of line width 2, the walls'
        const char* name;
    };
    const TCase cases[] = {{0.05f, "thin"}, {1.5f, "thick"}};
    std::vector<std::string> infos;
    app.CommandManager().OnChangeInfoMessage = [&infos](const std::string& t) { infos.push_back(t); };
    std::int64_t dark[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        app.RenderSettings.LineWidthsMapping[1] = cases[i].wallWidth;
        target = (Dir.Path() / (std::string(cases[i].name) + ".pdf")).string();
        infos.clear();
        ASSERT_TRUE(print->PrintButtonClick()) << cases[i].name;
        // The user is told the printing is done, and where to.
        EXPECT_EQ(infos, std::vector<std::string>{"Печать завершена: " + target});
        const std::string info = RunCommand("pdfinfo '" + target + "'");
        EXPECT_EQ(InfoField(info, "Pages"), "1") << info;
        EXPECT_EQ(InfoField(info, "Page size"), "595 x 842 pts (A4)") << info;
        EXPECT_EQ(InfoField(info, "Title"), std::string(cases[i].name) + ".pdf") << "the name without its folder";
        const std::string png = (Dir.Path() / cases[i].name).string();
        RunCommand("pdftoppm -r 40 -png -singlefile '" + target + "' '" + png + "'");
        QImage page(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(page.isNull()) << cases[i].name;
        dark[i] = DarkPixels(page);
        page.save(QString::fromStdString(ArtefactPath(std::string("cvcad/print-") + cases[i].name + ".png").string()));
    }
    EXPECT_GT(dark[0], 0);
    // The paper width of the walls' line width shows on the page.
    EXPECT_GT(dark[1], dark[0] + dark[0] / 4);

    // Through the printer, to its PDF file.
    print->chbxPrintToGraphics->setChecked(false);
    ASSERT_GT(print->PrintersCB->count(), 0);
    print->PrintersCloseUp(print->PrintersCB->count() - 1);
    target = (Dir.Path() / "printer.pdf").string();
    infos.clear();
    ASSERT_TRUE(print->PrintButtonClick());
    EXPECT_EQ(infos, std::vector<std::string>{"Печать завершена: " + target});
    const std::string info = RunCommand("pdfinfo '" + target + "'");
    EXPECT_EQ(InfoField(info, "Pages"), "1") << info;
    EXPECT_NE(InfoField(info, "Page size").find("(A4)"), std::string::npos) << info;
    const std::string png = (Dir.Path() / "printer").string();
    RunCommand("pdftoppm -r 40 -png -singlefile '" + target + "' '" + png + "'");
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(DarkPixels(page), 0);
    page.save(QString::fromStdString(ArtefactPath("cvcad/print-printer.png").string()));
    // A file that cannot be written: the status line says the printing failed; a cancelled file
    // choice says nothing.
    print->chbxPrintToGraphics->setChecked(true);
    target = (Dir.Path() / "no-such-folder" / "page.pdf").string();
    infos.clear();
    EXPECT_FALSE(print->PrintButtonClick());
    EXPECT_EQ(infos, std::vector<std::string>{"Печать не выполнена: " + target});
    print->FileQuery = [](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>();
    };
    infos.clear();
    EXPECT_FALSE(print->PrintButtonClick());
    EXPECT_TRUE(infos.empty());
    app.CommandManager().OnChangeInfoMessage = [&form](const std::string& t) { form.ShowInfoMessage(t); };
    print->Close();
}

// With no drawing open there is nothing to print: "Печать" asks for no file, writes no page, and the
// status line says why, in either mode.
TEST_F(CvCADManagers, PrintingWithNoDrawingOpenWritesNoPageAndSaysWhy) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    app.CloseFile(app.ActiveFile()->FileId(), false, true, true);
    ASSERT_TRUE(WaitForState("the drawing closed", [&app] { return app.ActiveFile() == nullptr; }));
    const std::string target = (Dir.Path() / "empty.pdf").string();
    int asked = 0;
    print->FileQuery = [&](const std::string&, const std::string&, const std::string&) -> std::optional<std::string> {
        ++asked;
        return target;
    };
    for (bool toFile : {true, false}) {
        print->chbxPrintToGraphics->setChecked(toFile);
        if (!toFile) {
            ASSERT_GT(print->PrintersCB->count(), 0);
            print->PrintersCloseUp(print->PrintersCB->count() - 1);
        }
        QTest::mouseClick(print->sbPrint, Qt::LeftButton);
        EXPECT_TRUE(WaitForState("the status line saying why nothing was printed", [&form] {
            return form.StatusPanel(spInfoMessage)->text() == "Печать не выполнена: нет открытого чертежа";
        })) << (toFile ? "to a file" : "to the printer");
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        form.ShowInfoMessage("");
    }
    print->Close();
}

// The four numbers of the first "%%BoundingBox:" line of a text (empty when there is none).
std::vector<int> BoundingBox(const std::string& text) {
    const std::size_t at = text.find("%%BoundingBox:");
    if (at == std::string::npos) return {};
    std::vector<int> box(4);
    if (std::sscanf(text.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]) != 4)
        return {};
    return box;
}

std::string FileText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// A landscape A4 page printed to EPS and to PostScript, as Ghostscript reads them: the EPS is one
// page a placing program takes (its marker and a box round what is drawn, within the page), the
// PostScript says it is landscape and is drawn whole on the A4 sheet; a name typed with another
// format's extension takes the chosen one's, and the status line names the file written.
TEST_F(CvCADManagers, PrintsLandscapePagesToEpsAndPostScriptWhole) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    print->PrintAreaCloseUp("Вписать все");
    print->chbxPrintToGraphics->setChecked(true);
    print->OrientationChanged(true);
    ASSERT_EQ(print->PSL->text().toStdString(), "297 x 210 мм");
    std::vector<std::string> infos;
    app.CommandManager().OnChangeInfoMessage = [&infos](const std::string& t) { infos.push_back(t); };
    struct TCase {
        const char* format;
        const char* typed;    // the name given in the file dialog
        const char* written;  // the file the page goes to
    };
    const TCase cases[] = {{"eps", "plan.eps", "plan.eps"}, {"ps", "plan.ps", "plan.ps"}, {"ps", "sheet", "sheet.ps"}};
    std::map<std::string, std::vector<int>> marks;  // format: Ghostscript's box of what is drawn
    for (const TCase& c : cases) {
        const auto g =
            std::find_if(GraphicsFileFormats().begin(), GraphicsFileFormats().end(),
                         [&c](const TGraphicsFileFormat& x) { return std::string(x.Extension) == c.format; });
        ASSERT_NE(g, GraphicsFileFormats().end());
        print->PrintersCloseUp(static_cast<int>(g - GraphicsFileFormats().begin()));
        const std::string typed = (Dir.Path() / c.typed).string(), written = (Dir.Path() / c.written).string();
        // the dialog answers the name typed with its default extension
        print->FileQuery = [&](const std::string& filter, const std::string& proposed,
                               const std::string& defaultExt) -> std::optional<std::string> {
            EXPECT_EQ(filter, std::string(c.format) + "|*." + c.format);
            EXPECT_EQ(proposed, std::string("Изображение1.") + c.format);
            return WithDefaultExtension(typed, defaultExt);
        };
        infos.clear();
        ASSERT_TRUE(print->PrintButtonClick()) << c.typed;
        EXPECT_EQ(infos, std::vector<std::string>{"Печать завершена: " + written});
        ASSERT_TRUE(std::filesystem::exists(written)) << written;
        if (typed != written) {
            EXPECT_FALSE(std::filesystem::exists(typed)) << typed;
        }
        const std::string text = FileText(written);
        const std::string first = text.substr(0, text.find('\n'));
        const std::string gs = "gs -q -dBATCH -dNOPAUSE -dSAFER ";
        if (std::string(c.format) == "eps") {
            EXPECT_EQ(first, "%!PS-Adobe-3.0 EPSF-3.0");
            EXPECT_NE(text.find("%%Pages: 1\n"), std::string::npos);
            const std::vector<int> declared = BoundingBox(text);
            ASSERT_EQ(declared.size(), 4u) << first;
            // what is drawn lies in the declared box, which lies on the landscape page
            const std::vector<int> drawn =
                BoundingBox(RunCommand(gs + "-dEPSCrop -sDEVICE=bbox '" + written + "' 2>&1"));
            ASSERT_EQ(drawn.size(), 4u);
            EXPECT_GE(drawn[0], declared[0]);
            EXPECT_GE(drawn[1], declared[1]);
            EXPECT_LE(drawn[2], declared[2]);
            EXPECT_LE(drawn[3], declared[3]);
            EXPECT_GE(declared[0], 0);
            EXPECT_GE(declared[1], 0);
            EXPECT_LE(declared[2], 842);
            EXPECT_LE(declared[3], 595);
            marks["eps"] = drawn;
        } else {
            EXPECT_EQ(first, "%!PS-Adobe-3.0");
            EXPECT_NE(text.find("%%Orientation: Landscape\n"), std::string::npos);
            // on the A4 sheet, the drawing turned: as wide as the EPS's is high, and as high as it is wide
            const std::vector<int> drawn =
                BoundingBox(RunCommand(gs + "-sPAPERSIZE=a4 -dFIXEDMEDIA -sDEVICE=bbox '" + written + "' 2>&1"));
            ASSERT_EQ(drawn.size(), 4u);
            EXPECT_GE(drawn[0], 0);
            EXPECT_GE(drawn[1], 0);
            EXPECT_LE(drawn[2], 595);
            EXPECT_LE(drawn[3], 842);
            marks[c.written] = drawn;
        }
        RunCommand(
            gs + (std::string(c.format) == "eps" ? "-dEPSCrop " : "-sPAPERSIZE=a4 ") + "-sDEVICE=png16m -r30 -o '" +
            ArtefactPath(std::string("cvcad/print-") + c.written + ".png").string() + "' '" + written + "' 2>&1");
    }
    ASSERT_EQ(marks.count("eps"), 1u);
    const std::vector<int>& eps = marks["eps"];
    for (const char* ps : {"plan.ps", "sheet.ps"}) {
        ASSERT_EQ(marks.count(ps), 1u) << ps;
        EXPECT_NEAR(marks[ps][2] - marks[ps][0], eps[3] - eps[1], 3) << ps;
        EXPECT_NEAR(marks[ps][3] - marks[ps][1], eps[2] - eps[0], 3) << ps;
    }
    app.CommandManager().OnChangeInfoMessage = [&form](const std::string& t) { form.ShowInfoMessage(t); };
    print->Close();
}

// The strokes of an SVG page by their colour ("#rrggbb"): the widths met, in points.
std::map<std::string, std::vector<double>> SvgStrokeWidths(const std::string& path) {
    QFile file(QString::fromStdString(path));
    std::map<std::string, std::vector<double>> out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    // what a group gives the strokes inside it
    std::vector<std::pair<QString, QString>> inherited{{"", ""}};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (inherited.size() > 1) inherited.pop_back();
            continue;
        }
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        QString stroke = a.hasAttribute("stroke") ? a.value("stroke").toString() : inherited.back().first;
        QString width = a.hasAttribute("stroke-width") ? a.value("stroke-width").toString() : inherited.back().second;
        inherited.emplace_back(stroke, width);
        const QString n = xml.name().toString();
        if ((n == "line" || n == "polyline" || n == "path") && !stroke.isEmpty() && stroke != "none" &&
            !width.isEmpty())
            out[stroke.toLower().toStdString()].push_back(width.toDouble());
    }
    EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString().toStdString();
    return out;
}

// Printed to SVG, each stroke takes the paper width of its element's line weight: thin lines print
// thin, texts included, heavy ones heavy (artefacts/cvcad/print-strokes.png shows the page).
TEST_F(CvCADManagers, PrintsEachStrokeWithItsLineWeight) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPLFile& f = *app.ActiveFile();
    struct TKind {
        const char* kind;
        std::uint8_t weight, colour;
        std::unique_ptr<TPLElement> element;
    };
    std::vector<TKind> kinds;
    kinds.push_back({"thin line", 1, 20, std::make_unique<TPLLine>(1, 1, 0, 5, 1, 0)});
    kinds.push_back({"heavy line", 4, 40, std::make_unique<TPLLine>(1, 1.5, 0, 5, 1.5, 0)});
    kinds.push_back({"arc", 3, 60, TPLCurve::Circle({3, 2.5, 0}, {0, 0, 1}, 0.8)});
    kinds.push_back({"text", 1, 80, TPLText::Create3("Подпись", "Arial", 0.3, 0.4, {1.2, 2, 0})});
    kinds.push_back({"shape", 2, 100, TPLShape::Rectangle({0.5, 0.5, 0}, {1, 0, 0}, {0, 1, 0}, 5, 3, TFillType::None)});
    std::map<std::string, const TKind*> byColour;
    const auto hex = [](const TPLElement& e) {
        const TVector4F v = e.ColorValue();
        return QColor::fromRgbF(v.x, v.y, v.z).name().toStdString();
    };
    for (TKind& k : kinds) {
        k.element->SetLineWidth(k.weight);
        k.element->SetColor(k.colour);
        const std::int32_t id = f.RegisterElement(k.element);
        ASSERT_GT(id, 0) << k.kind;
        const std::string colour = hex(*f.GetElement(id));
        ASSERT_TRUE(byColour.emplace(colour, &k).second) << "a colour of its own: " << k.kind;
    }
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    print->PrintAreaCloseUp("Вписать все");
    print->chbxPrintToGraphics->setChecked(true);
    // on white and unlit the colours print as they are
    const TVector4F background = print->avf->Camera().FoneColor;
    print->avf->Camera().FoneColor = {1, 1, 1, 1};
    form.KeyIn().SetText("View DrawMode Wireframe all");
    form.KeyIn().Execute();
    const auto svg = std::find_if(GraphicsFileFormats().begin(), GraphicsFileFormats().end(),
                                  [](const TGraphicsFileFormat& g) { return std::string(g.Extension) == "svg"; });
    ASSERT_NE(svg, GraphicsFileFormats().end());
    print->PrintersCloseUp(static_cast<int>(svg - GraphicsFileFormats().begin()));
    const std::string target = (Dir.Path() / "strokes.svg").string();
    print->FileQuery = [&](const std::string&, const std::string&, const std::string&) -> std::optional<std::string> {
        return target;
    };
    const bool done = print->PrintButtonClick();
    app.SaveFile(f.FileId());  // the program closes without asking
    print->avf->Camera().FoneColor = background;
    print->Close();
    form.KeyIn().SetText("View DrawMode Shaded all");
    form.KeyIn().Execute();
    ASSERT_TRUE(done);
    const std::map<std::string, std::vector<double>> strokes = SvgStrokeWidths(target);
    std::filesystem::copy_file(target, ArtefactPath("cvcad/print-strokes.svg"),
                               std::filesystem::copy_options::overwrite_existing);
    std::string met;
    for (const auto& [colour, widths] : strokes) met += " " + colour + "x" + std::to_string(widths.size());
    RunCommand("rsvg-convert -w 1200 -b white -o '" + ArtefactPath("cvcad/print-strokes.png").string() + "' '" +
               target + "' 2>&1");
    const double ptPerMm = 72 / 25.4;
    std::map<std::uint8_t, double> printed;  // weight: the width its strokes printed with
    for (const auto& [colour, k] : byColour) {
        const auto it = strokes.find(colour);
        ASSERT_NE(it, strokes.end()) << k->kind << " printed in " << colour << "; met:" << met;
        const double paper = app.RenderSettings.LineWidthsMapping[k->weight - 1] * ptPerMm;
        for (double w : it->second)
            ASSERT_NEAR(w, paper, paper * 0.02) << k->kind << " of line weight " << int(k->weight);
        printed[k->weight] = it->second.front();
    }
    // thin lines print thin: the widths grow with the weight
    EXPECT_LT(printed[1], printed[2]);
    EXPECT_LT(printed[2], printed[3]);
    EXPECT_LT(printed[3], printed[4]);
    EXPECT_LT(printed[1], 0.3 * ptPerMm) << "line weight 1 is a thin line";
}

// The line segments a PDF page of GL2PS strokes, by the stroke colour ("#rrggbb") set before them
// (its content stream is not compressed).
std::map<std::string, int> PdfSegments(const std::string& path) {
    std::map<std::string, int> out;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return out;
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    std::string colour;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == "RG" && i >= 3)
            colour = QColor::fromRgbF(words[i - 3].toFloat(), words[i - 2].toFloat(), words[i - 1].toFloat())
                         .name()
                         .toStdString();
        else if (words[i] == "l" && !colour.empty())
            ++out[colour];
    }
    return out;
}

// The line segments of an SVG page's polylines, by their stroke colour.
std::map<std::string, int> SvgSegments(const std::string& path) {
    std::map<std::string, int> out;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("polyline")) {
            const QXmlStreamAttributes a = xml.attributes();
            const qsizetype points = a.value("points").toString().simplified().split(' ').size();
            out[a.value("stroke").toString().toLower().toStdString()] += static_cast<int>(points) - 1;
        }
    return out;
}

// The signs and letters a Russian drafter types that a drawing keeps reach the view's picture (the
// snapshot's image) and the PDF and SVG pages as their own glyphs: each differs from "?", and "ё", "Ё"
// carry more than "е", "Е" (their dots).
TEST_F(CvCADManagers, PrintsTheGlyphsOfWhatADrafterTypes) {
    TMainform& form = Program->Form();
    TCADApplication& app = *form.App();
    TPLFile& f = *app.ActiveFile();
    const std::vector<std::string> chars = {"?", "е", "ё", "Е", "Ё", "№", "°", "±", "«", "»", "Ж", "я"};
    std::map<std::string, std::string> colourOf;  // character: the colour its text is drawn in
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::unique_ptr<TPLElement> t =
            TPLText::Create3(chars[i], "Arial", 0.8, 1.0, {1.0 + 1.2 * (i % 6), 1.0 + 1.5 * (i / 6), 0});
        t->SetLineWidth(1);
        t->SetColor(static_cast<std::uint8_t>(11 + 12 * i));
        const std::int32_t id = f.RegisterElement(t);
        ASSERT_GT(id, 0);
        auto* placed = dynamic_cast<TPLText*>(f.GetElement(id));
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetText(), chars[i]);
        const TVector4F v = placed->ColorValue();
        colourOf[chars[i]] = QColor::fromRgbF(v.x, v.y, v.z).name().toStdString();
    }
    // saved and opened again: what is printed is what the file holds
    const std::string path = f.FileName();
    app.SaveFile(f.FileId());
    app.CloseFile(f.FileId(), false, true, true);
    ASSERT_GE(app.OpenFile(path, false, false, false), 0);
    ASSERT_TRUE(WaitForViews(app)) << "the drawing opened again";
    ASSERT_NE(app.ActiveFile(), nullptr);
    const TFrameCounts opened = ViewFrames(app);
    KeyInLine(form, "View DrawMode Wireframe all");
    KeyInLine(form, "View Fit all");
    ASSERT_TRUE(WaitForViews(app, opened)) << "the views drawn unlit and fitted";
    TPrintForm* print = OpenPrintForm();
    ASSERT_NE(print, nullptr);
    const TVector4F background = print->avf->Camera().FoneColor;
    print->avf->Camera().FoneColor = {1, 1, 1, 1};

    // the snapshot's picture of the view: pixels of each text's colour
    const TViewBitmap shot =
        print->avf->MakeBitmapImage(1600, false, true, app.CommandManager().Fence, {}, false, false);
    ASSERT_FALSE(shot.Empty());
    std::map<std::string, int> pixels;
    for (std::int32_t y = 0; y < shot.Height; ++y)
        for (std::int32_t x = 0; x < shot.Width; ++x) {
            const std::uint8_t* p = shot.Pixel(x, y);
            ++pixels[QColor(p[0], p[1], p[2]).name().toStdString()];
        }

    print->PrintAreaCloseUp("Вписать все");
    print->chbxPrintToGraphics->setChecked(true);
    std::map<std::string, std::map<std::string, int>> pages;  // format: colour: segments
    for (const char* ext : {"pdf", "svg"}) {
        const auto g = std::find_if(GraphicsFileFormats().begin(), GraphicsFileFormats().end(),
                                    [ext](const TGraphicsFileFormat& x) { return std::string(x.Extension) == ext; });
        ASSERT_NE(g, GraphicsFileFormats().end());
        print->PrintersCloseUp(static_cast<int>(g - GraphicsFileFormats().begin()));
        const std::string target = (Dir.Path() / (std::string("glyphs.") + ext)).string();
        print->FileQuery = [&](const std::string&, const std::string&,
                               const std::string&) -> std::optional<std::string> { return target; };
        ASSERT_TRUE(print->PrintButtonClick()) << ext;
        pages[ext] = std::string(ext) == "pdf" ? PdfSegments(target) : SvgSegments(target);
        if (std::string(ext) == "svg")
            RunCommand("rsvg-convert -w 1200 -b white -o '" + ArtefactPath("cvcad/print-glyphs.png").string() + "' '" +
                       target + "' 2>&1");
    }
    print->avf->Camera().FoneColor = background;
    print->Close();
    form.KeyIn().SetText("View DrawMode Shaded all");
    form.KeyIn().Execute();

    const auto of = [&](const std::map<std::string, int>& m, const std::string& c) {
        const auto it = m.find(colourOf[c]);
        return it == m.end() ? 0 : it->second;
    };
    for (const auto& [where, counts] : std::vector<std::pair<std::string, std::map<std::string, int>>>{
             {"snapshot", pixels}, {"PDF", pages["pdf"]}, {"SVG", pages["svg"]}}) {
        ASSERT_GT(of(counts, "?"), 0) << where;
        for (const std::string& c : chars) {
            EXPECT_GT(of(counts, c), 0) << c << " in the " << where;
            if (c != "?") {
                EXPECT_NE(of(counts, c), of(counts, "?")) << c << " in the " << where << " is no \"?\"";
            }
        }
        EXPECT_GT(of(counts, "ё"), of(counts, "е")) << where;
        EXPECT_GT(of(counts, "Ё"), of(counts, "Е")) << where;
    }
}

}  // namespace
}  // namespace cvp::test
