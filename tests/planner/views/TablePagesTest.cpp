// The table pages of the demo's TK variant: pages per table section, ticks counted across the
// pages and kept across a rebuild, the "Selected" page, the actions on ticked rows, the pages
// menu, the report tables and the .xlsx export read back; the three table dialogs.
#include "tests/infosystem/OstrandFixture.h"
#include "tests/planner/views/TableTexts.h"

#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "planner/views/CvP.GUI.FlowObjView.h"
#include "planner/views/CvP.GUI.Table.WasteFlowProperties.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "planner/views/CvP.GUI.TableElementsCustomize.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "planner/views/CvP.GUI.TableSelected.h"
#include "support/Artefacts.h"
#include "support/OutsidePrograms.h"
#include "support/TempDir.h"
#include "workspace/uCustomRoom.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace cvp::test {

// SetUp calls this before anything else, because Qt widgets can be created only once a
// QApplication exists.
QApplication& ViewsApp();

namespace {

// Records the messages of one type that the bus delivers while the object lives. Its scope
// therefore sets what is counted: built inside a loop, it starts each pass with an empty list,
// while one built at the top of a test sees every action after it.
template <class TMsg>
class TReceived {
public:
    // The bus is handed this object's address, so a recorder has to stay where it was built. The
    // destructor withdraws the same address before Messages is destroyed, so no later message of
    // another test reaches a dead vector.
    TReceived() { MessageBus().Subscribe<TMsg>(this, &TReceived::On); }
    ~TReceived() { MessageBus().Unsubscribe(this); }
    void On(TMessageBus2&, const TMsg& msg) { Messages.push_back(msg); }
    std::vector<TMsg> Messages;
};

// Returns the unpacked bytes of one entry. A file that cannot be opened and an entry that is
// absent both give "", which pugixml refuses to load as a document, so the ASSERT_TRUE around
// load_string in the export test catches both.
std::string ZipEntry(const std::filesystem::path& file, const char* name) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (za == nullptr) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(za, name, 0)) {
        char buf[4096];
        // zip_fread returns the number of bytes read, 0 at the end and -1 on an error, so the
        // signed count ends the loop in both cases. Entries longer than the buffer are joined
        // piece by piece: 10000 bytes would arrive as 4096, 4096 and 1808.
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
    }
    // The archive was only read, so it is let go without the write step that zip_close would
    // include.
    zip_discard(za);
    return out;
}

class TablePagesTest : public OstrandTest {
protected:
    // The order matters: the application, then the base fixture, then the class registrations, and
    // only then the lookups and the frames that use them. A failed ASSERT here skips the test body
    // but not TearDown, which therefore has to cope with fFlow and fPages still being null.
    void SetUp() override {
        ViewsApp();
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        // The variant is reached in two steps, from the project to its first design room and from
        // that room to its first TK variant. Each result is asserted before the next line uses it,
        // as the fixture is worth nothing without them.
        TQsObject* room = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(room, nullptr);
        TQsObject* variant = TQsCache::SearchUnder(room->guidText(), "sectionTKWasteStreamPVariant")->first();
        ASSERT_NE(variant, nullptr);
        // The TK variant's own waste-flow collection serves in place of its solution variant's.
        variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), variant);
        // The flow is made after the variant's link has been set and before the pages, which are
        // built from a plain pointer to it.
        fFlow = std::make_unique<TCvPTKFlowWork>(nullptr, variant);
        fPages = std::make_unique<TTablePagesFrame>();
        fPages->resize(1000, 500);
        fPages->Build(fFlow.get(), false);
        // Showing the frame and running the pending events lets Qt lay it out, so that the column
        // widths, item rectangles and pictures the tests read are those of a visible window.
        fPages->show();
        QApplication::processEvents();
    }
    // Takes things down in the reverse order of their use. The column chooser goes before the page
    // it may be open for, and the pages go before the flow they point to. Resetting an empty
    // pointer does nothing, so this also works after a SetUp that stopped half way.
    void TearDown() override {
        TTableElementsCustomizeForm::Hide();
        fPages.reset();
        fFlow.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    static std::string Key(const char* constName) { return ModelObject(constName)->guidText(); }
    // Pages are looked up by the identifier of their table section. The result is dereferenced at
    // once, so the section must have a page, and the reference ends with that page: after Clear or
    // a refresh it has to be asked for again.
    TTableElementsFrame& Page(const char* constName) { return *fPages->FrameOf(Key(constName)); }
    static QTreeWidgetItem* Element(TTableElementsFrame& f, const char* constName) {
        return f.NodeOf(ModelObject(constName));
    }
    // A closed or empty page is hidden and not removed, so the two modes can differ: with nothing
    // ticked, false gives four captions and true gives three.
    std::vector<std::string> TabCaptions(bool visibleOnly) const {
        std::vector<std::string> out;
        QTabWidget* tabs = fPages->Pages();
        for (int k = 0; k < tabs->count(); ++k)
            if (!visibleOnly || tabs->isTabVisible(k)) out.push_back(tabs->tabText(k).toStdString());
        return out;
    }
    // Collects the names from the second level of the tree, the children of the group rows; a
    // group's own text is not taken. The result is sorted by its UTF-8 bytes, so expected lists
    // must be written in that order ("Кабель", "Насос", "Трубопровод") whatever the grid's
    // sorting.
    static std::vector<std::string> ElementNames(TTableElementsFrame& f) {
        std::vector<std::string> out;
        for (int k = 0; k < f.Grid()->topLevelItemCount(); ++k)
            for (int c = 0; c < f.Grid()->topLevelItem(k)->childCount(); ++c)
                out.push_back(f.Grid()->topLevelItem(k)->child(c)->text(TTableElementsFrame::ColName).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    void Shot(const char* name) {
        QApplication::processEvents();
        fPages->grab().save(QString::fromStdString(ArtefactPath(std::string("views/") + name).string()));
    }
    // The pages keep a pointer to the flow. Members are destroyed in reverse order, so declaring
    // the flow first lets it outlive the pages even without TearDown.
    std::unique_ptr<TCvPTKFlowWork> fFlow;
    std::unique_ptr<TTablePagesFrame> fPages;
};

TEST_F(TablePagesTest, OnePagePerTableSectionWithRowsAndTheReportTables) {
    // The page of ticked rows is at index 0 from the start, though hidden while nothing is ticked.
    // Other tests count on this: index 1 is the pipelines, and index 0 is asked for its
    // visibility.
    EXPECT_EQ(TabCaptions(false), (std::vector<std::string>{"🡴  Выделенные элементы",
                                                            "Трубопроводы", "Металл", "Недемонтируемые элементы"}));
    EXPECT_EQ(TabCaptions(true), (std::vector<std::string>{"Трубопроводы", "Металл", "Недемонтируемые элементы"}));
    EXPECT_EQ(fPages->TKFlow(), fFlow.get());
    std::vector<std::shared_ptr<IReportTable>> tables = fPages->Get();
    ASSERT_EQ(tables.size(), 3u) << "the selected rows give no report table";
    EXPECT_EQ(tables[0]->TableName(), "Трубопроводы");
    EXPECT_EQ(tables[2]->TableName(), "Недемонтируемые элементы");
    EXPECT_EQ(tables[2]->GetType(), rttOptional);
    EXPECT_EQ(ElementNames(*fPages->UnmountedFrame()), std::vector<std::string>{"Кабель силовой КС-11"});
    EXPECT_FALSE(fPages->SelectedButton()->isEnabled());
    Shot("table-pages.png");
}

TEST_F(TablePagesTest, TicksAreCountedAcrossPagesAndKeptAcrossARebuild) {
    TTableElementsFrame& pipes = Page("oiaePipeline");
    TTableElementsFrame& metal = Page("oiaeMetal");
    // Two ticks on one page and one on another show that the count is a sum over pages (2 + 1 = 3)
    // and not that of the page in front.
    Element(pipes, "pipeTK01")->setCheckState(0, Qt::Checked);
    Element(pipes, "pipeTK02")->setCheckState(0, Qt::Checked);
    Element(metal, "pumpGCN1")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(fPages->SelectedCount(), 3);
    EXPECT_EQ(fPages->SelectedButton()->text().toStdString(), "Выбрано записей: 3");
    EXPECT_TRUE(fPages->SelectedButton()->isEnabled());
    EXPECT_EQ(TabCaptions(true).front(), "🡴  Выделенные элементы");
    EXPECT_EQ(ElementNames(*fPages->SelectedFrame()),
              (std::vector<std::string>{"Насос ГЦН-1", "Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"}));
    EXPECT_EQ(pipes.Grid()->topLevelItem(0)->checkState(0), Qt::Checked) << "the group follows its elements";
    fPages->Pages()->setCurrentIndex(0);
    pipes.Grid()->expandAll();
    fPages->SelectedFrame()->Grid()->expandAll();
    Shot("table-pages-selected.png");

    // A rebuild of a page keeps its ticks and the count.
    pipes.Rebuild();
    // The rows are looked up again after the rebuild instead of reusing item pointers from before
    // it, since a rebuild may replace the tree's items.
    EXPECT_EQ(fPages->SelectedCount(), 3);
    EXPECT_EQ(Element(pipes, "pipeTK01")->checkState(0), Qt::Checked);

    // Unticking a row on the "Selected" page unticks it on its own page.
    TTableSelectedFrame& selected = *fPages->SelectedFrame();
    selected.NodeOf(ModelObject("pipeTK02"))->setCheckState(0, Qt::Unchecked);
    // The other page is read only after the pending events have run, so the check holds whether
    // the change is passed on at once or through the event queue.
    QApplication::processEvents();
    EXPECT_EQ(Element(pipes, "pipeTK02")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(fPages->SelectedCount(), 2);
    EXPECT_EQ(ElementNames(selected), (std::vector<std::string>{"Насос ГЦН-1", "Трубопровод ТК-01 Ду100"}));

    fPages->ClearSelected();
    EXPECT_FALSE(fPages->HasSelected());
    EXPECT_EQ(Element(metal, "pumpGCN1")->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(fPages->Pages()->isTabVisible(0));
}

// Only element rows are ticked: a group's box shows the state of its elements.
TEST_F(TablePagesTest, TickingAGroupRowChangesNoCount) {
    TTableElementsFrame& pipes = Page("oiaePipeline");
    QTreeWidgetItem* group = Element(pipes, "pipeTK01")->parent();
    ASSERT_NE(group, nullptr);
    // A partly ticked group needs at least two elements: with one of two ticked, the box has to be
    // grey, while a single ticked element would make it fully ticked.
    ASSERT_GE(group->childCount(), 2);
    EXPECT_FALSE(group->flags() & Qt::ItemIsUserCheckable);
    // Without the user-checkable flag a click cannot change the box, but code still can. Setting
    // it here tests the second barrier: the state is put back to what the elements give, and the
    // count stays 0.
    group->setCheckState(0, Qt::Checked);
    EXPECT_EQ(fPages->SelectedCount(), 0);
    EXPECT_FALSE(fPages->SelectedButton()->isEnabled());
    EXPECT_EQ(group->checkState(0), Qt::Unchecked);
    for (int k = 0; k < group->childCount(); ++k) EXPECT_EQ(group->child(k)->checkState(0), Qt::Unchecked);

    Element(pipes, "pipeTK01")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
    group->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(fPages->SelectedCount(), 1) << "a group's tick does not untick its elements either";
    EXPECT_EQ(Element(pipes, "pipeTK01")->checkState(0), Qt::Checked);
    EXPECT_EQ(group->checkState(0), Qt::PartiallyChecked);
}

TEST_F(TablePagesTest, TickingSendsTheSelectionOnlyWhenLinkedToTheModel) {
    TTableElementsFrame& pipes = Page("oiaePipeline");
    // Each pass ticks and then unticks the same row, so the second pass starts with nothing
    // ticked, and a linked pass yields exactly two messages, one for each change. The size is
    // asserted because both messages are then read by index.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        TReceived<TTableElementSelected> sent;
        fPages->CheckOnSelect()->setChecked(linked);
        Element(pipes, "pipeTK01")->setCheckState(0, Qt::Checked);
        Element(pipes, "pipeTK01")->setCheckState(0, Qt::Unchecked);
        ASSERT_EQ(sent.Messages.size(), linked ? 2u : 0u);
        if (linked) {
            EXPECT_EQ(sent.Messages[0].Obj, ModelObject("pipeTK01"));
            EXPECT_TRUE(sent.Messages[0].Selected);
            EXPECT_FALSE(sent.Messages[1].Selected);
        }
    }
}

TEST_F(TablePagesTest, ActionsOnTheTickedRows) {
    // One recorder spans both actions, so the indexes below follow their order: message 0 comes
    // from making the pump non-dismantled and names no table, message 1 comes from setting the
    // waste flow and names the page of ticked rows.
    TReceived<TTableWasteFlowChanged> changed;
    // Make non-dismantled: the pump leaves its page for "Unmounted".
    Element(Page("oiaeMetal"), "pumpGCN1")->setCheckState(0, Qt::Checked);
    fPages->miMakeUnmountClick();
    // The pump was the only element of the metal page, so moving it leaves an empty list there and
    // adds one name to the non-dismantled page.
    EXPECT_EQ(ElementNames(Page("oiaeMetal")), std::vector<std::string>{});
    EXPECT_EQ(ElementNames(*fPages->UnmountedFrame()),
              (std::vector<std::string>{"Кабель силовой КС-11", "Насос ГЦН-1"}));
    EXPECT_EQ(fPages->SelectedCount(), 0);
    ASSERT_EQ(changed.Messages.size(), 1u);
    EXPECT_EQ(changed.Messages[0].Table, nullptr);

    // Set the waste flow of both pipes.
    TCvPWasteFlow* flow = fFlow->WasteFlows()[0];
    TTableElementsFrame& pipes = Page("oiaePipeline");
    Element(pipes, "pipeTK01")->setCheckState(0, Qt::Checked);
    Element(pipes, "pipeTK02")->setCheckState(0, Qt::Checked);
    fPages->SetWasteFlowOfSelected(flow);
    EXPECT_EQ(fPages->SelectedCount(), 0);
    EXPECT_TRUE(fPages->Pages()->isEnabled());
    for (const char* pipe : {"pipeTK01", "pipeTK02"}) {
        // The cast leaves a null row null, so the assertion on the next line still catches a node
        // without a row.
        auto* row = static_cast<TFlowRow*>(TTableElementsFrame::RowOf(Element(pipes, pipe)));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->WasteFlow(), nullptr) << pipe;
        // The flows are compared by identifier and not by address, so the check asks for the same
        // model object and does not need the same wrapper around it.
        EXPECT_EQ(row->WasteFlow()->guidText(), flow->Obj()->guidText()) << pipe;
        EXPECT_FALSE(row->Checked());
    }
    ASSERT_EQ(changed.Messages.size(), 2u);
    EXPECT_EQ(changed.Messages[1].Table, fPages->SelectedFrame());
}

TEST_F(TablePagesTest, AClosedTabComesBackFromThePagesMenu) {
    QTabWidget* tabs = fPages->Pages();
    ASSERT_EQ(tabs->tabText(1).toStdString(), "Трубопроводы");
    // Emitting the signal does what a press on the tab's close button does. The frame has to
    // answer by hiding the tab: were it removed, the indexes of the later pages would shift and no
    // longer match the entries of the pages menu.
    emit tabs->tabCloseRequested(1);
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_EQ(tabs->count(), 4) << "the page stays";
    // The menu's entries are in the order of the tabs, hidden ones included, so entry 1 belongs to
    // tab 1. Its tick mirrors whether the tab is shown, and triggering it brings the tab back.
    QAction* item = fPages->PagesMenu()->actions().at(1);
    EXPECT_EQ(item->text().toStdString(), "Трубопроводы");
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(tabs->isTabVisible(1));
}

TEST_F(TablePagesTest, AProjectTreeRefreshSavesTheLayoutsAndLeavesTheFrameEmpty) {
    const std::string section = TTableElementsFrame::SettingsSection(Key("oiaePipeline"));
    // The stored layout is erased first, so that finding the section filled afterwards proves the
    // refresh wrote it and not an earlier test or run.
    CvPAppSettings().EraseSection(section);
    // No events are run between this and the checks, so the frame must have saved its layouts and
    // dropped its pages by the time Send returns.
    MessageBus().Send(TProjectTreeRefresh{});
    EXPECT_EQ(fPages->Pages()->count(), 0);
    EXPECT_EQ(fPages->TKFlow(), nullptr);
    EXPECT_TRUE(fPages->Get().empty());
    EXPECT_FALSE(CvPAppSettings().ReadSection(section).empty());
    EXPECT_EQ(fPages->SelectedButton()->text().toStdString(), "Выбрано записей: 0");
}

// The pages let go of their variant when they are cleared and when the project model is released:
// no page, no tick, no column chooser of a page is left, and the same variant builds its pages again.
TEST_F(TablePagesTest, ClearedOrReleasedPagesHoldNothingAndTheSameVariantIsBuiltAgain) {
    // This counts hidden tabs too, so the comparison after each new build covers the page of
    // ticked rows as well.
    const int pages = fPages->Pages()->count();
    ASSERT_GT(pages, 2);
    for (bool release : {false, true}) {
        SCOPED_TRACE(release ? "released" : "cleared");
        // The page is looked up anew in each pass, since the frames of the pass before were
        // destroyed. The tick and the open chooser give Clear and the release message something to
        // let go of.
        Element(Page("oiaePipeline"), "pipeTK01")->setCheckState(0, Qt::Checked);
        ASSERT_EQ(fPages->SelectedCount(), 1);
        TTableElementsCustomizeForm::Open(&Page("oiaePipeline"));
        ASSERT_NE(TTableElementsCustomizeForm::Instance(), nullptr);
        if (release)
            MessageBus().Send(TCvPProjectRelease{});
        else
            fPages->Clear();
        EXPECT_EQ(fPages->TKFlow(), nullptr);
        EXPECT_EQ(fPages->Pages()->count(), 0);
        EXPECT_EQ(fPages->SelectedCount(), 0);
        EXPECT_EQ(TTableElementsCustomizeForm::Instance(), nullptr) << "the chooser of a page that is gone";
        // The flow object itself is untouched by either way of clearing, so the same pointer is
        // passed again. A frame that still took this variant for its current one could skip the
        // work, which the page count would show.
        fPages->Build(fFlow.get(), false);
        EXPECT_EQ(fPages->TKFlow(), fFlow.get());
        EXPECT_EQ(fPages->Pages()->count(), pages) << "the variant's pages again";
    }
}

// Names stay whole in a page that gets rows after it was built, and in the next build of its
// layout, which keeps the place of a column the frame fitted but not its width.
TEST_F(TablePagesTest, NamesOfRowsThatComeLaterAreShownWhole) {
    TTableElementsFrame* unmounted = fPages->UnmountedFrame();
    ASSERT_NE(unmounted, nullptr);
    const int name = TTableElementsFrame::ColName;
    // The width is taken while the page holds only its first row. The row added below has a longer
    // name, 23 characters against 20, so the column has to grow for it to be shown whole.
    const int before = unmounted->Grid()->header()->sectionSize(name);
    Element(Page("oiaePipeline"), "pipeTK01")->setCheckState(0, Qt::Checked);
    fPages->miMakeUnmountClick();
    ASSERT_EQ(ElementNames(*fPages->UnmountedFrame()),
              (std::vector<std::string>{"Кабель силовой КС-11", "Трубопровод ТК-01 Ду100"}));
    EXPECT_GT(unmounted->Grid()->header()->sectionSize(name), before) << "the longer name widened the column";
    EXPECT_EQ(CutTexts(*unmounted, name), std::vector<std::string>{});

    // Clear destroys the page frames, so the pointer taken at the top is not used from here on;
    // the last check asks for the new frame.
    fPages->Clear();
    const std::string section = TTableElementsFrame::SettingsSection("Unmounted");
    // The key is the column's number as text and the value holds its position with no width after
    // it. The empty default differs from "3", so a layout that was never saved fails here too.
    EXPECT_EQ(CvPAppSettings().ReadString(section, std::to_string(name), ""), "3") << "the place alone";
    fPages->Build(fFlow.get(), false);
    EXPECT_EQ(CutTexts(*fPages->UnmountedFrame(), name), std::vector<std::string>{});
}

TEST_F(TablePagesTest, APageIsExportedToXlsxAndReadBack) {
    test::TempDir dir;
    TTableElementsFrame& pipes = Page("oiaePipeline");
    pipes.ExportToExcel(dir / "pipes.xlsx");
    pugi::xml_document strings;
    ASSERT_TRUE(strings.load_string(ZipEntry(dir / "pipes.xlsx", "xl/sharedStrings.xml").c_str()));
    std::vector<std::string> shared;
    // In a workbook the cells refer to texts in a shared table, each entry an "si" element with
    // its text in "t". A formatted entry made of several runs has no "t" directly below it and
    // would be read as "".
    for (pugi::xpath_node si : strings.select_nodes("//si")) shared.push_back(si.node().child("t").text().get());
    for (const char* text : {"Наименование", "Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"})
        EXPECT_NE(std::find(shared.begin(), shared.end(), text), shared.end()) << text;
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_string(ZipEntry(dir / "pipes.xlsx", "xl/worksheets/sheet1.xml").c_str()));
    EXPECT_EQ(sheet.select_nodes("//sheetData/row").size(), 4u) << "captions, the group and its two elements";

    // As a spreadsheet reader sees it: the sheet begins with the running numbers (the tick column
    // of check boxes is left out), which and the names are text ("1.10" is no 1.1).
    const std::vector<std::string> rows = ReadWorkbookRows(dir / "pipes.xlsx");
    ASSERT_EQ(rows.size(), 4u);
    // rfind with position 0 can match only at the start, so this is a test of the prefix and
    // leaves the remaining columns free. A row is read as its outline level, then its cells: "s:"
    // for text, "n:" for a number and "-" for an empty one.
    EXPECT_EQ(rows[0].rfind("0|s:№\\nп/п|s:Кол-во, шт|s:Наименование|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("0|s:1|n:2|s:", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("1|s:1.1|-|s:Трубопровод ТК-01 Ду100|", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind("1|s:1.2|-|s:Трубопровод ТК-02 Ду80|", 0), 0u) << rows[3];
}

// LibreOffice's reading of a workbook's first sheet: the widths of its columns in pixels (at 96 per
// inch), from the flat document it converts the workbook to.
std::vector<double> OfficeColumnWidths(const std::filesystem::path& xlsx) {
    const std::filesystem::path folder = xlsx.parent_path();
    std::string output;
    // LibreOffice runs with a profile of its own beside the workbook. With the user's profile, an
    // instance already open could take over the command, and its settings could change the
    // outcome. The converted document lands in the workbook's folder under the same stem, where it
    // is looked for next.
    const int code =
        RunProgram({"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(), "--headless",
                    "--norestore", "--convert-to", "fods", "--outdir", folder.string(), xlsx.string()},
                   output);
    std::filesystem::path fods = xlsx;
    fods.replace_extension(".fods");
    pugi::xml_document doc;
    if (code != 0 || !doc.load_file(fods.c_str())) {
        ADD_FAILURE() << "LibreOffice could not convert " << xlsx << ": " << output;
        return {};
    }
    std::map<std::string, double> styles;
    // pugixml knows no namespaces, so the prefixes in these paths are matched as written in the
    // document.
    for (pugi::xpath_node n : doc.select_nodes("//style:style[@style:family='table-column']")) {
        const std::string w = n.node().child("style:table-column-properties").attribute("style:column-width").value();
        const double value = std::atof(w.c_str());
        // The unit is what follows the digits. For "1.27cm" the value is 1.27 and the unit "cm",
        // which has 2.54 to the inch: 1.27 / 2.54 * 96 = 48 pixels. An unlisted unit gives 0 and
        // its style is left out, so columns using it come out with width 0.
        const std::string unit = w.substr(w.find_first_not_of("0123456789.-"));
        const double perInch = unit == "in" ? 1 : unit == "cm" ? 2.54 : unit == "mm" ? 25.4 : unit == "pt" ? 72 : 0;
        if (perInch > 0) styles[n.node().attribute("style:name").value()] = value / perInch * 96;
    }
    std::vector<double> widths;
    pugi::xml_node table = doc.select_node("//table:table").node();
    for (pugi::xpath_node c : table.select_nodes(".//table:table-column")) {
        // One element can stand for a run of equal columns; without the attribute it stands for
        // one. The run is spread out so that index i is column i of the sheet. The limit of 64
        // matters for the last run, which may cover all the unused columns up to the sheet's edge.
        const int repeated = std::max(1, c.node().attribute("table:number-columns-repeated").as_int(1));
        for (int k = 0; k < std::min(repeated, 64); ++k)
            widths.push_back(styles[c.node().attribute("table:style-name").value()]);
    }
    return widths;
}

// The workbook's columns are as wide as the grid shows them: LibreOffice shows every name and
// caption word of the pipelines whole, and the narrow columns stay narrow (the look kept as an
// artefact, rendered by LibreOffice).
TEST_F(TablePagesTest, AnExportedPageHasTheGridsColumnWidths) {
    TTableElementsFrame& pipes = Page("oiaePipeline");
    const std::filesystem::path out = ArtefactPath("views/xlsx/pipes.xlsx");
    // A document left by an earlier run is removed first. Otherwise a conversion that wrote
    // nothing could go unnoticed and the old widths would be measured. Removing a file that does
    // not exist is no error.
    std::filesystem::remove(out.parent_path() / "pipes.fods");
    pipes.ExportToExcel(out);
    std::vector<double> widths = OfficeColumnWidths(out);
    QHeaderView* header = pipes.Grid()->header();
    // The loop below goes by visual position and stores logical numbers, so cols[i] is the grid
    // column shown as the i-th column of the sheet, even when the user's order differs from the
    // logical one.
    std::vector<int> cols;
    // The sheet's columns: the grid's visible ones but the tick column, which holds no text.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)) &&
            header->logicalIndex(v) != TTableElementsFrame::ColCheck)
            cols.push_back(header->logicalIndex(v));
    // The document may describe unused columns after the last filled one, so it can hold more
    // widths than the grid has columns, but never fewer. A failed conversion, which returns no
    // widths, stops here.
    ASSERT_GE(widths.size(), cols.size());
    // What the sheet's font (as LibreOffice finds it) needs for a text, and the width of its digit.
    QFont sheetFont(QStringLiteral("Calibri"));
    sheetFont.setPointSizeF(11);
    const QFontMetrics sheet(sheetFont);
    const QFontMetrics grid(pipes.Grid()->font());
    // Takes the widest of the ten digits, the unit in which spreadsheet column widths are given.
    // Dividing by the grid's digit and multiplying by the sheet's turns a width in one font into
    // the same number of characters in the other.
    auto digit = [](const QFontMetrics& m) {
        int d = 0;
        for (char c = '0'; c <= '9'; ++c) d = std::max(d, m.horizontalAdvance(QLatin1Char(c)));
        return double(d);
    };
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        SCOPED_TRACE(ReplaceLineBreaks(pipes.Grid()->headerItem()->text(col).toStdString()));
        // As many of the sheet's digits wide as the grid's column holds of its own.
        const double expected = header->sectionSize(col) / digit(grid) * digit(sheet);
        // The tolerance has a relative part for rounding of the font metrics and a fixed one for
        // cell padding. For a 100-pixel column with digits of 7 pixels in the grid and 8 in the
        // sheet, about 114 is expected and anything within about 19 of it passes.
        EXPECT_NEAR(widths[i], expected, 0.1 * expected + 8);
    }
    // The names the grid shows whole are whole in the sheet.
    const auto name = std::find(cols.begin(), cols.end(), int(TTableElementsFrame::ColName)) - cols.begin();
    for (const char* text : {"Трубопровод ТК-01 Ду100", "Трубопровод ТК-02 Ду80"})
        EXPECT_GE(widths[static_cast<std::size_t>(name)], sheet.horizontalAdvance(QString::fromUtf8(text))) << text;
    std::string output;
    // The PDF and the picture of its first page are kept only to be looked at, so the exit codes
    // are not checked and a missing converter does not fail the test here.
    RunProgram({"soffice", "-env:UserInstallation=file://" + (out.parent_path() / "lo-profile").string(), "--headless",
                "--norestore", "--convert-to", "pdf", "--outdir", out.parent_path().string(), out.string()},
               output);
    RunProgram({"pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1", (out.parent_path() / "pipes.pdf").string(),
                (out.parent_path() / "pipes").string()},
               output);
}

// ---- dialogs -----------------------------------------------------------------------------------

std::vector<std::pair<std::string, Qt::CheckState>> ListItems(QListWidget* list) {
    std::vector<std::pair<std::string, Qt::CheckState>> out;
    for (int k = 0; k < list->count(); ++k)
        out.emplace_back(list->item(k)->text().toStdString(), list->item(k)->checkState());
    return out;
}

// Passes the form the middle of the row's rectangle, in the coordinates of the list's viewport, as
// the place of the click. The form finds the row from that point, so this goes through the same
// choice of row as a real click.
void ClickItem(TTableElementsCustomizeForm& form, QListWidget* list, int row) {
    form.lbClick(list, list->visualItemRect(list->item(row)).center());
}

TEST_F(TablePagesTest, TheColumnChooserShowsAndHidesColumns) {
    TTableElementsFrame& pipes = Page("oiaePipeline");
    TTableElementsCustomizeForm::Open(&pipes);
    TTableElementsCustomizeForm* form = TTableElementsCustomizeForm::Instance();
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    form->grab().save(QString::fromStdString(ArtefactPath("views/table-customize.png").string()));
    QListWidget* base = form->lbBase;
    ASSERT_GE(base->count(), 3);
    EXPECT_EQ(ListItems(base)[0], std::make_pair(std::string("Все"), Qt::Checked)) << "every base column shows";

    // One column hidden: "Все" turns grey; "Все" then shows them all again.
    ClickItem(*form, base, 1);
    EXPECT_EQ(base->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(base->item(0)->checkState(), Qt::PartiallyChecked);
    // Each base column whose section is hidden adds 1. Expecting exactly 1 shows that the click
    // reached the grid and touched no other base column.
    int hidden = 0;
    for (const auto& col : pipes.Columns())
        hidden += col->Type() == tctBase && pipes.Grid()->header()->isSectionHidden(col->Col());
    EXPECT_EQ(hidden, 1);
    ClickItem(*form, base, 0);
    for (const auto& col : pipes.Columns())
        if (col->Type() == tctBase) {
            EXPECT_FALSE(pipes.Grid()->header()->isSectionHidden(col->Col()));
        }
    EXPECT_EQ(base->item(0)->checkState(), Qt::Checked);
    // "Все" was ticked by the click before, so this one clears it and hides every base column.
    // From the grey state the same click showed them all.
    ClickItem(*form, base, 0);
    for (const auto& col : pipes.Columns())
        if (col->Type() == tctBase) {
            EXPECT_TRUE(pipes.Grid()->header()->isSectionHidden(col->Col()));
        }

    // A list without columns: "Все" alone, grey; a click ticks it and changes nothing else.
    EXPECT_EQ(ListItems(form->lbAdditional),
              (std::vector<std::pair<std::string, Qt::CheckState>>{{"Все", Qt::PartiallyChecked}}));
    ClickItem(*form, form->lbAdditional, 0);
    EXPECT_EQ(form->lbAdditional->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->lbAdditional->count(), 1);

    // A second table refills the same window.
    TTableElementsCustomizeForm::Open(fPages->UnmountedFrame());
    EXPECT_EQ(TTableElementsCustomizeForm::Instance(), form);
    EXPECT_EQ(form->Frame(), fPages->UnmountedFrame());
    EXPECT_EQ(form->lbBase->item(0)->checkState(), Qt::Checked);

    // Switching pages closes it.
    fPages->Pages()->setCurrentIndex(2);
    EXPECT_EQ(TTableElementsCustomizeForm::Instance(), nullptr);
}

// Stands in for computed ranges: it takes no flow, and Calculate does nothing, so the dialog shows
// exactly what the test puts in. Env hands the new environment to FRads, which owns it; the
// returned pointer is good as long as this object lives.
class TFakeRanges : public TCvPWasteFlowRadiationRanges {
public:
    explicit TFakeRanges(TCvPWFUsedAlgo algo) : TCvPWasteFlowRadiationRanges(nullptr, nullptr) { FUsedAlgo = algo; }
    void Calculate() override {}
    TCvPWFRadiationEnvironment* Env(TQsObject* obj) {
        return FRads.Add(std::make_unique<TCvPWFRadiationEnvironment>(obj));
    }
};

TEST_F(TablePagesTest, TheRangesDialogListsEachEnvironmentAsOneBlock) {
    TTableWasteFlowPropertiesDialog* dialog =
        TTableWasteFlowPropertiesDialog::Prepare(fFlow.get(), fFlow->WasteFlows()[0]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(),
              "Диапазоны радиационных характеристик - " + fFlow->WasteFlows()[0]->Name());
    // One dialog is filled twice, once for each algorithm. The row count of 3 in both passes also
    // shows that Fill replaces the earlier rows and does not add to them.
    for (TCvPWFUsedAlgo algo : {uaA, uaB}) {
        SCOPED_TRACE(algo == uaA ? "A" : "B");
        TFakeRanges ranges(algo);
        TCvPWFRadiationEnvironment* surface = ranges.Env(ModelObject("mediumWater"));
        auto* beta = surface->RadionuclideTypes().Add(
            std::make_unique<TCvPWFRadionuclideIndustrialType>(surface, ModelObject("sysTQ")));
        // The upper bound checks the number format: 12345.678 is rounded to two decimals and
        // grouped by a space into "12 345.68". The lower bound of 0 is shown as an empty cell,
        // while 1.5 and 2 below appear without trailing zeros.
        beta->Range = {0, 12345.678};
        static_cast<TCvPWFRadionuclideIndustrialType*>(beta)->Isotop = ModelObject("sysTL");
        auto* none = surface->RadionuclideTypes().Add(std::make_unique<TCvPWFRadionuclideType>(surface, nullptr));
        none->Range = {1.5, 2};
        ranges.Env(ModelObject("mediumAir"));  // without types: its one row
        dialog->Fill(ranges);
        using D = TTableWasteFlowPropertiesDialog;
        QTreeWidget* v = dialog->View;
        // Water has two types and so two rows, with its name in the first one only. Air has none
        // but still gets a row, which makes 2 + 1 = 3.
        ASSERT_EQ(v->topLevelItemCount(), 3);
        auto row = [&](int r) {
            std::vector<std::string> cells;
            for (int c : {D::columnFeature, D::columnKind, D::columnIsotop, D::columnFrom, D::columnTo})
                cells.push_back(v->topLevelItem(r)->text(c).toStdString());
            return cells;
        };
        EXPECT_EQ(row(0), (std::vector<std::string>{"Вода первого контура", ModelObject("sysTQ")->name(),
                                                    ModelObject("sysTL")->name(), "", "12 345.68"}));
        EXPECT_EQ(row(1), (std::vector<std::string>{"", "", "", "1.5", "2"}));
        EXPECT_EQ(row(2), (std::vector<std::string>{"Воздух", "", "", "", ""}));
        EXPECT_EQ(dialog->ValueCaption().toStdString(), algo == uaB ? "Значение" : "Уд. активность, Бк/г");
        EXPECT_EQ(v->header()->isSectionHidden(D::columnIsotop), algo == uaB);
        // The picture is checked for the first algorithm only, since the second hides the isotope
        // column and its header would have nothing to measure.
        if (algo == uaA) {
            dialog->show();
            QApplication::processEvents();
            // Every shown header, the feature's too, on the dark header colour with its white caption.
            const QImage header = v->header()->grab().toImage();
            for (int c : {D::columnFeature, D::columnKind, D::columnIsotop, D::columnFrom, D::columnTo}) {
                const int x = v->header()->sectionViewportPosition(c);
                // The pixel lies just inside the section's corner, away from the centred caption,
                // so it shows the background.
                EXPECT_EQ(QColor(header.pixel(x + 2, 2)), QColor(57, 60, 73)) << "header " << c;
                // Counts pixels lighter than 200 of 255. The dark background is far below that, so
                // more than ten of them mean that a light caption was drawn.
                int white = 0;
                for (int y = 0; y < header.height(); ++y)
                    for (int dx = 0; dx < v->header()->sectionSize(c); ++dx)
                        white += QColor(header.pixel(x + dx, y)).lightness() > 200;
                EXPECT_GT(white, 10) << "the caption of header " << c;
            }
            // The feature's caption, broken into lines in its column, is whole in the header's height.
            const QRect caption = v->header()->fontMetrics().boundingRect(
                QRect(0, 0, v->header()->sectionSize(D::columnFeature), 1 << 16), Qt::AlignCenter | Qt::TextWordWrap,
                v->headerItem()->text(D::columnFeature));
            EXPECT_LE(caption.height(), v->header()->height());
            // No column is narrower than a word of its caption or of its cells (both break between words).
            for (int c : {D::columnFeature, D::columnKind, D::columnIsotop}) {
                SCOPED_TRACE(v->headerItem()->text(c).toStdString());
                std::vector<std::pair<QString, QFont>> texts{{v->headerItem()->text(c), v->header()->font()}};
                for (int r = 0; r < v->topLevelItemCount(); ++r)
                    texts.push_back({v->topLevelItem(r)->text(c), v->font()});
                // A text may wrap between words but not within one, so the longest word sets the
                // least width. Six pixels are kept for the margins: a word of 80 pixels needs a
                // section of at least 87.
                for (const auto& [text, font] : texts)
                    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                        EXPECT_LT(QFontMetrics(font).horizontalAdvance(word) + 6, v->header()->sectionSize(c))
                            << word.toStdString();
            }
            dialog->grab().save(QString::fromStdString(ArtefactPath("views/table-waste-flow-ranges.png").string()));
        }
    }
    TTableWasteFlowPropertiesDialog::Hide();
}

TEST_F(TablePagesTest, TheAttributeViewShowsTheFilledCharacteristics) {
    TFlowObjViewForm::Open(ModelObject("room101_001"));
    EXPECT_EQ(TFlowObjViewForm::Instance(), nullptr) << "Open only refills an open view";
    TFlowObjViewForm::Show(ModelObject("room101_001"));
    TFlowObjViewForm* view = TFlowObjViewForm::Instance();
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(ArtefactPath("views/table-element-view.png").string()));
    EXPECT_EQ(view->edtCaption->text().toStdString(), "001 Насосная первого контура");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int k = 0; k < view->View->topLevelItemCount(); ++k)
        rows.emplace_back(view->View->topLevelItem(k)->text(TFlowObjViewForm::ColumnName).toStdString(),
                          view->View->topLevelItem(k)->text(TFlowObjViewForm::ColumnValue).toStdString());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("Номер помещения"), std::string("001")));
    EXPECT_EQ(rows[1].first, "Площадь помещения, м²");

    // The element table's focused row is followed: the pipeline's characteristics that its class's
    // viewer lists, in that order, those without a value left out.
    TTableElementsFrame& pipes = Page("oiaePipeline");
    // Moving the grid's current row is enough for the open view to change its object. The instance
    // compared below is the one opened for the room, so the view was refilled and not opened
    // again.
    pipes.Grid()->setCurrentItem(Element(pipes, "pipeTK01"));
    EXPECT_EQ(TFlowObjViewForm::Instance(), view);
    EXPECT_EQ(view->Obj(), ModelObject("pipeTK01"));
    EXPECT_EQ(view->edtCaption->text().toStdString(), "Трубопровод ТК-01 Ду100");
    std::map<std::string, std::string> pipe;
    std::vector<std::string> order;
    for (int k = 0; k < view->View->topLevelItemCount(); ++k) {
        const std::string name = view->View->topLevelItem(k)->text(TFlowObjViewForm::ColumnName).toStdString();
        // The order is kept beside the map because a map sorts its keys and would lose the
        // sequence in which the view lists the characteristics.
        order.push_back(name);
        pipe[name] = view->View->topLevelItem(k)->text(TFlowObjViewForm::ColumnValue).toStdString();
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "Обозначение");
    EXPECT_EQ(pipe["Обозначение"], "Трубопровод ТК-01 Ду100");
    EXPECT_EQ(pipe["Материал"], "Сталь углеродистая");
    EXPECT_EQ(pipe["Длина, мм"], "12400");
    EXPECT_EQ(pipe["Инженерная система"], "Система охлаждения первого контура (TQ)");
    // count is used here because the [] operator would insert the name and hide whether the row
    // existed. For the names above, a missing row gives "" and fails the comparison.
    EXPECT_EQ(pipe.count("Объём, м³"), 0u) << "no value: no row";
    view->close();
    // Objects marked for later deletion are not destroyed by an ordinary run of events at this
    // level, so their deletion is sent explicitly. Only then is the closed form gone and Instance
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFlowObjViewForm::Instance(), nullptr);
}

// The attribute view as the user reads it: a number as written ("423.2"), a name too long for its
// column wrapped and whole, the button the note speaks of named as it is, and a link that no
// browser can open said so.
TEST_F(TablePagesTest, TheAttributeViewShowsNumbersAndNamesWholeAndTellsWhenNoBrowserOpens) {
    TQsObject* room = ModelObject("room101_001");
    std::string area;
    // The alias is found by the attribute's plain name among the characteristics the class's
    // viewer lists. The unit is not part of that name; the view adds it, as "Площадь помещения,
    // м²" shows below.
    for (const std::string& alias : room->cls()->Viewers().GetCharacteristicAttributes())
        if (TQsAtt* att = room->GetAtt(alias); att && att->name() == "Площадь помещения") area = alias;
    ASSERT_FALSE(area.empty());
    // The value is kept so that the end of the test can put it back and leave the model as it
    // found it.
    const TQsVariant before = room->GetValue(area);
    // This is the next double above 423.2, some 6e-14 away. Written with all its digits it would
    // appear as 423.20000000000005, so the expected "423.2" proves that the view rounds away such
    // noise.
    room->SetValue(area, TQsVariant(423.20000000000005));
    TFlowObjViewForm::Show(room);
    TFlowObjViewForm* view = TFlowObjViewForm::Instance();
    ASSERT_NE(view, nullptr);
    view->resize(260, 452);
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(ArtefactPath("views/table-element-view-narrow.png").string()));
    QTreeWidgetItem* row = view->View->topLevelItemCount() > 1 ? view->View->topLevelItem(1) : nullptr;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TFlowObjViewForm::ColumnName).toStdString(), "Площадь помещения, м²");
    EXPECT_EQ(row->text(TFlowObjViewForm::ColumnValue).toStdString(), "423.2");
    EXPECT_EQ(row->toolTip(TFlowObjViewForm::ColumnValue), row->text(TFlowObjViewForm::ColumnValue));
    // The name is wider than its column: its row holds it on more lines.
    const QFontMetrics metrics(view->View->font());
    ASSERT_GT(metrics.horizontalAdvance(row->text(TFlowObjViewForm::ColumnName)),
              view->View->header()->sectionSize(TFlowObjViewForm::ColumnName))
        << "the name fits: the view needs to be narrower";
    // Two line spacings are the least height for a name that has just been shown to be wider than
    // its column; a row of one line would cut it.
    EXPECT_GE(view->View->visualItemRect(row).height(), 2 * metrics.lineSpacing()) << "the name is cut";

    EXPECT_NE(view->lbDescription->text().indexOf(QString::fromUtf8("«Перейти по ссылке»")), -1);
    EXPECT_EQ(view->lbDescription->text().indexOf(QString::fromUtf8("в по ссылке")), -1);

    std::vector<std::string> messages;
    // Takes the place of showing the styled dialog: the lines are collected and -1 is returned as
    // the answer, so the test does not wait for a user.
    SetStyledDialogRunner([&](TBaseStyledDialogForm& d) {
        for (const auto& line : d.StyledOptions().Messages) messages.push_back(line);
        return -1;
    });
    int launched = 0;
    SetUrlLauncher([&](const std::vector<std::string>&) {
        ++launched;
        return false;  // no browser, no xdg-open
    });
    view->btnLink->click();
    // Both hooks hold references to local variables, so they are removed as soon as the click has
    // been handled. No assertion stands between setting and removing them, because a fatal one
    // would leave the function with the hooks still in place.
    SetUrlLauncher({});
    SetStyledDialogRunner(nullptr);
    // The launcher reported failure, so exactly one attempt and one message are expected: the link
    // is not tried again and the user is told once.
    EXPECT_EQ(launched, 1);
    ASSERT_EQ(messages.size(), 1u) << "the failure was not told";
    EXPECT_NE(messages[0].find("Не удалось открыть ссылку \"" + ObjectWebUrl(room->guidText()) + "\""),
              std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find("xdg-open"), std::string::npos) << messages[0];

    room->SetValue(area, before);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace cvp::test
