// The report of the stand-in's demo room: the room's properties read from the model, the element
// tables of its TK variant taken from the table pages, pictures from a fake exporter; checked in
// the document's XML and in LibreOffice's text of it.
#include "tests/infosystem/OstrandFixture.h"

#include "OfficeCheck.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/reports/CvP.Util.ReportGenerator.h"
#include "planner/reports/docx/DocxDocument.h"
#include "planner/reports/docx/JpegImage.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.GUI.TablePages.h"
#include "support/Artefacts.h"
#include "workspace/uCustomRoom.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <map>
#include <set>

namespace cvp::test {
namespace {

// Writes complete reports for a TK variant of the demo room and examines the saved documents. The
// fixture registers the planner's classes, builds the project and finds the variant; the table
// pages turn it into tables, which TReportExport puts into the template together with the room's
// data and the pictures. The result is then checked as XML and as LibreOffice renders it, since a
// document can hold the right elements and still show them wrongly. App() supplies the one
// application object that the pages need, taking over an existing QApplication or making an
// offscreen one.
QApplication& App() {
    // QApplication keeps references to argc and argv for its whole life, so these are static
    // rather than locals of the first call.
    static int argc = 1;
    static char name[] = "test_planner_reports_office";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform while the application is constructed, so the variable is set before
    // that. The final 0 leaves a value from the environment in force.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* const app =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? qApp : new QApplication(argc, argv);
    return *app;
}

// One plan and one model picture, plain JPEG fills.
class TDemoImages : public IReportImages {
public:
    int32_t Get2DPlanCount() override { return 1; }
    std::string Get2DPlanFileName(int32_t) override { return "/cache/room101_001.qvmb"; }
    std::string Get2DPlanNames(const std::string&) override { return "room101_001.qvmb"; }
    void ExportMark2DPlan(int32_t, const std::filesystem::path& f, int32_t w, int32_t h, uint32_t) override {
        // The fill colour is the plan's mark: the first test searches the rendered pages for this
        // same triple, and for 60, 90, 200 as the model's. Changing one here means changing it
        // there.
        Write(f, w, h, 255, 105, 127);
    }
    int32_t Get3DImageCount() override { return 1; }
    std::string Get3DImageFileName(int32_t) override { return "/cache/room101_001.k3mb"; }
    std::string Get3DImageNames(const std::string&) override { return "room101_001.k3mb"; }
    void ExportRoom3DImage(int32_t, const std::filesystem::path& f, int32_t w, int32_t h) override {
        Write(f, w, h, 60, 90, 200);
    }

private:
    static void Write(const std::filesystem::path& f, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        // Three bytes for each pixel, zeroed. Widening w first makes the whole product size_t, so
        // large pictures do not overflow an int.
        TRgbImage img{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 3, 0)};
        for (std::size_t k = 0; k < img.Pixels.size(); k += 3)
            img.Pixels[k] = r, img.Pixels[k + 1] = g, img.Pixels[k + 2] = b;
        WriteJpeg(f, img, 90);
    }
};

// Pixels within a small distance of the colour.
int ColouredPixels(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = img.pixel(x, y);
            // Adds up the differences of the three channels, which leaves room for the small
            // shifts of JPEG and page rendering. Against 255, 105, 127 a pixel of 250, 110, 130
            // differs by 5 + 5 + 3 = 13 and counts; white differs by 0 + 150 + 128 = 278 and does
            // not.
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) <
                24)
                ++n;
        }
    return n;
}

// Progress that shows nothing and never asks to cancel, so an export runs until it is saved or
// fails.
class TSilentProgress : public IReportProgress {
public:
    void Start(const std::string&, const std::string&, const std::string&) override {}
    void SetProgressMax(int32_t) override {}
    void IncProgressPos() override {}
    void SetLabelTitleCaption(const std::string&) override {}
    void SetLabelInfoCaption(const std::string&) override {}
    bool IsCanceled() override { return false; }
    void Stop() override {}
};

class DemoReportTest : public OstrandTest {
protected:
    void SetUp() override {
        App();
        OstrandTest::SetUp();
        // The classes and calculated columns are registered before the project is built, so that
        // its objects and the tables made from them find these registrations in place.
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        fProject = std::make_unique<TCvPProject>(ModelObject("oVEProject"));
    }
    void TearDown() override {
        // Taken down in reverse: the project's objects go first, while their classes are still
        // registered and the base fixture is still up.
        fProject.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    TCvPTKFlow* DemoVariant() {
        // Looks at the first room of the first floor of building 101, with each list tested before
        // its element 0 is taken. The result belongs to fProject and is valid until TearDown. If
        // nothing is found, the failure is recorded here and the caller stops at its own ASSERT.
        for (const auto& b : fProject->Buildings())
            if (b->Obj() == ModelObject("prjBld101") && !b->Floors().Empty() && !b->Floors()[0]->Rooms().Empty()) {
                TCvPRoom* room = b->Floors()[0]->Rooms()[0];
                if (!room->TKFlows().Empty()) return room->TKFlows()[0];
            }
        ADD_FAILURE() << "no TK variant of room 001";
        return nullptr;
    }
    std::unique_ptr<TCvPProject> fProject;
};

TEST_F(DemoReportTest, TheDemoRoomsReportHoldsItsPropertiesAndElementTables) {
    TCvPTKFlow* flow = DemoVariant();
    ASSERT_NE(flow, nullptr);
    TTablePagesFrame pages;
    pages.Build(flow, false);
    TReportRoomInfo room = ReportRoomInfo(*flow);
    EXPECT_EQ(room.Chapter1Tag, "ROOM");
    EXPECT_EQ(room.Chapter3Tag, "ELEMENTS");
    // The room's fields are optional. The "-" makes a missing value fail as a readable mismatch
    // and keeps it apart from an empty text.
    EXPECT_EQ(room.RoomNo.value_or("-"), "001");
    EXPECT_EQ(room.Denomination.value_or("-"), "Насосная первого контура");
    EXPECT_EQ(room.Elevation.value_or("-"), "Отметка 0.000");

    TDemoImages images;
    TSilentProgress progress;
    const std::filesystem::path kTemplate = std::filesystem::path(CVP_BIN_DIR) / "Templates" / "Template1.docx";
    std::filesystem::path out = ArtefactPath("reports/generator/demo-room.docx");
    TReportExport exp(out, kTemplate, pages.Get(), room, &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();

    TDocxDocument doc;
    doc.LoadFile(out);
    std::string text = doc.Text(TDocxRange{0, doc.Length()});
    EXPECT_EQ(text.find("##"), std::string::npos) << text;
    EXPECT_EQ(doc.Xml().select_nodes("//w:tbl").size(), 3u) << "pipelines, metal and the elements not dismantled";
    // One plan and one model picture, as many as the fake exporter offers.
    EXPECT_EQ(doc.Xml().select_nodes("//w:drawing").size(), 2u);
    // The pipelines' row carries the comment of its first element.
    EXPECT_NE(text.find("Резать после дезактивации"), std::string::npos) << text;

    std::filesystem::path pdf = ConvertToPdf(out, out.parent_path());
    std::string pdfText = PdfText(pdf);
    // The text is taken from the PDF, so it proves what a reader sees after layout. Phrases are
    // kept short, because a line break inside a cell would split a longer one.
    for (const char* expected : {"Номер помещения: 001", "Насосная первого контура", "Отметка 0.000", "Трубопроводы",
                                 "Трубопровод ТК-01 Ду100", "Насос ГЦН-1", "Недемонтируемые элементы",
                                 "Кабель силовой КС-11", "Рисунок 1.1", "Рисунок 1.2", "Масса, кг",
                                 "283.5",          // both pipelines' mass, 186.0 + 97.5, as the grid totals it
                                 "дезактивации"})  // the pipelines' comment, whose line may wrap in its cell
        EXPECT_NE(pdfText.find(expected), std::string::npos) << expected << "\n" << pdfText;
    EXPECT_EQ(PdfImageCount(pdf), 2);
    // Both pictures are drawn: the rendered pages hold a block of each picture's colour.
    std::vector<std::filesystem::path> rendered = RenderPages(pdf, out.parent_path() / "demo-page", 1, 2);
    ASSERT_GE(rendered.size(), 1u);
    int plan = 0, model = 0;
    for (const auto& page : rendered) {
        QImage img(QString::fromStdString(page.string()));
        ASSERT_FALSE(img.isNull()) << page;
        // The counts are summed over the rendered pages, since it does not matter on which of them
        // a picture lands.
        plan += ColouredPixels(img, qRgb(255, 105, 127));
        model += ColouredPixels(img, qRgb(60, 90, 200));
    }
    // Far more than stray pixels could give and far less than a real picture: 2000 pixels are a
    // block of merely 50 by 40.
    EXPECT_GT(plan, 2000) << "the plan's picture";
    EXPECT_GT(model, 2000) << "the model's picture";
}

// A variant with one element in every table section (the demo's own rows, the elements not
// dismantled among them, and one new element per other section): its report from the shipped
// template holds every table the planner makes, each found in LibreOffice's text with its element,
// and records no table it could not place.
TEST_F(DemoReportTest, AReportOfEveryTableKindHoldsEveryTable) {
    TCvPTKFlow* flow = DemoVariant();
    ASSERT_NE(flow, nullptr);
    TQsObject* variant = flow->Obj();
    TQsObjCollectionObjects* items = variant->GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream"));
    ASSERT_NE(items, nullptr);
    // New elements go into the folder of an existing pipe, so they lie where the demo keeps
    // elements of its own.
    TQsObject* folder = ModelObject("pipeTK01")->parent();
    // Maps a table's name to the element that must stand in it. It starts with the three tables
    // filled by the demo's rows, and the loop below adds the remaining sections.
    std::map<std::string, std::string> expected = {{"Трубопроводы", "Трубопровод ТК-01 Ду100"},
                                                   {"Металл", "Насос ГЦН-1"},
                                                   {"Недемонтируемые элементы", "Кабель силовой КС-11"}};
    std::unique_ptr<TQsObjSearchList> sections =
        TQsCache::SearchUnder(ModelObject("OIAETables")->guidText(), "tableSection");
    // Guards against an empty or shortened search, with which the loop would add little and the
    // test would pass without covering the tables.
    ASSERT_GE(sections->count(), 14);
    for (TQsObject* section : *sections) {
        if (expected.count(section->name())) continue;
        // The section names the class it takes, so the element is made of that class and fits its
        // table.
        const std::string cls = QsVariantToText(section->GetValue(ModelAttGuid("classOIAE")));
        // The size of the map serves as a running number: three entries at first give "Элемент 3",
        // and each addition at the loop's end raises it by one. The names are therefore distinct
        // and can be searched for in the text.
        const std::string name = "Элемент " + std::to_string(expected.size()) + " (" + cls + ")";
        TQsObject* element = MakeModelObject(name, cls, folder);
        ASSERT_NE(element, nullptr) << cls;
        element->SetValue(ModelAttGuid("anMass"), TQsVariant(12.5));
        TQsObject* item = items->newItem();
        ASSERT_NE(item, nullptr);
        item->SetQsObjectLink(ModelAttGuid("elementTableSectionOIAE"), section);
        item->SetQsObjectLink(ModelAttGuid("unmountElements"), ModelObject("oVEHandbookNo"));
        // newItem gives a draft whose section and dismantling value are filled in first;
        // CreateNewItem then turns it into the stored object. The element is linked to the object
        // returned here, not to the draft.
        TQsObject* created = items->CreateNewItem();
        ASSERT_NE(created, nullptr);
        created->GetLinksCollection(ModelAttGuid("elementsOrFragmentsOIAE"))->AddItem(element);
        expected[section->name()] = name;
    }
    TTablePagesFrame pages;
    // The pages are built after the loop, because they collect the variant's rows at this moment.
    pages.Build(flow, false);
    std::vector<std::shared_ptr<IReportTable>> tables = pages.Get();
    std::set<std::string> names;
    for (const auto& t : tables) names.insert(t->TableName());
    for (const auto& [table, element] : expected) EXPECT_EQ(names.count(table), 1u) << "no page of " << table;

    TDemoImages images;
    TSilentProgress progress;
    const std::filesystem::path kTemplate = std::filesystem::path(CVP_BIN_DIR) / "Templates" / "Template1.docx";
    std::filesystem::path out = ArtefactPath("reports/generator/every-table.docx");
    TReportExport exp(out, kTemplate, tables, ReportRoomInfo(*flow), &images, progress);
    ASSERT_EQ(exp.Run(), TReportOutcome::roSaved) << exp.ErrorText();
    // Tables that could not be placed are listed apart from the outcome, so each entry is reported
    // with its chapter and reason.
    for (const auto& [chapter, lines] : exp.Errors().TableList())
        for (const auto& line : lines) ADD_FAILURE() << chapter << ": " << line->Title << ": " << line->Reason;
    TDocxDocument doc;
    doc.LoadFile(out);
    // One table for each entry of the map: neither a missing table nor an additional one passes.
    EXPECT_EQ(doc.Xml().select_nodes("//w:tbl").size(), expected.size());
    const std::string text = OfficeText(out, out.parent_path());
    EXPECT_EQ(text.find("##"), std::string::npos) << text;
    EXPECT_EQ(text.find("выгружены не полностью"), std::string::npos) << text;
    // Each table's heading, then its element's row before the next table's heading.
    for (const auto& [table, element] : expected) {
        // The line breaks on both sides make the name match as a whole line, so a mention inside a
        // sentence or a longer heading is not taken for the heading.
        const std::size_t heading = text.find("\n" + table + "\n");
        ASSERT_NE(heading, std::string::npos) << table << "\n" << text;
        const std::size_t row = text.find(element, heading);
        EXPECT_NE(row, std::string::npos) << table << ": " << element;
        // Finds another table's heading between this heading and the element. With the heading at
        // 100 and the element at 180, another one at 150 is a failure. One at 60 lies before the
        // start of the search, which then gives npos, the largest value, and so never less than
        // the row's position.
        for (const auto& [other, unused] : expected)
            if (other != table && text.find("\n" + other + "\n", heading + 1) < row)
                ADD_FAILURE() << element << " stands under " << other << ", not " << table;
    }
    // Leaves page images beside the report for viewing; nothing is compared with them.
    RenderPages(ConvertToPdf(out, out.parent_path()), out.parent_path() / "every-table-page", 1, 6);
}

}  // namespace
}  // namespace cvp::test
