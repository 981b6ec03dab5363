// The element table of the demo's TK variant against the Ostrand stand-in: columns and rows from
// the table manager, group numbers, counts and sums, table names, the column layout kept in the
// settings file, the waste-flow choice and the click on the ranges mark.
#include "tests/infosystem/OstrandFixture.h"
#include "tests/planner/views/TableTexts.h"

#include "infosystem/uQsApi.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/model/FlowTable.h"
#include "planner/views/CvP.APP.Room.h"
#include "planner/views/CvP.APP.TKFlow.h"
#include "planner/views/CvP.GUI.TableElements.h"
#include "platform/Format.h"
#include "platform/FormatFloat.h"
#include "support/Artefacts.h"
#include "workspace/uCustomRoom.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace cvp::test {

QApplication& ViewsApp() {
    static int argc = 1;
    static char name[] = "test_planner_views_tables";
    static char* argv[] = {name, nullptr};
    static QApplication* const app =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? qApp : new QApplication(argc, argv);
    return *app;
}

namespace {

class TFlowChanges {
public:
    TFlowChanges() { MessageBus().Subscribe<TTableWasteFlowChanged>(this, &TFlowChanges::On); }
    ~TFlowChanges() { MessageBus().Unsubscribe(this); }
    void On(TMessageBus2&, const TTableWasteFlowChanged& msg) { Tables.push_back(msg.Table); }
    std::vector<TTableElementsFrame*> Tables;
};

class TableElementsTest : public OstrandTest {
protected:
    void SetUp() override {
        ViewsApp();
        OstrandTest::SetUp();
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        TQsObject* room = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(room, nullptr);
        TQsObject* variant = TQsCache::SearchUnder(room->guidText(), "sectionTKWasteStreamPVariant")->first();
        ASSERT_NE(variant, nullptr);
        // The TK variant's own waste-flow collection serves in place of its solution variant's.
        variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), variant);
        fFlow = std::make_unique<TCvPTKFlowWork>(nullptr, variant);
        fFlow->Tables();  // the column lists are read with the first table manager
        CvPAppSettings().EraseSection(TTableElementsFrame::SettingsSection(Key("oiaePipeline")));
    }
    void TearDown() override {
        fFlow.reset();
        ResetCvPClasses();
        OstrandTest::TearDown();
    }
    static std::string Key(const char* constName) { return ModelObject(constName)->guidText(); }
    // The texts of a row under the visible captions ("caption=text", line breaks as blanks).
    static std::map<std::string, std::string> Cells(TTableElementsFrame& f, QTreeWidgetItem* item) {
        std::map<std::string, std::string> cells;
        for (int c = 0; c < f.Grid()->columnCount(); ++c)
            cells[ReplaceLineBreaks(f.Grid()->headerItem()->text(c).toStdString())] = item->text(c).toStdString();
        return cells;
    }
    static std::vector<std::string> VisibleCaptions(TTableElementsFrame& f) {
        std::vector<std::string> out;
        QHeaderView* h = f.Grid()->header();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                out.push_back(ReplaceLineBreaks(f.Grid()->headerItem()->text(h->logicalIndex(v)).toStdString()));
        return out;
    }
    void Show(TTableElementsFrame& f) {
        f.resize(1200, 400);
        f.show();
        QApplication::processEvents();
    }
    std::unique_ptr<TCvPTKFlowWork> fFlow;
};

TEST_F(TableElementsTest, BuildsGroupsWithNumbersCountsSumsAndWasteFlows) {
    // The metal table with the volume, a summary column, among its columns.
    TVisibleCols cols;
    cols.Load("anVolume,anMass,wasteStream");
    TTableManager::ColumnLists()[Key("oiaeMetal")] = std::move(cols);
    TTableElementsFrame metal;
    metal.Build(fFlow.get(), Key("oiaeMetal"));
    Show(metal);
    metal.Grid()->expandAll();
    metal.grab().save(QString::fromStdString(ArtefactPath("views/table-elements.png").string()));
    EXPECT_EQ(metal.GetTableName(), "Металл");
    EXPECT_EQ(metal.GetTableType(), rttMandatory);
    ASSERT_EQ(metal.Grid()->topLevelItemCount(), 1);
    QTreeWidgetItem* group = metal.Grid()->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 1);
    std::map<std::string, std::string> g = Cells(metal, group), e = Cells(metal, group->child(0));
    auto text = [&](QTreeWidgetItem* item, const char* att) {
        TTableColumn* col = metal.Columns().ColByAtt(ModelAttGuid(att));
        return col ? item->text(col->Col()).toStdString() : std::string("<no column>");
    };
    EXPECT_EQ(g["№ п/п"], "1");
    EXPECT_EQ(e["№ п/п"], "1.1");
    EXPECT_EQ(g["Кол-во, шт"], "1");
    EXPECT_EQ(e["Наименование"], "Насос ГЦН-1");
    EXPECT_EQ(text(group, "anVolume"), FormatFloat(",0.00###", 0.8)) << "the group's sum";
    // Thousands are set off by a blank: a Russian reader takes "1,350.0" for one and a third.
    EXPECT_EQ(text(group->child(0), "anMass"), "1 350.0");
    EXPECT_EQ(text(group, "anMass"), text(group->child(0), "anMass")) << "one element: the group's total is its mass";
    EXPECT_EQ(metal.FlowTable(), fFlow->Tables().GetFlowTable(Key("oiaeMetal"), false));

    // The pipelines: one group of two elements, the columns of guids.ini.
    TTableElementsFrame pipes;
    pipes.Build(fFlow.get(), Key("oiaePipeline"));
    ASSERT_EQ(pipes.Grid()->topLevelItemCount(), 1);
    QTreeWidgetItem* pg = pipes.Grid()->topLevelItem(0);
    ASSERT_EQ(pg->childCount(), 2);
    EXPECT_EQ(Cells(pipes, pg)["Кол-во, шт"], "2");
    EXPECT_EQ(Cells(pipes, pg->child(1))["№ п/п"], "1.2");
    EXPECT_EQ(pipes.NodeOf(ModelObject("pipeTK02")), pg->child(1));
    // "Масса суммарная" of the group sums both pipes, the element rows keep their own masses.
    auto pipeText = [&](QTreeWidgetItem* item, const char* att) {
        TTableColumn* col = pipes.Columns().ColByAtt(ModelAttGuid(att));
        return col ? item->text(col->Col()).toStdString() : std::string("<no column>");
    };
    EXPECT_EQ(pipeText(pg, "anMass"), FormatFloat(",0.0", 186.0 + 97.5));
    EXPECT_EQ(pipeText(pg->child(0), "anMass"), FormatFloat(",0.0", 186.0));
    EXPECT_EQ(pipeText(pg->child(1), "anMass"), FormatFloat(",0.0", 97.5));
    std::vector<std::string> visible = VisibleCaptions(pipes);
    ASSERT_GE(visible.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(visible.begin() + 1, visible.begin() + 4),
              (std::vector<std::string>{"№ п/п", "Кол-во, шт", "Наименование"}));
    EXPECT_NE(std::find(visible.begin(), visible.end(), "Дн, мм"), visible.end());
    EXPECT_NE(std::find(visible.begin(), visible.end(), "Длина суммарная, м"), visible.end()) << "a calculated column";
    ASSERT_GE(pipes.FlowCol(), 0);
    for (const auto& col : pipes.Columns())
        if (col->Type() == tctAdditional) {
            EXPECT_TRUE(pipes.Grid()->header()->isSectionHidden(col->Col()));
        }
    // The report table reads the group rows.
    std::shared_ptr<IReportTable> report = pipes.GetReportTable();
    EXPECT_EQ(report->RowCount(), 1);
    EXPECT_EQ(std::get<std::string>(report->Col("Кол-во, шт", 0)), "2");

    // Lengths in millimetres: 12 400 mm, not "12,400" (twelve point four to a Russian reader).
    // The pipelines' own column list goes back after the build: the next tests read it.
    auto& lists = TTableManager::ColumnLists();
    auto kept = lists.extract(Key("oiaePipeline"));
    TVisibleCols lengthCols;
    lengthCols.Load("anLength");
    lists[Key("oiaePipeline")] = std::move(lengthCols);
    TTableElementsFrame lengths;
    lengths.Build(fFlow.get(), Key("oiaePipeline"));
    lists.erase(Key("oiaePipeline"));
    if (kept) lists.insert(std::move(kept));
    TTableColumn* length = lengths.Columns().ColByAtt(ModelAttGuid("anLength"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(lengths.NodeOf(ModelObject("pipeTK01"))->text(length->Col()).toStdString(), "12 400");
}

TEST_F(TableElementsTest, AfterAFillOnTheBaseSolutionTheWasteFlowColumnNamesEachElementsFlow) {
    // A user's new TK variant of room 001 on the demo's base solution variant, filled from the
    // elements' own data: both pipelines go to "Металл НАО", which the column shows by short name.
    TQsObject* folder = fFlow->Obj()->parent();
    ASSERT_NE(folder, nullptr);
    TQsObject* variant = MakeModelObject("Новый вариант", "sectionTKWasteStreamPVariant", folder);
    ASSERT_NE(variant, nullptr);
    variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), ModelObject("wsVariantBase"));
    TCvPTKFlowWork flow(nullptr, variant);
    flow.Tables();  // open, as the chapter frame has them: the fill clears and reloads them
    TFlowfillSummary summary;
    flow.Autofill(TCvPTKFlowFillProperties(), nullptr, &summary);

    TTableElementsFrame pipes;
    pipes.Build(&flow, Key("oiaePipeline"));
    ASSERT_GE(pipes.FlowCol(), 0);
    int elements = 0;
    for (int g = 0; g < pipes.Grid()->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = pipes.Grid()->topLevelItem(g);
        EXPECT_EQ(group->text(pipes.FlowCol()).toStdString(), "Металл НАО") << group->text(3).toStdString();
        for (int e = 0; e < group->childCount(); ++e, ++elements)
            EXPECT_EQ(group->child(e)->text(pipes.FlowCol()).toStdString(), "Металл НАО")
                << group->child(e)->text(3).toStdString();
    }
    EXPECT_EQ(elements, 2) << "the room's two pipelines";
}

// The comment column shows the element's comment, its group the first comment of its elements;
// it is the one column that edits, and an edited comment is what the report table reads.
TEST_F(TableElementsTest, TheCommentColumnShowsTheElementsCommentAndEdits) {
    TTableElementsFrame pipes;
    pipes.Build(fFlow.get(), Key("oiaePipeline"));
    ASSERT_EQ(pipes.Grid()->topLevelItemCount(), 1);
    QTreeWidgetItem* group = pipes.Grid()->topLevelItem(0);
    TTableColumn* comment = pipes.Columns().ColByAtt(ModelAttGuid("projectSolutionComment"));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Type(), tctBase);
    EXPECT_FALSE(pipes.Grid()->header()->isSectionHidden(comment->Col()));
    EXPECT_EQ(ReplaceLineBreaks(pipes.Grid()->headerItem()->text(comment->Col()).toStdString()), "Комментарии");
    QTreeWidgetItem* tk01 = pipes.NodeOf(ModelObject("pipeTK01"));
    QTreeWidgetItem* tk02 = pipes.NodeOf(ModelObject("pipeTK02"));
    ASSERT_TRUE(tk01 && tk02);
    EXPECT_EQ(tk01->text(comment->Col()).toStdString(), "Резать после дезактивации");
    EXPECT_EQ(tk02->text(comment->Col()).toStdString(), "") << "an element without a comment";
    EXPECT_EQ(group->text(comment->Col()).toStdString(), "Резать после дезактивации");
    EXPECT_EQ(std::get<std::string>(pipes.GetReportTable()->Col("Комментарии", 0)), "Резать после дезактивации");

    QAbstractItemDelegate* delegate = pipes.Grid()->itemDelegate();
    QStyleOptionViewItem option;
    auto edits = [&](int col) {
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(pipes.Grid()->viewport(), option, pipes.Grid()->model()->index(0, col)));
        return editor != nullptr;
    };
    EXPECT_TRUE(edits(comment->Col()));
    EXPECT_FALSE(edits(TTableElementsFrame::ColName));
    EXPECT_FALSE(edits(TTableElementsFrame::ColCount));
    group->setText(comment->Col(), QStringLiteral("Вырезать целиком"));
    EXPECT_EQ(std::get<std::string>(pipes.GetReportTable()->Col("Комментарии", 0)), "Вырезать целиком");
}

// A comment typed into an element's cell, or a group's, is stored on the elements at the server
// and is there after a new login, in the grid and in the report table.
TEST_F(TableElementsTest, ATypedCommentIsStoredOnTheElementsAndReadBackAfterANewLogin) {
    const std::string tk01 = ModelObject("pipeTK01")->guidText(), tk02 = ModelObject("pipeTK02")->guidText();
    auto column = [](TTableElementsFrame& f) {
        return f.Columns().ColByAtt(ModelAttGuid("projectSolutionComment"))->Col();
    };
    {
        TTableElementsFrame pipes;
        pipes.Build(fFlow.get(), Key("oiaePipeline"));
        const int col = column(pipes);
        QTreeWidgetItem* group = pipes.Grid()->topLevelItem(0);
        // An element row: that element alone; the group still shows the first comment.
        pipes.NodeOf(ModelObject("pipeTK02"))->setText(col, QStringLiteral("Проверить сварные швы"));
        EXPECT_EQ(ServerValue(tk02, "projectSolutionComment"), "Проверить сварные швы");
        EXPECT_EQ(ServerValue(tk01, "projectSolutionComment"), "Резать после дезактивации");
        EXPECT_EQ(group->text(col).toStdString(), "Резать после дезактивации");
        // The group row: every element of the group.
        group->setText(col, QStringLiteral("Вырезать целиком"));
        EXPECT_EQ(ServerValue(tk01, "projectSolutionComment"), "Вырезать целиком");
        EXPECT_EQ(ServerValue(tk02, "projectSolutionComment"), "Вырезать целиком");
        for (int c = 0; c < group->childCount(); ++c)
            EXPECT_EQ(group->child(c)->text(col).toStdString(), "Вырезать целиком");
        // An emptied cell empties the comment.
        pipes.NodeOf(ModelObject("pipeTK01"))->setText(col, QString());
        EXPECT_TRUE(ServerValue(tk01, "projectSolutionComment").is_null() ||
                    ServerValue(tk01, "projectSolutionComment") == "");
        EXPECT_EQ(group->text(col).toStdString(), "Вырезать целиком") << "the other element's comment";
    }

    // A new login reads every object afresh from the server.
    fFlow.reset();
    TQsAuth::GetInstance().Disconnect();
    Connect();
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
    TQsObject* room = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
    TQsObject* variant = TQsCache::SearchUnder(room->guidText(), "sectionTKWasteStreamPVariant")->first();
    ASSERT_NE(variant, nullptr);
    variant->SetQsObjectLink(ModelAttGuid("wasteStreamSolutionVariantAtt"), variant);
    fFlow = std::make_unique<TCvPTKFlowWork>(nullptr, variant);
    TTableElementsFrame again;
    again.Build(fFlow.get(), Key("oiaePipeline"));
    const int col = column(again);
    EXPECT_EQ(again.NodeOf(ModelObject("pipeTK01"))->text(col).toStdString(), "");
    EXPECT_EQ(again.NodeOf(ModelObject("pipeTK02"))->text(col).toStdString(), "Вырезать целиком");
    EXPECT_EQ(std::get<std::string>(again.GetReportTable()->Col("Комментарии", 0)), "Вырезать целиком");
}

// The comment goes only where the class keeps one: an object without the attribute is refused.
TEST_F(TableElementsTest, ACommentForAnObjectWithoutTheAttributeIsRefused) {
    TQsObject* flow = ModelObject("catLLW");
    ASSERT_NE(flow, nullptr);
    ASSERT_FALSE(HasCommentAttribute(flow));
    EXPECT_THROW(SetObjectComment(flow, "текст"), Exception);
    EXPECT_EQ(ObjectComment(flow), "");
}

TEST_F(TableElementsTest, TableNamesAndTypesByKey) {
    struct Case {
        std::string Key, Name;
        TReportTableType Type;
        bool Shown;
    };
    const std::vector<Case> cases = {
        {"Unmounted", "Недемонтируемые элементы", rttOptional, true},
        {"unmounted", "Недемонтируемые элементы", rttOptional, false},  // the manager's keys count case
        {"Selected", "🡴  Выделенные элементы", rttMandatory, true},
        {"selected", "🡴  Выделенные элементы", rttMandatory, false},
        {Key("oiaeCables"), "Кабели", rttMandatory, false},  // no row of this section: no table
        {"no such table", "no such table", rttMandatory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        TTableElementsFrame f;
        f.Build(fFlow.get(), c.Key);
        EXPECT_EQ(f.GetTableName(), c.Name);
        EXPECT_EQ(f.GetTableType(), c.Type);
        EXPECT_EQ(!f.Grid()->isHidden(), c.Shown);
    }
}

// Closes every modal window while it lives and counts them.
class TModalCloser {
public:
    TModalCloser() : FTimer(new QTimer) {
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++Count;
                modal->close();
            }
        });
        FTimer->start(20);
    }
    int Count = 0;

private:
    std::unique_ptr<QTimer> FTimer;
};

// Two elements listed a second time by another row object of their section: the message is shown
// once, both pairs are put in order on the server and every element is shown once.
TEST_F(TableElementsTest, DuplicateRowsAreReportedOnceAndEveryPairIsResolved) {
    TQsObject* variant = fFlow->Obj();
    TQsObjCollectionObjects* items = variant->GetObjectsCollection(ModelAttGuid("assignOIAEElementsToWasteStream"));
    TQsObject* item = items->newItem();
    ASSERT_NE(item, nullptr);
    item->SetQsObjectLink(ModelAttGuid("elementTableSectionOIAE"), ModelObject("oiaePipeline"));
    TQsObject* created = items->CreateNewItem();
    ASSERT_NE(created, nullptr);
    TQsObjCollectionLinks* links = created->GetLinksCollection(ModelAttGuid("elementsOrFragmentsOIAE"));
    links->AddItem(ModelObject("pipeTK01"));
    links->AddItem(ModelObject("pipeTK02"));

    TCvPTKFlowWork flow(nullptr, variant);
    TTableElementsFrame f;
    {
        TModalCloser messages;
        f.Build(&flow, Key("oiaePipeline"));
        EXPECT_EQ(messages.Count, 1);
    }
    std::vector<std::string> names;
    for (int k = 0; k < f.Grid()->topLevelItemCount(); ++k)
        for (int c = 0; c < f.Grid()->topLevelItem(k)->childCount(); ++c)
            names.push_back(f.Grid()->topLevelItem(k)->child(c)->text(TTableElementsFrame::ColName).toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "an element shown twice";
    EXPECT_NE(f.NodeOf(ModelObject("pipeTK01")), nullptr);
    EXPECT_NE(f.NodeOf(ModelObject("pipeTK02")), nullptr);

    // The repair reached the server: the variant read again holds no duplicate.
    TCvPTKFlowWork again(nullptr, variant);
    TTableElementsFrame g;
    TModalCloser messages;
    g.Build(&again, Key("oiaePipeline"));
    EXPECT_EQ(messages.Count, 0);
    EXPECT_NE(g.NodeOf(ModelObject("pipeTK01")), nullptr);
}

TEST_F(TableElementsTest, TheColumnLayoutIsKeptPerTable) {
    const std::string key = Key("oiaePipeline");
    const std::string section = TTableElementsFrame::SettingsSection(key);
    std::vector<std::string> before;
    {
        TTableElementsFrame f;
        f.Build(fFlow.get(), key);
        QHeaderView* h = f.Grid()->header();
        TTableColumn* dn = f.Columns().ColByAtt(ModelAttGuid("anDiameterOuter"));
        ASSERT_NE(dn, nullptr);
        h->resizeSection(dn->Col(), 140);
        h->moveSection(h->visualIndex(dn->Col()), 4);
        h->setSectionHidden(f.FlowCol(), true);
        before = VisibleCaptions(f);
        f.Save();
        EXPECT_EQ(CvPAppSettings().ReadString(section, ModelAttGuid("anDiameterOuter"), ""), "4,140");
        EXPECT_FALSE(CvPAppSettings().ValueExists(section, ModelAttGuid("wasteStream")))
            << "hidden columns are left out";
    }
    TTableElementsFrame again;
    again.Build(fFlow.get(), key);
    EXPECT_EQ(VisibleCaptions(again), before);
    EXPECT_EQ(again.Grid()->header()->sectionSize(again.Columns().ColByAtt(ModelAttGuid("anDiameterOuter"))->Col()),
              140);

    // Fewer than five known columns: the columns visible before come back; unknown keys are skipped.
    CvPAppSettings().EraseSection(section);
    CvPAppSettings().WriteString(section, "3", "0,200");
    CvPAppSettings().WriteString(section, "no-such-column", "1,50");
    TTableElementsFrame few;
    few.Build(fFlow.get(), key);
    EXPECT_GE(VisibleCaptions(few).size(), 6u);
    EXPECT_EQ(VisibleCaptions(few).front(), "Наименование");

    CvPAppSettings().WriteString(section, "3", "x,200");
    TTableElementsFrame bad;
    EXPECT_THROW(bad.Build(fFlow.get(), key), EConvertError);
}

TEST_F(TableElementsTest, TheNameColumnShowsEachNameWholeUnlessTheSavedLayoutSizedIt) {
    const std::string key = Key("oiaePipeline");
    TTableElementsFrame f;
    f.Build(fFlow.get(), key);
    QHeaderView* header = f.Grid()->header();
    const int fitted = header->sectionSize(TTableElementsFrame::ColName);
    EXPECT_GT(fitted, 100) << "the demo's pipe names are longer than 100 pixels";
    EXPECT_EQ(CutTexts(f, TTableElementsFrame::ColName, fitted), std::vector<std::string>{})
        << "names cut at " << fitted << " pixels";
    Show(f);
    f.grab().save(QString::fromStdString(ArtefactPath("views/table-names.png").string()));
    // A width the user gave and the layout kept is the width, even where it cuts the names.
    header->resizeSection(TTableElementsFrame::ColName, 60);
    f.Save();
    TTableElementsFrame again;
    again.Build(fFlow.get(), key);
    EXPECT_EQ(again.Grid()->header()->sectionSize(TTableElementsFrame::ColName), 60);
    EXPECT_FALSE(CutTexts(again, TTableElementsFrame::ColName, 60).empty());
}

TEST_F(TableElementsTest, TheCommentColumnShowsEachCommentWholeUnlessTheSavedLayoutSizedIt) {
    const std::string key = Key("oiaePipeline");
    TTableElementsFrame f;
    f.Build(fFlow.get(), key);
    TTableColumn* comment = f.Columns().ColByAtt(ModelAttGuid("projectSolutionComment"));
    ASSERT_NE(comment, nullptr);
    const int col = comment->Col();
    QHeaderView* header = f.Grid()->header();
    const int fitted = header->sectionSize(col);
    EXPECT_GT(fitted, 100) << "the demo's comment \"Резать после дезактивации\" is longer than 100 pixels";
    EXPECT_EQ(CutTexts(f, col, fitted), std::vector<std::string>{}) << "comments cut at " << fitted << " pixels";
    EXPECT_LE(fitted, 400);
    Show(f);
    f.grab().save(QString::fromStdString(ArtefactPath("views/table-comments.png").string()));
    // The saved width of the comment column holds; the name column is still fitted.
    header->resizeSection(col, 70);
    f.Save();
    TTableElementsFrame again;
    again.Build(fFlow.get(), key);
    EXPECT_EQ(again.Grid()->header()->sectionSize(col), 70);
    EXPECT_FALSE(CutTexts(again, col, 70).empty());
    EXPECT_EQ(CutTexts(again, TTableElementsFrame::ColName,
                       again.Grid()->header()->sectionSize(TTableElementsFrame::ColName)),
              std::vector<std::string>{});
}

// Widening the frame spreads the columns over its width: that is the frame's own sizing, so it cuts
// no name or comment and is not kept as a width the user gave.
TEST_F(TableElementsTest, TheSpreadOverAWiderFrameCutsNoTextAndIsNotKept) {
    const std::string key = Key("oiaePipeline");
    TTableElementsFrame f;
    f.Build(fFlow.get(), key);
    QHeaderView* header = f.Grid()->header();
    const int comment = f.Columns().ColByAtt(ModelAttGuid("projectSolutionComment"))->Col();
    const int name = header->sectionSize(TTableElementsFrame::ColName);
    int sum = 0, visible = 0;
    for (int c = 0; c < f.Grid()->columnCount(); ++c)
        if (!header->isSectionHidden(c)) sum += header->sectionSize(c), ++visible;
    // Just wider than the columns: the equal share of the third column on lies below the name's width.
    ASSERT_LT((sum + 40 - header->sectionSize(header->logicalIndex(0)) - header->sectionSize(header->logicalIndex(1))) /
                  (visible - 2),
              name);
    f.resize(sum / 2, 300);
    f.show();
    QApplication::processEvents();
    f.resize(sum + 40 + 2 * f.Grid()->frameWidth(), 300);
    QApplication::processEvents();
    EXPECT_EQ(CutTexts(f, TTableElementsFrame::ColName), std::vector<std::string>{});
    EXPECT_EQ(CutTexts(f, comment), std::vector<std::string>{});
    f.Save();
    TTableElementsFrame again;
    again.Build(fFlow.get(), key);
    EXPECT_EQ(again.Grid()->header()->sectionSize(TTableElementsFrame::ColName), name)
        << "the spread was kept as the user's width";
}

TEST_F(TableElementsTest, ChoosingNoWasteFlowReleasesTheGroupsFlow) {
    TFlowChanges changes;
    TTableElementsFrame f;
    f.Build(fFlow.get(), Key("oiaePipeline"));
    const std::string llw = Key("catLLW");
    const auto& used = fFlow->Tables().UsedWasteFlows();
    ASSERT_EQ(used.count(llw), 1u);
    int32_t count = used.at(llw);
    QTreeWidgetItem* group = f.Grid()->topLevelItem(0);
    group->child(0)->setCheckState(0, Qt::Checked);
    f.Grid()->setCurrentItem(group);
    f.ChooseWasteFlow(nullptr);
    EXPECT_EQ(used.count(llw) ? used.at(llw) : 0, count - 1);
    auto* row = static_cast<TFlowGroupRow*>(TTableElementsFrame::RowOf(f.Grid()->topLevelItem(0)));
    EXPECT_EQ(row->WasteFlow(), nullptr);
    EXPECT_EQ(changes.Tables, std::vector<TTableElementsFrame*>{&f});
    EXPECT_EQ(f.Grid()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// The waste-flow cell's editor opens on the row's own flow; leaving it without a choice (Enter
// on the flow it opened on, Escape and then leaving the cell) sends nothing that changes the
// server, and a different choice is written.
TEST_F(TableElementsTest, TheWasteFlowEditorOpensOnTheRowsFlowAndLeavingItChangesNothing) {
    TTableElementsFrame f;
    f.Build(fFlow.get(), Key("oiaeMetal"));
    Show(f);
    QTreeWidget* grid = f.Grid();
    ASSERT_GE(f.FlowCol(), 0);
    ASSERT_GE(f.WasteFlowChoices().size(), 1u);
    auto key = [](QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QApplication::processEvents();
    };
    // Opens the cell's editor; the combo it shows.
    auto open = [&](QTreeWidgetItem* item) -> QComboBox* {
        grid->setCurrentItem(item, f.FlowCol());
        const QModelIndex index = grid->currentIndex();
        grid->edit(index);
        QApplication::processEvents();
        return qobject_cast<QComboBox*>(grid->indexWidget(index));
    };
    // The flow the row object of the group holds at the server.
    auto serverFlow = [&] {
        auto* group = static_cast<TFlowGroupRow*>(TTableElementsFrame::RowOf(grid->topLevelItem(0)));
        TQsJson value = ServerValue(group->Obj()->guidText(), "wasteStream");
        return value.is_null() ? std::string("<none>") : value.dump();
    };
    const std::string before = serverFlow();
    ASSERT_NE(before, "<none>");
    TCvPWasteFlow* own = f.RowWasteFlow(TTableElementsFrame::RowOf(grid->topLevelItem(0)));
    ASSERT_NE(own, nullptr);
    struct Case {
        const char* Name;
        bool Element;  // an element row, else the group row
        bool Enter;    // Enter in the list, else Escape and then the focus elsewhere
    };
    for (const Case& c : {Case{"group, Enter", false, true}, Case{"element, Enter", true, true},
                          Case{"group, Escape", false, false}, Case{"element, Escape", true, false}}) {
        SCOPED_TRACE(c.Name);
        QTreeWidgetItem* group = grid->topLevelItem(0);
        QTreeWidgetItem* item = c.Element ? group->child(0) : group;
        const std::uint64_t changes = ApiChangeCount();
        QComboBox* combo = open(item);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText().toStdString(), own->Name());
        EXPECT_EQ(combo->view()->currentIndex().row(), combo->currentIndex()) << "the list marks the row's flow";
        if (c.Enter) {
            key(combo->view(), Qt::Key_Return);
            key(combo, Qt::Key_Return);  // the cell takes the combo's value
        } else {
            key(combo->view(), Qt::Key_Escape);
            grid->setFocus();
            grid->setCurrentItem(grid->topLevelItem(0), TTableElementsFrame::ColName);
            QApplication::processEvents();
        }
        QApplication::processEvents();
        EXPECT_EQ(grid->indexWidget(grid->model()->index(0, f.FlowCol())), nullptr) << "the editor closed";
        EXPECT_EQ(ApiChangeCount(), changes) << "a changing request was sent";
        EXPECT_EQ(serverFlow(), before);
        EXPECT_EQ(grid->topLevelItem(0)->text(f.FlowCol()).toStdString(), own->ShortName());
    }

    // A choice in the list is written: "<Поток отходов не назначен>" leaves the group without a
    // flow, at the server too.
    QComboBox* combo = open(grid->topLevelItem(0));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(0).toStdString(), "<Поток отходов не назначен>");
    combo->view()->setCurrentIndex(combo->model()->index(0, 0));
    key(combo->view(), Qt::Key_Return);
    key(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.RowWasteFlow(TTableElementsFrame::RowOf(grid->topLevelItem(0))), nullptr);
    EXPECT_EQ(serverFlow(), "<none>");
}

TEST_F(TableElementsTest, APressNearTheWasteFlowCellsRightEdgeHitsItsRanges) {
    TTableElementsFrame f;
    f.Build(fFlow.get(), Key("oiaeMetal"));
    Show(f);
    QTreeWidgetItem* group = f.Grid()->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(f.FlowCol(), 0);
    QRect cell = f.Grid()->visualRect(f.Grid()->model()->index(0, f.FlowCol()));
    struct Case {
        int FromRight;
        bool Hits;
    };
    for (const Case& c : {Case{10, true}, Case{2, true}, Case{40, false}}) {
        SCOPED_TRACE(c.FromRight);
        TCvPWasteFlow* flow = nullptr;
        EXPECT_EQ(f.RangesHit(QPoint(cell.right() - c.FromRight, cell.center().y()), flow), c.Hits);
        EXPECT_EQ(flow ? flow->Obj()->guidText() : "", c.Hits ? Key("catVLLW") : "");
    }
    TCvPWasteFlow* flow = nullptr;
    QRect name = f.Grid()->visualRect(f.Grid()->model()->index(0, TTableElementsFrame::ColName));
    EXPECT_FALSE(f.RangesHit(QPoint(name.right() - 5, name.center().y()), flow)) << "another column";
}

}  // namespace
}  // namespace cvp::test
