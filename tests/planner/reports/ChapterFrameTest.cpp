// The chapter frames' ready status on the stand-in's demo TK variant: read at activation, switched
// from the tool bar, written to the server and announced on the bus; the failures of a frame
// without object or without the status attribute; the technical-passport frame's bar.
#include "FrameTestSupport.h"
#include "tests/infosystem/OstrandFixture.h"

#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.GUI.BreadcrumbEdit.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.MessageBusObj.h"
#include "planner/reports/CvP.Common.WorkFrameChapter.h"
#include "planner/reports/CvP.GUI.WorkFrameTechPassport.h"

#include <QAction>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace cvp::test {
namespace {

// Drives the chapter frames through their own buttons and compares what the tool bar shows, what
// the server stores, what the bus announces and which dialogs appear. The fixture looks up one TK
// variant, listens on the bus and hands a frame its object through Activate, which has to run
// before a status button can do its work. The subclass declared here replaces the frame's
// readiness check with a plain flag, so a test decides whether the switch to ready is allowed.
class TTestChapterFrame : public TCvPCommonWorkFrameChapter {
public:
    bool Ready = true;

protected:
    bool CanBeReady() override { return Ready; }
};

class ChapterFrameTest : public OstrandTest {
protected:
    void SetUp() override {
        // A QWidget cannot be constructed without an application object, so this precedes the
        // frames that the tests build.
        EnsureFrameApplication();
        OstrandTest::SetUp();
        // The search list is a temporary that dies with the statement and just the object's
        // pointer is kept, so the test relies on the objects not belonging to the list. The
        // variant is reached in two steps, the project's first room solution and then the first
        // variant below it.
        TQsObject* solution =
            TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first();
        fVariant = TQsCache::SearchUnder(solution->guidText(), "sectionTKWasteStreamPVariant")->first();
        ASSERT_NE(fVariant, nullptr);
        // The fixture's address is the subscription's key. TearDown unsubscribes with the same
        // address before the base fixture goes down, since the bus would otherwise hold a callback
        // into a destroyed test.
        MessageBus().Subscribe<TCvPChapterReady>(this, &ChapterFrameTest::OnReady);
    }
    void TearDown() override {
        MessageBus().Unsubscribe(this);
        OstrandTest::TearDown();
    }
    void OnReady(TMessageBus2&, const TCvPChapterReady& m) { Announced.push_back(m.Chapter); }
    void Activate(TCvPCommonWorkFrame& frame, TCvPObject* object) {
        // The frame gets a raw pointer, so the fixture keeps the node data alive for it. A further
        // call replaces the data and must give the frame the new pointer before the frame is used
        // again.
        fData = TProjectNodeData::Create(ntSectionTK, false, object);
        frame.SetTreeNode(&fNode, fData.get());
        frame.Init();
    }
    std::string ServerStatus() const {
        TQsJson v = ServerValue(fVariant->guidText(), ModelAttGuid("attChapterReady"));
        // The attribute is a link, so its guid stands under "Id". A cleared attribute comes back
        // as null and is turned into an empty string, which differs from both handbook guids.
        return v.is_null() ? std::string() : v["Id"].get<std::string>();
    }
    TQsObject* fVariant = nullptr;
    QTreeWidgetItem fNode;
    std::unique_ptr<TProjectNodeData> fData;
    // Holds the announced addresses in order. The comparison is by identity, so the frame has to
    // announce the very object it was given, not another wrapper of the same server object.
    std::vector<TCvPObject*> Announced;
};

TEST_F(ChapterFrameTest, StatusIsReadSwitchedWrittenAndAnnounced) {
    TDialogRecorder dialogs;
    TTestChapterFrame frame;
    TCvPObject variant(fVariant);
    Activate(frame, &variant);
    EXPECT_EQ(frame.btnReadySelector->text(), QStringLiteral("Не готов")) << "the demo's variant is not ready";
    frame.btnReadySelectorPopup();
    EXPECT_TRUE(frame.btnReady->isVisible());
    EXPECT_FALSE(frame.btnNotReady->isVisible()) << "only the other status is offered";

    frame.Ready = false;
    frame.btnReadyClick();
    EXPECT_EQ(ServerStatus(), ModelObject("oVEHandbookNo")->guidText()) << "may not be ready: nothing";
    EXPECT_TRUE(Announced.empty());

    frame.Ready = true;
    frame.btnReadyClick();
    EXPECT_EQ(ServerStatus(), ModelObject("oVEHandbookYes")->guidText());
    EXPECT_EQ(frame.btnReadySelector->text(), QStringLiteral("Готов"));
    EXPECT_EQ(frame.GetChapterStatus(), fcrYes);
    EXPECT_EQ(Announced, std::vector<TCvPObject*>{&variant});
    // One dialog in total up to this point, which also proves that the refused click above stayed
    // silent.
    ASSERT_EQ(dialogs.Texts.size(), 1u);
    EXPECT_EQ(dialogs.Captions[0], "Смена статуса");
    EXPECT_EQ(dialogs.Texts[0], variant.Name() + "\r\nУспешно переведен в статус \"Готов\"");

    frame.btnNotReadyClick();
    EXPECT_EQ(ServerStatus(), ModelObject("oVEHandbookNo")->guidText());
    EXPECT_EQ(frame.btnReadySelector->text(), QStringLiteral("Не готов"));
    // Clearing is a status change like the others: ready, not ready and empty make the three
    // announcements counted below, while the refused click adds none.
    frame.SetChapterStatus(fcrEmpty);
    EXPECT_EQ(ServerStatus(), "");
    EXPECT_EQ(frame.GetChapterStatus(), fcrEmpty);
    EXPECT_EQ(Announced.size(), 3u) << "every change, the empty one too";
    frame.resize(1000, 300);
    frame.show();
    Screenshot(frame, "work-frame-chapter");
}

TEST_F(ChapterFrameTest, MissingObjectOrAttributeIsReported) {
    TDialogRecorder dialogs;
    TTestChapterFrame frame;
    // Without a prior Activate the click raises an assertion to the caller. Once a frame has been
    // activated, an error in the status switch ends in a dialog instead, as the later click shows.
    EXPECT_THROW(frame.btnReadyClick(), EAssertionFailed);
    Activate(frame, nullptr);
    // A room solution is a real object whose class lacks the status attribute, so it gets past the
    // check for an empty object and fails at the next one.
    TCvPObject room(TQsCache::SearchUnder(ModelObject("oVEProject")->guidText(), "roomDesignSolutions")->first());
    Activate(frame, &room);
    EXPECT_EQ(dialogs.Texts, (std::vector<std::string>{
                                 "Произошла ошибка при открытии рабочей области\r\nОбъект не может быть пустым",
                                 "Произошла ошибка при открытии рабочей области\r\nУ объекта отсутствует атрибут "
                                 "\"Раздел готов\""}));
    frame.btnNotReadyClick();  // the status error, shown, not raised
    ASSERT_EQ(dialogs.Texts.size(), 3u);
    EXPECT_EQ(dialogs.Texts[2], "При смене статуса произошла ошибка\r\nУ объекта отсутствует атрибут \"Раздел готов\"");
    EXPECT_TRUE(Announced.empty());
}

TEST_F(ChapterFrameTest, TechPassportBarOffersOnlyDisabledExport) {
    TCvPGUIWorkFrameTechPassport frame;
    const QStringList captions{QStringLiteral("Настройка базовых решений"), QStringLiteral("Управление разделами"),
                               QStringLiteral("Выгрузка техпаспорта")};
    const std::vector<QToolButton*> buttons{frame.btnBaseDecisionAdjust, frame.btnChapterControl,
                                            frame.btnExportTechPlan};
    // Captions and buttons are parallel lists, paired by index. The frame is never activated here,
    // so the texts and the enabled states are those it has right after construction.
    for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->text(), captions[int(i)]);
    EXPECT_TRUE(frame.btnBaseDecisionAdjust->isEnabled());
    EXPECT_FALSE(frame.btnExportTechPlan->isEnabled());
}

}  // namespace
}  // namespace cvp::test
