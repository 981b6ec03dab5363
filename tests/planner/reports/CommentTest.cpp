// The comment window, the comment frame and the object selector against the stand-in's demo:
// comments of a room solution and of the objects above it, a broken and a repaired attachment,
// adding and editing written to the server, and the document tree read level by level.
#include "FrameTestSupport.h"
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.APP.h"
#include "planner/reports/CvP.GUI.ProjectComment.h"
#include "planner/reports/CvP.GUI.WorkFrameComment.h"
#include "planner/reports/ObjectSelectorStyledDialog.h"

#include "planner/kit/CvP.Util.WebBrowsers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace cvp::test {
namespace {

// Runs the comment window, the comment frame and the object selector on demo objects and compares
// the shown rows with the values read back from the server. Loading goes on in the background, so
// Open and the steps that start a load wait until Loading() is false before rows are read. The
// selector tests build on the same fixture and answer the dialog from inside a recorder's hook,
// where the returned button index decides the outcome: 0 accepts, 1 cancels. Counts gathers what
// the window reports through its callback, in order.
class CommentTest : public OstrandTest {
protected:
    void SetUp() override {
        EnsureFrameApplication();
        // The default locale is process-wide and reaches only QLocale objects made after the call,
        // so it is set before any window exists.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        OstrandTest::SetUp();
        fRoomSolution = TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        ASSERT_NE(fRoomSolution, nullptr);
    }
    // The window for an object, shown and loaded.
    std::unique_ptr<TProjectCommentFrm> Open(TCvPObject& object) {
        // The root object and the callback are set before FormShow, so the count of the first load
        // is recorded too. The window gets the object's plain address, so a caller declares the
        // object before the window and thereby lets it live longer.
        auto window = std::make_unique<TProjectCommentFrm>();
        window->SetRootObject(&object);
        window->SetOnUpdateCount([this](int n) { Counts.push_back(n); });
        window->FormShow();
        // A timeout is recorded as a failure and the window is still returned, because a fatal
        // gtest assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitFor([&] { return !window->Loading(); }));
        return window;
    }
    static QString Cell(TProjectCommentFrm& w, int row, int column) {
        // The row must exist, as topLevelItem returns null for an index out of range; the tests
        // therefore check the row count with ASSERT before they read cells. The columns read are 0
        // for the number, 1 for the text, 4 for the document and 5 for the object the comment
        // belongs to.
        return w.CommentList->topLevelItem(row)->text(column);
    }
    TQsObject* fRoomSolution = nullptr;
    std::vector<int> Counts;
};

TEST_F(CommentTest, RoomCommentsWithTheObjectsAboveAndABrokenAttachment) {
    TDialogRecorder dialogs;
    TCvPObject room(fRoomSolution);
    auto window = Open(room);
    ASSERT_EQ(window->CommentList->topLevelItemCount(), 1);
    EXPECT_EQ(Cell(*window, 0, 1), QStringLiteral("Уточнить массу насоса"));
    EXPECT_TRUE(Cell(*window, 0, 4).isEmpty()) << "the document is gone";
    // A document that cannot be reached leaves its cell empty, yet the tooltip of the same cell
    // still tells the user which document was meant.
    EXPECT_EQ(window->CommentList->topLevelItem(0)->toolTip(4),
              QStringLiteral("Ошибка доступа к файлу. Данные документа:\r\nНазвание объекта: Паспорт насоса ГЦН-1"));
    EXPECT_FALSE(window->cbParentComments->isHidden());
    // The column with the owning object says nothing while the list holds just the room's own
    // comments, so it appears together with the comments from above.
    EXPECT_TRUE(window->CommentList->isColumnHidden(5));

    window->SetShowParentComments(true);
    ASSERT_TRUE(WaitFor([&] { return !window->Loading(); }));
    // One comment of the room plus two of the building give three rows.
    ASSERT_EQ(window->CommentList->topLevelItemCount(), 3) << "two comments of the building solution";
    EXPECT_FALSE(window->CommentList->isColumnHidden(5));
    // Rows run from the highest number down, so row 0 carries number 3, here a comment of the
    // building.
    EXPECT_EQ(Cell(*window, 0, 0), QStringLiteral("3"));
    EXPECT_EQ(Cell(*window, 0, 4), QStringLiteral("План помещений здания 101"));
    EXPECT_EQ(Cell(*window, 0, 5), QStringLiteral("Здание 101 (реакторное)"));
    // The link without a description got one, and the server has it.
    const std::string repaired = "Название объекта: План помещений здания 101\r\nКол-во листов: 3";
    // The history list runs opposite to the rows: its last entry belongs to row 0. The later tests
    // use back() in the same way to get at the topmost comment.
    EXPECT_EQ(window->HistoryObjList().back()->FileMetaInfo, repaired);
    EXPECT_EQ(ServerValue(window->HistoryObjList().back()->CollectionObj->guidText(), ModelAttGuid("attDocMeta")),
              repaired);

    window->SetShowParentComments(false);
    // Switching the upper comments off takes effect at once, so no wait is needed before the rows
    // are read.
    ASSERT_EQ(window->CommentList->topLevelItemCount(), 1);
    EXPECT_EQ(Cell(*window, 0, 1), QStringLiteral("Уточнить массу насоса"));
    // The three entries come from the first load, from switching the upper comments on and from
    // switching them off. The second is 1 although three rows were shown then.
    EXPECT_EQ(Counts, (std::vector<int>{1, 1, 1})) << "only the room's own comments are counted";
    EXPECT_TRUE(dialogs.Captions.empty());
    Screenshot(*window, "project-comments");
}

TEST_F(CommentTest, AddingAndEditingAreWrittenToTheServer) {
    TDialogRecorder dialogs;
    TCvPObject room(fRoomSolution);
    auto window = Open(room);
    window->edEditMemo->setPlainText(QStringLiteral("   "));
    EXPECT_TRUE(window->btnSave->isHidden()) << "blanks only count as no text";

    TQsObject* plan = ModelObject("docPlan101");
    // This call and the one after the plan each bring up a notice. They are the two dialogs
    // counted at the end of the test, so an error in a save would show there as a third.
    window->TakeAttachment(fRoomSolution);  // not a document: the notice, nothing taken
    EXPECT_EQ(dialogs.Texts, (std::vector<std::string>{"Выбранный объект не является документом"}));
    EXPECT_EQ(window->EditDocument(), nullptr);
    window->TakeAttachment(plan);
    window->TakeAttachment(fRoomSolution);
    EXPECT_EQ(window->EditDocument(), plan) << "the earlier attachment stays";
    // With an attachment held, the button for adding gives way to the one for replacing it.
    EXPECT_TRUE(window->btnAddFile->isHidden());
    EXPECT_FALSE(window->btnReloadFile->isHidden());

    window->edEditMemo->setPlainText(QStringLiteral("  Демонтаж согласован  "));
    EXPECT_FALSE(window->btnSave->isHidden());
    // Saving trims the text, so the blanks typed around it reach neither the row nor the server.
    // It also puts the editor back to its starting state: new mode, empty memo, no document.
    window->Save();
    ASSERT_EQ(window->CommentList->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(*window, 0, 0), QStringLiteral("2")) << "the new comment on top with the highest number";
    EXPECT_EQ(Cell(*window, 0, 1), QStringLiteral("Демонтаж согласован"));
    EXPECT_EQ(window->EditMode(), TProjectCommentFrm::emNew);
    EXPECT_TRUE(window->edEditMemo->toPlainText().isEmpty());
    EXPECT_EQ(window->EditDocument(), nullptr);
    EXPECT_EQ(Counts.back(), 2);
    // The object behind the new comment is kept, because the edit below has to change this same
    // object rather than make another one.
    TQsObject* made = window->HistoryObjList().back()->CollectionObj;
    EXPECT_EQ(ServerValue(made->guidText(), ModelAttGuid("attComment")), "Демонтаж согласован");
    // The description is stored next to the link, in the form that the window makes for a plan.
    EXPECT_EQ(ServerValue(made->guidText(), ModelAttGuid("attDocMeta")),
              "Название объекта: План помещений здания 101\r\nКол-во листов: 3");
    EXPECT_EQ(ServerValue(made->guidText(), ModelAttGuid("attDocLink"))["Id"], plan->guidText());

    // The argument is the row, and row 0 is the comment just added. Its document is taken into the
    // editor with it, so saving without further action would keep the attachment.
    window->StartEdit(0);
    EXPECT_EQ(window->EditMode(), TProjectCommentFrm::emEdit);
    EXPECT_EQ(window->EditDocument(), plan);
    EXPECT_FALSE(window->btnCancelEdit->isHidden());
    window->edEditMemo->setPlainText(QStringLiteral("Демонтаж отложен"));
    // Removing the attachment and saving has to clear the link on the server, which is then null
    // rather than an object with an empty guid.
    window->DeleteAttachment();
    window->Save();
    EXPECT_EQ(Cell(*window, 0, 1), QStringLiteral("Демонтаж отложен"));
    EXPECT_TRUE(Cell(*window, 0, 4).isEmpty());
    EXPECT_EQ(ServerValue(made->guidText(), ModelAttGuid("attComment")), "Демонтаж отложен");
    EXPECT_TRUE(ServerValue(made->guidText(), ModelAttGuid("attDocLink")).is_null());
    EXPECT_EQ(dialogs.Texts.size(), 2u) << "the two notices, no error on the way: " << dialogs.Texts.back();

    // A fresh window reads both back.
    auto again = Open(room);
    EXPECT_EQ(again->CommentList->topLevelItemCount(), 2);
}

TEST_F(CommentTest, DescriptionsOfTheThreeDocumentKinds) {
    TCvPObject project(ModelObject("oVEProject"));
    auto window = Open(project);
    // The choice to show comments from above makes sense only with a parent, so the window hides
    // the check box for the top object.
    EXPECT_TRUE(window->cbParentComments->isHidden()) << "the project has nothing above it";
    EXPECT_EQ(window->CommentList->topLevelItemCount(), 0);
    const struct {
        TQsObject* document;
        std::string text;
    } cases[] = {
        {FirstOf("oDocuments", "DocumentPKDPSD"),
         "Наименование документа: Пояснительная записка\r\nИнв. №: ИН-2024-017\r\nГод: 2024\r\n"
         "Имя файла: explanatory-note.txt"},
        {FirstOf("oDocuments", "DocumentCorrespondence"),
         "Отправитель: Генеральный проектировщик\r\nПолучатель: Эксплуатирующая организация\r\n"
         "Исх. №: ИСХ-311 12.03.2024\r\nВх. №: ВХ-1045 15.03.2024"},
        {ModelObject("docPlan101"), "Название объекта: План помещений здания 101\r\nКол-во листов: 3"},
    };
    // DocumentMetaInfo picks its fields by the document's class and joins the lines with CR LF,
    // with none after the last. For correspondence a number and its date share one line, as in
    // "Исх. №: ИСХ-311 12.03.2024". The window's own object plays no part, as the project here has
    // no comments at all.
    for (const auto& c : cases) EXPECT_EQ(window->DocumentMetaInfo(c.document), c.text) << c.document->name();
    // An object of another class and a null pointer both give an empty text and no exception, so
    // callers need no check of their own.
    EXPECT_EQ(window->DocumentMetaInfo(fRoomSolution), "") << "another class";
    EXPECT_EQ(window->DocumentMetaInfo(nullptr), "");
}

TEST_F(CommentTest, CommentFrameCountsTheObjectsComments) {
    TDialogRecorder dialogs;
    TCvPGUIWorkFrameComment frame;
    TCvPObject building(ModelObject("prjBld101"));
    auto data = TProjectNodeData::Create(ntBuildingSolution, false, &building);
    QTreeWidgetItem node;
    frame.SetTreeNode(&node, data.get());
    frame.resize(1152, 695);
    frame.show();
    frame.Init();
    // The geometry checks below need the final layout, so the frame gets its size, is shown and
    // has its pending events handled first.
    QApplication::processEvents();
    EXPECT_EQ(frame.btnCommentary->text(), QStringLiteral("Комментарии: 2"));
    // The picture at the top right hangs 28 pixels above the bar's lower edge, not under the bar.
    const QRect bar = frame.BarComments->geometry();
    // The bar must be higher than the 28 pixels, or a picture hanging from its lower edge would
    // start above the bar.
    EXPECT_GT(bar.height(), 28);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge. A bar
    // from 0 with a height of 40 has bottom() 39, and the picture would start at 39 + 1 - 28 = 12.
    // The right side counts alike: in a frame 1152 wide the last column is 1151.
    EXPECT_EQ(frame.imgRight->y(), bar.bottom() + 1 - 28);
    EXPECT_EQ(frame.imgRight->geometry().right(), 1151);
    EXPECT_TRUE(frame.BarComments->isVisible());
    EXPECT_TRUE(frame.btnLink->isEnabled());
    EXPECT_EQ(frame.LabelDescription->text(),
              QStringLiteral("Для просмотра объекта \"Здание 101 (реакторное)\" перейдите в ЦИМ"));
    std::vector<std::string> opened;
    // Stands in for the system's browser and notes the last argument, the address to open.
    // Returning true reports a successful start, which btnLinkClick passes on.
    SetUrlLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    EXPECT_TRUE(frame.btnLinkClick());
    // The launcher holds a reference to a local vector, so it is taken out right after the click
    // and before the ASSERT, whose early return would otherwise leave it installed.
    SetUrlLauncher(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], fServer->BaseUrl() + "/objects?id=" + building.Obj()->guidText());
    Screenshot(frame, "work-frame-comment");

    TCvPObject project(ModelObject("oVEProject"));
    auto projectData = TProjectNodeData::Create(ntRoot, false, &project);
    // The same frame is given another object, and its count has to go from 2 to 0 instead of
    // keeping the building's number.
    frame.SetTreeNode(&node, projectData.get());
    frame.Init();
    EXPECT_EQ(frame.btnCommentary->text(), QStringLiteral("Комментарии: 0"));
    EXPECT_TRUE(dialogs.Captions.empty());
}

// ---- object selector ----

class ObjectSelectorTest : public CommentTest {
protected:
    // Runs SelectObject under the demo folder of project documents with the path; `act` sees the loaded dialog and answers.
    bool Select(std::string& guid, const std::string& path,
                const std::function<int(TObjectSelectorStyledDialogForm&)>& act) {
        TDialogRecorder dialogs;
        // The hook sees every dialog that comes up during the call, the selector as well as plain
        // messages, and tells them apart by type. For the selector it calls FormShow itself and
        // waits for the first level, so `act` starts with rows in place.
        dialogs.OnDialog = [&](TBaseStyledDialogForm& d) {
            auto* selector = dynamic_cast<TObjectSelectorStyledDialogForm*>(&d);
            if (!selector) return 0;  // a message
            selector->FormShow();
            EXPECT_TRUE(WaitFor([&] { return !selector->Loading(); }));
            return act(*selector);
        };
        bool chosen = SelectObject(guid, ModelObject("docProject")->guidText(), path, "Выберите объект", "Выбрать",
                                   "Отмена", true, false, sdatTalvir);
        // Entry 0 is the selector's own, so counting starts at 1 and Messages stays empty when
        // nothing was shown after it.
        for (std::size_t i = 1; i < dialogs.Texts.size(); ++i)
            Messages.push_back(dialogs.Texts[i]);  // after the selector
        return chosen;
    }
    // Null as long as no row is focused, which is why the waits test the pointer before they ask
    // for a parent or children.
    static QTreeWidgetItem* Focused(TObjectSelectorStyledDialogForm& d) { return d.ObjectTreeList()->currentItem(); }
    std::vector<std::string> Messages;
};

TEST_F(ObjectSelectorTest, PathIsOpenedLevelByLevelAndTheChoiceReturned) {
    std::string guid = "unchanged";
    std::string focused;
    // The escaped "\\" is a single backslash, so the path has two segments: the folder and the
    // drawing in it.
    EXPECT_TRUE(Select(guid, "Чертежи\\План отметки 0.000", [&](TObjectSelectorStyledDialogForm& d) {
        // The end of the first load is not enough, since the path is followed one level at a time.
        // A focused row with a parent means that the second segment has been reached.
        EXPECT_TRUE(WaitFor([&] { return Focused(d) && Focused(d)->parent(); }));
        QTreeWidgetItem* row = Focused(d);
        EXPECT_EQ(row->text(0), QStringLiteral("План отметки 0.000"));
        EXPECT_EQ(row->parent()->child(0)->text(0), QStringLiteral("Разрез по оси 3")) << "on one line";
        EXPECT_TRUE(d.Button(0)->isEnabled());
        // The guid is copied while the dialog is open, because the rows belong to its tree and
        // cannot be asked after it has closed.
        focused = d.GuidOf(row);
        Screenshot(d, "object-selector");
        return 0;
    }));
    EXPECT_FALSE(focused.empty());
    EXPECT_EQ(guid, focused);
    EXPECT_EQ(Ostrand().QsGetQsObject(guid)->name(), "План отметки 0.000");
}

TEST_F(ObjectSelectorTest, MissingSegmentStopsAtTheFolderAndCancelKeepsTheGuid) {
    std::string guid = "unchanged";
    EXPECT_FALSE(Select(guid, "Чертежи\\Нет такого", [&](TObjectSelectorStyledDialogForm& d) {
        // Children below the focused row show that the folder was opened and its level read, so
        // the search for the second segment has had its rows.
        EXPECT_TRUE(WaitFor([&] { return Focused(d) && Focused(d)->childCount() > 0; }));
        EXPECT_EQ(Focused(d)->text(0), QStringLiteral("Чертежи"));
        // Lets any queued step run, so that a focus moving on after the wait would be caught by
        // the second comparison.
        QApplication::processEvents();
        EXPECT_EQ(Focused(d)->text(0), QStringLiteral("Чертежи")) << "the path ends at the missing segment";
        return 1;
    }));
    EXPECT_EQ(guid, "unchanged");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ObjectSelectorTest, CollapsingForgetsTheRowsAndExpandingReadsThemAgain) {
    std::string guid;
    Select(guid, "", [&](TObjectSelectorStyledDialogForm& d) {
        QTreeWidget* tree = d.ObjectTreeList();
        EXPECT_FALSE(d.Button(0)->isEnabled()) << "nothing focused";
        // value(0) yields null for an empty result. The lambda returns an int, which rules out
        // ASSERT, so a missing folder is noted and the dialog cancelled.
        QTreeWidgetItem* folder = tree->findItems(QStringLiteral("Чертежи"), Qt::MatchExactly).value(0);
        EXPECT_NE(folder, nullptr);
        if (!folder) return 1;
        // A folder's rows are not read in advance; expanding it starts the load.
        EXPECT_EQ(folder->childCount(), 0);
        folder->setExpanded(true);
        EXPECT_TRUE(WaitFor([&] { return !d.Loading() && folder->childCount() == 2; }));
        QTreeWidgetItem* leaf = folder->child(1);
        const std::string leafGuid = d.GuidOf(leaf);
        folder->setExpanded(false);
        EXPECT_EQ(folder->childCount(), 0);
        // Collapsing took the row out of the tree and its entry out of the dialog's lookup, so the
        // old pointer finds no guid any more.
        EXPECT_EQ(d.GuidOf(leaf), "") << "forgotten";
        folder->setExpanded(true);
        EXPECT_TRUE(WaitFor([&] { return !d.Loading() && folder->childCount() == 2; }));
        // Expanding again makes new rows, so the child is fetched anew instead of using the
        // earlier pointer. An equal guid shows that the same object was read.
        EXPECT_EQ(d.GuidOf(folder->child(1)), leafGuid);
        tree->setCurrentItem(folder);
        // On a folder the double click leaves ResultButton() at -1, meaning not answered yet. On a
        // row without children it counts as the first button and gives 0.
        d.ObjectTreeListDblClick(folder);  // has children: the dialog stays
        EXPECT_EQ(d.ResultButton(), -1);
        tree->setCurrentItem(folder->child(1));
        d.ObjectTreeListDblClick(folder->child(1));
        EXPECT_EQ(d.ResultButton(), 0);
        return d.ResultButton();
    });
    EXPECT_EQ(Ostrand().QsGetQsObject(guid)->name(), "План отметки 0.000");
}

TEST_F(ObjectSelectorTest, EmptyRootReadsTheTopAndNoConnectionRefuses) {
    TDialogRecorder dialogs;
    QStringList top;
    dialogs.OnDialog = [&](TBaseStyledDialogForm& d) {
        auto* selector = dynamic_cast<TObjectSelectorStyledDialogForm*>(&d);
        if (!selector) return 0;
        selector->FormShow();
        // Rows are collected straight after FormShow without a wait, so this relies on the top
        // level being in place when it returns.
        for (int i = 0; i < selector->ObjectTreeList()->topLevelItemCount(); ++i)
            top << selector->ObjectTreeList()->topLevelItem(i)->text(0);
        return 1;
    };
    std::string guid;
    EXPECT_FALSE(SelectObject(guid, "", "", "Выберите объект", "Выбрать", "Отмена", true, false, sdatTalvir));
    EXPECT_TRUE(top.contains(QStringLiteral("Документы"))) << top.join(',').toStdString();
    EXPECT_TRUE(top.contains(QStringLiteral("Проекты")));

    TQsAuth::GetInstance().Disconnect();
    // The texts of the first run are dropped, so the comparison below also proves that the error
    // is the sole dialog and that no selector opened before it.
    dialogs.Captions.clear();
    dialogs.Texts.clear();
    EXPECT_FALSE(SelectObject(guid, "", "", "Выберите объект", "Выбрать", "Отмена", true, false, sdatTalvir));
    EXPECT_EQ(dialogs.Captions, (std::vector<std::string>{"Ошибка"}));
    EXPECT_EQ(dialogs.Texts, (std::vector<std::string>{"Выбор объекта невозможен. Сперва поключитесь к ЦИМ"}));
}

}  // namespace
}  // namespace cvp::test
