/*
 * Signs the user in, lets them pick or create a project and posts the picked one to the main
 * receiver. A single dialog swaps its pages through SetTabType. Slow work runs in thread pool
 * tasks, which hold the shared state and a weak reference to the dialog's receiver, never the
 * dialog itself. A task stores its result or error text first and then posts a message; OnMessage
 * takes it up on the UI thread and turns to the next page. Cancelling sets a flag that the tasks
 * check between steps.
 */
#include "planner/model/gui/CvP.GUI.LoginForm.h"

#include "infosystem/uAdditionalGenerics.h"
#include "infrastructure/CvLogs.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsExceptionManager.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.App.Constant.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/kit/CvP.Common.SearchTree.h"
#include "planner/kit/Helper.cxTreeList.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.OIAE.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.App.ProjectValidator.h"
#include "planner/model/CvP.App.StringConst.h"
#include "planner/model/gui/CvP.Dialogs.h"
#include "planner/model/gui/LoadPercentPage.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/ProtectedData.h"
#include "platform/ThreadPool.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

namespace cvp {

using enum TTabType;

// What a pool task may touch: the flags, the texts and results it hands over, and the dialog
// (UI thread only; null once the dialog is gone).
struct TOstrandPasswordDialog::TShared {
    // Set by the progress page's button, by leaving the new project page and by the destructor;
    // cleared when adding a project starts. A task notices it at its next check, not in the middle
    // of a server call.
    std::atomic<bool> Cancel{false};      // "Отмена" / "Отменить"
    std::atomic<bool> TreeCancel{false};  // the tree task's own cancellation
    // Guards LastError and Tree, which a pool thread writes and the UI thread reads. Dialog is not
    // covered by it and is kept to the UI thread instead.
    std::mutex Lock;
    // Written before the failure message is posted, so the message handler finds the text in
    // place.
    std::string LastError;
    // A handover slot: the tree task moves its finished list in, and OnMessage moves it out into
    // the dialog.
    std::vector<std::unique_ptr<TOIAEProject>> Tree;
    TOstrandPasswordDialog* Dialog = nullptr;

    void SetError(const std::string& text) {
        std::lock_guard lock(Lock);
        LastError = text;
    }
    // Returns a copy made under the lock, so the caller holds no reference into guarded data.
    std::string Error() {
        std::lock_guard lock(Lock);
        return LastError;
    }
};

namespace {

const char* const kProductTitle = "Corvane. Тальвир";
const char* const kCaptionFormat = "%s - %s";
const char* const kConnectError = "Произошла ошибка при подключении к источнику\x1F\n%s";
const char* const kProjectListError = "Произошла ошибка при получении списка проектов\x1F\n%s";
const char* const kRequiredConstsError =
    "Экземпляр ЦИМ не пригоден для работы с этой версией программного модуля.\r\nini-файл, сохранённый в объекте "
    "\"#Схема данных\", не содержит определения требуемых констант:\r\n%s\r\nСкорее всего, схема данных "
    "экземпляра ЦИМ устарела и требует обновления.";

// StartLogin passes this list and the next two to AddRequiredConsts before it connects.
// LoginErrorText has a text of its own for the error that reports missing constants. A name newly
// used for model access in this unit belongs in the matching list.
const std::vector<std::string> kRequiredClasses = {"buildingDesignSolutions",
                                                   "buildingTTSOption",
                                                   "folderMark",
                                                   "roomDesignSolutions",
                                                   "sectionTKWasteStreamPVariant",
                                                   "TKPVariant",
                                                   "wasteStreamSolutionVariant",
                                                   "processSolutionVariant",
                                                   "demolitionSolutionVariant",
                                                   "summarySolutionVariant",
                                                   "OIAEMark",
                                                   "Room",
                                                   "Construction",
                                                   "YAROO",
                                                   "projectVE",
                                                   "folderGeneralSolution",
                                                   "folderBuildingsSolutions",
                                                   "folderBuildingSolution",
                                                   "folderRoomSolutions",
                                                   "folderTKCommon",
                                                   "folderTKVariants",
                                                   "folderTK",
                                                   "Document",
                                                   "DocumentPKDPSD",
                                                   "DocumentCorrespondence"};
const std::vector<std::string> kRequiredAttributes = {"wasteStreamSolutionVariantAtt",
                                                      "site",
                                                      "projectObjectVE",
                                                      "Building",
                                                      "buildingDesignSolutionsAtt",
                                                      "isPartBuilding",
                                                      "DesignStageVE",
                                                      "ExecuteDateVE",
                                                      "ContractDetailsVE",
                                                      "RequiredTKDevelop",
                                                      "Elevation",
                                                      "SectionTKPAtt",
                                                      "attCommentCollection",
                                                      "attComment",
                                                      "attDocLink",
                                                      "attDocMeta",
                                                      "attDocPageCount",
                                                      "attDocFile",
                                                      "attDocAssemblyAlbumKit",
                                                      "attDocName",
                                                      "attDocInvNumber",
                                                      "attDocDateYear",
                                                      "attDocTopicName",
                                                      "attDocSender",
                                                      "attDocRecipient",
                                                      "attDocOutNumber",
                                                      "attDocIncomNumber",
                                                      "attDocDateReceive",
                                                      "attReportTAG",
                                                      "attChapterReady",
                                                      "projectSolutionComment",
                                                      "height",
                                                      "wasteStream",
                                                      "engineeringSupportSystemType",
                                                      "width",
                                                      "anLength",
                                                      "voumeBeforeFragment",
                                                      "anSquare",
                                                      "anVolume",
                                                      "anDiameterOuter",
                                                      "anMass",
                                                      "engineerSystem",
                                                      "TypeOfMedium",
                                                      "anMaterial",
                                                      "conditionalDiameter",
                                                      "Unmounted",
                                                      "elementTableSectionOIAE"};
const std::vector<std::string> kRequiredObjects = {"oVEProject",
                                                   "oVEprojectList",
                                                   "OIAETables",
                                                   "VocTKP",
                                                   "vocTKPRoomCharacteristics",
                                                   "OIAE",
                                                   "oVEDesignStageP",
                                                   "oVEHandbookTKStagePWasteStream",
                                                   "oVEHandbookYes",
                                                   "oVEHandbookNo",
                                                   "RadioSituation",
                                                   "wfAlgorithmA",
                                                   "wfAlgorithmB",
                                                   "oDocuments",
                                                   "oiaeDuct",
                                                   "oiaePipeline",
                                                   "oiaeArmature",
                                                   "oiaeCables",
                                                   "oiaeMetal",
                                                   "oiaeMetalBio",
                                                   "oiaePlasticat",
                                                   "oiaeCableRoute",
                                                   "oiaeInstrumentation",
                                                   "oiaeElementsVentilation",
                                                   "oiaePipelineArmature",
                                                   "oiaeThermalIsolation",
                                                   "oiaeLining",
                                                   "oiaeArchitecture",
                                                   "oiaeYes",
                                                   "oiaeNo",
                                                   "oNuclideTransuran",
                                                   "oNuclideTritium",
                                                   "oNuclideAlpha",
                                                   "oNuclideBeta",
                                                   "oOIAECategorySEZ",
                                                   "oOIAECategoryFreeUse",
                                                   "oSolidWasteCategoriesHandbook",
                                                   "oOIAEMorphologyHandbook",
                                                   "OIAETablesRules",
                                                   "CompositesMaterialsHandbook",
                                                   "ElementaryMaterialsHandbook"};

// Data roles from Qt::UserRole upwards are left to applications. This one stores ntYaroo or
// ntEmpty on a tree node, and the next stores the GUID that CreateProjectClick reads back.
constexpr int kNodeTypeRole = Qt::UserRole + 10;
constexpr int kNodeGuidRole = Qt::UserRole + 11;

// A weak reference, so this unit does not keep the main receiver alive. ChooseProject sends the
// picked project to it.
std::weak_ptr<TMessageReceiver>& MainReceiver() {
    static std::weak_ptr<TMessageReceiver> receiver;
    return receiver;
}

// The main form is disabled while the loading splash is shown.
std::unique_ptr<TMainFormHold>& LoadingHold() {
    static std::unique_ptr<TMainFormHold> hold;
    return hold;
}

// The dialog constructed last, or null. The constructor sets it and the destructor clears it, but
// only when it still points to the dialog being destroyed.
TOstrandPasswordDialog*& Instance() {
    static TOstrandPasswordDialog* dialog = nullptr;
    return dialog;
}

std::string S(const QString& text) { return text.toStdString(); }
std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

void Post(const std::weak_ptr<TMessageReceiver>& to, uint32_t msg, intptr_t wParam) {
    Dispatcher().PostMessage(to, msg, wParam, 0);
}

// The object that holds the projects; raises when the server has none.
TQsObject* ProjectListHolder(const char* missingFormat) {
    // The GUID comes from the data scheme, so the scheme has to be loaded, and a connection made,
    // before this is called.
    const std::string guid = DataSchemeObjects()["oVEprojectList"];
    TQsObject* holder = Ostrand().GetQsObject(guid);
    if (!holder) throw Exception(Format(missingFormat, guid));
    return holder;
}

// Runs on pool threads and raises when the holder is missing, so the tasks that call it do so
// inside a try block.
void ReloadProjectList() {
    TQsObject* holder = ProjectListHolder("Объект \"Проекты [%s]\" отсутствует в источнике");
    ProjectInfoList().Reload(holder->guidText());
}

// Items of an editable combo box, compared without letter case.
bool HasItem(const QComboBox& box, const QString& text) {
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Takes the keys by value because it sorts them. Filling an empty editable box also selects its
// first item, so a caller that wants another text must set it afterwards.
void FillSorted(QComboBox& box, std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) < 0;
    });
    box.clear();
    for (const auto& key : keys) box.addItem(Q(key));
}

// Stores each text as a key with an empty value, the form in which LoadHistory reads it back
// through ReadSection. The section is erased first, or entries no longer in the box would stay in
// the file. The current text is added because the user may have typed one that is not in the list.
void WriteList(TCustomIniFile& ini, const char* section, const QComboBox& box) {
    ini.EraseSection(section);
    for (int i = 0; i < box.count(); ++i)
        if (!box.itemText(i).isEmpty()) ini.WriteString(section, S(box.itemText(i)), "");
    if (!box.currentText().isEmpty()) ini.WriteString(section, S(box.currentText()), "");
}

// A page of the dialog's stack, on the dark background.
QWidget* AddPage(QStackedWidget& stack, const char* name) {
    auto* w = new QWidget(&stack);
    w->setObjectName(QString::fromUtf8(name));
    // Needed for the palette colour below to be painted, since a plain child widget does not fill
    // its background by itself.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(48, 51, 62));
    w->setPalette(pal);
    stack.addWidget(w);
    return w;
}

QLabel* AddLabel(QWidget* parent, const char* text, int x, int y) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->move(x, y);
    return l;
}

// Progress of the creation task, on the UI thread, on the progress page when the dialog has made it.
void OnDialog(TOstrandPasswordDialog::TShared& shared, const std::function<void(TOstrandPasswordDialog&)>& call) {
    // The pool thread waits here until the UI thread has run the call, which is why callers may
    // capture by reference. Dialog is tested inside the call because the destructor clears it on
    // that same thread; a test made outside could be out of date by the time the call runs.
    Dispatcher().Synchronize([&] {
        if (shared.Dialog && shared.Dialog->PageLoadingPercent) call(*shared.Dialog);
    });
}
void Progress_IncProgressPos(TOstrandPasswordDialog::TShared& shared) {
    OnDialog(shared, [](TOstrandPasswordDialog& d) {
        QProgressBar* bar = d.PageLoadingPercent->LoadPercentProgress();
        bar->setValue(bar->value() + 1);
    });
}
void Progress_SetLabelCaption(TOstrandPasswordDialog::TShared& shared, bool title, const std::string& text) {
    OnDialog(shared, [&](TOstrandPasswordDialog& d) {
        (title ? d.PageLoadingPercent->lblLoadPercentTitle() : d.PageLoadingPercent->lblLoadPercentInfo())
            ->setText(Q(text));
    });
}
void Progress_SetLoadProgressMax(TOstrandPasswordDialog::TShared& shared, int max) {
    OnDialog(shared,
             [max](TOstrandPasswordDialog& d) { d.PageLoadingPercent->LoadPercentProgress()->setMaximum(max); });
}

// Polled before the next object is made, so a cancelled run stops at an object boundary.
bool Cancelled(TOstrandPasswordDialog::TShared& shared) { return shared.Cancel.load(); }

// Moves the bar by one and names the object about to be created, so it is called before the
// creation.
void Step(TOstrandPasswordDialog::TShared& shared, const char* what, const std::string& name) {
    Progress_IncProgressPos(shared);
    Progress_SetLabelCaption(shared, false, Format("Создание объекта - %s %s", what, name));
}

// Creates the solution objects for one building, then calls itself for its parts. It returns false
// on cancellation and raises on failure; in both cases the objects made so far remain, and the
// caller has to delete the project. The bar advances once for the building, each floor and each
// room: two floors with three rooms each give 1 + 2 + 6 = 9 steps, before the parts are counted.
bool CreateBuildingSolution(TOstrandPasswordDialog::TShared& shared, TQsObject* Parent, TOIAEBuilding& Building) {
    if (Cancelled(shared)) return false;
    Step(shared, "Здание", Building.Name());
    TQsObject* solution = MakeModelObjectOrRaise(Building.Name(), "buildingDesignSolutions", Parent);
    SetModelLink(solution, "Building", ObjectByGuid(Building.GUID()));
    // A building without floors gets no folder for rooms. Its parts are still handled below.
    if (Building.FloorList().Count() > 0) {
        if (Cancelled(shared)) return false;
        TQsObject* roomsFolder =
            MakeModelObjectOrRaise(rsRoomSolutions + std::string(" "), "folderRoomSolutions", solution);
        for (const auto& floor : Building.FloorList()) {
            if (Cancelled(shared)) return false;
            Step(shared, "Отметка", floor->Name());
            TQsObject* mark = MakeModelObjectOrRaise(floor->Name(), "folderMark", roomsFolder);
            SetModelLink(mark, "Elevation", ObjectByGuid(floor->GUID()));
            for (const auto& room : floor->RoomList()) {
                if (Cancelled(shared)) return false;
                Step(shared, "Помещение", room->Name());
                TQsObject* roomSolution = MakeModelObjectOrRaise(room->Name(), "roomDesignSolutions", mark);
                // Besides its place under the floor mark, a room solution links to the solution of
                // the building or part that holds it and to the room of the source model.
                SetModelLink(roomSolution, "buildingDesignSolutionsAtt", solution);
                SetModelLink(roomSolution, "site", ObjectByGuid(room->GUID()));
                SetModelLink(roomSolution, "RequiredTKDevelop", ModelObject("oVEHandbookYes"));
            }
        }
    }
    // The part's solution becomes a child of this one, so the nesting of the source model is kept.
    // The first false ends the whole recursion.
    for (const auto& part : Building.BuildingList())
        if (!CreateBuildingSolution(shared, solution, *part)) return false;
    return true;
}

// Deletes the project object after a cancellation. The title is changed first, since the delete
// may take a while. A null project is accepted and leaves nothing to delete.
void Rollback(TOstrandPasswordDialog::TShared& shared, TQsObject* project) {
    Progress_SetLabelCaption(shared, false, "");
    Progress_SetLabelCaption(shared, true, "Отмена добавления проекта");
    if (project) project->DeleteFromQS();
}

// Runs on the calling thread and has three outcomes: true when the project is complete, false when
// the user cancelled and it was rolled back, and an exception when something failed.
// CreateProjectClick translates them into the message values 0, 2 and 1.
bool DoCreateNewProject(TOstrandPasswordDialog::TShared& shared, const std::string& YarooGUID,
                        const std::string& ProjectName, int Year, const std::string& Contract) {
    TQsObject* project = nullptr;
    try {
        Progress_SetLabelCaption(shared, false, "Запрос структуры в ЦИМ");
        const std::string listGuid = DataSchemeObjects()["oVEprojectList"];
        TQsObject* holder = Ostrand().GetQsObject(listGuid);
        if (!holder) throw Exception("Нет объекта куда добавить проект");
        // Reads the building structure in full before anything is created. An error at this point
        // leaves no project behind, and the count of objects gives the bar its maximum.
        TOIAEProject snapshot(TOIAEProjectMode::pmFull, YarooGUID, ProjectName);
        Progress_SetLoadProgressMax(shared, snapshot.GetTotalObjectCount());

        // Kept in a variable declared outside the try block, so that the cancel branches and the
        // catch below can delete the project once it exists.
        project = MakeModelObjectOrRaise(ProjectName, "projectVE", holder);
        SetModelLink(project, "projectObjectVE", ObjectByGuid(YarooGUID));
        SetModelLink(project, "DesignStageVE", ModelObject("oVEDesignStageP"));
        project->SetValue(ModelAttGuid("ExecuteDateVE"), TQsVariant(int64_t{Year}));
        project->SetValue(ModelAttGuid("ContractDetailsVE"), TQsVariant(Contract));
        if (Cancelled(shared)) {
            Rollback(shared, project);
            return false;
        }
        // The waste stream variants found under this object are attached to the project as links,
        // not created anew.
        TQsObject* variantsRoot = ModelObject("oVEProject");
        if (!variantsRoot) throw Exception("Объект \"oVEProject\" отсутствует в источнике");
        auto variants = FindObjectsByRootAndClass(variantsRoot->guidText(), ModelClsGuid("wasteStreamSolutionVariant"));
        auto items = std::make_shared<TITList<TQsObject*>>(variants->list());
        project->GetLinksCollection(ModelAttGuid("projectVariantsVE"))->AddItems(items, true);
        MakeModelObjectOrRaise(rsGeneralProjectSolutions, "folderGeneralSolution", project);
        TQsObject* buildings = MakeModelObjectOrRaise(rsBuildingSolutions, "folderBuildingsSolutions", project);
        if (Cancelled(shared)) {
            Rollback(shared, project);
            return false;
        }
        for (const auto& building : snapshot.BuildingList())
            if (!CreateBuildingSolution(shared, buildings, *building)) {
                Rollback(shared, project);
                return false;
            }
        // Refreshes the shared list before success is reported, because FillProjectCombo then
        // looks for the new project by name in it.
        ProjectInfoList().Reload(holder->guidText());
        return true;
    } catch (...) {
        // A half-made project is not left behind: it would be listed and taken for a whole one.
        try {
            // Project is still null when the failure came before it was created. The delete has
            // its own try block, so an error here is logged and does not hide the first one.
            if (project) project->DeleteFromQS();
        } catch (const std::exception& e) {
            Log::Error("TOstrandPasswordDialog.CreateNewProject", e.what());
        }
        try {
            ReloadProjectList();
        } catch (const std::exception&) {
            // the creation's own error is the one reported
        }
        // Passes on the error that started the clean-up. The pool task catches it and stores its
        // text for the user.
        throw;
    }
}

}  // namespace

void SetLoginMainReceiver(std::weak_ptr<TMessageReceiver> receiver) { MainReceiver() = std::move(receiver); }

std::string StoredPasswordFileName() { return GetUserDataFolder() + "AuthPassword.dat"; }

// Gives an empty string both when the file cannot be opened and when its content cannot be
// unprotected, so the password field simply starts empty. Binary mode keeps the protected bytes
// from being altered while reading.
std::string StoredPassword() {
    std::ifstream in(StoredPasswordFileName(), std::ios::binary);
    if (!in) return {};
    std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return UnprotectData(sealed).value_or(std::string());
}

// Collects the names by group over the whole array and skips elements of another shape, so odd
// input shortens the text but does not raise. For [{"RequiredConsts": {"Classes": ["A", "B"],
// "Objects": ["C"]}}] the result is "[Классы] A, B", a line break and "[Объекты] C"; the empty
// attribute group is left out.
std::string MissingConstsText(const TQsJson& detail) {
    std::vector<std::string> groups[3];
    const char* const members[3] = {"Classes", "Attributes", "Objects"};
    const char* const titles[3] = {"Классы", "Атрибуты", "Объекты"};
    if (detail.is_array()) {
        for (const auto& element : detail) {
            if (!element.is_object() || !element.contains("RequiredConsts")) continue;
            const TQsJson& consts = element["RequiredConsts"];
            if (!consts.is_object() || consts.empty()) continue;
            for (int g = 0; g < 3; ++g) {
                if (!consts.contains(members[g]) || !consts[members[g]].is_array()) continue;
                for (const auto& name : consts[members[g]])
                    if (name.is_string()) groups[g].push_back(name.get<std::string>());
            }
        }
    }
    std::string text;
    for (int g = 0; g < 3; ++g) {
        if (groups[g].empty()) continue;
        if (!text.empty()) text += "\r\n";
        text += std::string("[") + titles[g] + "] ";
        for (std::size_t i = 0; i < groups[g].size(); ++i) text += (i ? ", " : "") + groups[g][i];
    }
    return text;
}

std::string LoginErrorText(const std::string& exceptionMessage) {
    int32_t code = 0;
    std::string caption, text;
    // Splits the exception's message into code, caption, text and an optional JSON detail. Without
    // a detail an empty value is passed on, which gives an empty list of names.
    std::optional<TQsJson> detail = TQsExceptionManager::ParseExceptionMessage(exceptionMessage, code, caption, text);
    if (code == QsErrorCode::RequiredConstsMissing)
        return Format(kRequiredConstsError, MissingConstsText(detail ? *detail : TQsJson()));
    return Format(kConnectError, text);
}

// The node text "X" gives "ВЭ X (стадия П)". CreateProjectClick looks for this exact name among
// the existing projects, so a change here also changes what counts as a duplicate.
std::string NewProjectName(const std::string& nodeText) { return Format("ВЭ %s (стадия П)", nodeText); }

TOstrandPasswordDialog::TOstrandPasswordDialog(TTabMode mode, QWidget* parent)
    : TCommonCvPForm(parent),
      FShared(std::make_shared<TShared>()),
      FReceiver(std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); })),
      FTabMode(mode) {
    // Tasks reach the dialog through this pointer and only on the UI thread. The receiver created
    // above is owned by the dialog and calls OnMessage on it, so tasks must keep no more than a
    // weak reference to it.
    FShared->Dialog = this;
    setObjectName(QStringLiteral("OstrandPasswordDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // PlaceButtons and the fixed coordinates of the pages rely on this size.
    setFixedSize(854, 478);
    setWindowTitle(QString::fromUtf8(kProductTitle));
    setStyleSheet(QStringLiteral("QLabel { color: white; font-family: 'Segoe UI'; }"));

    PageMain = new QStackedWidget(this);
    PageMain->setGeometry(0, 0, 854, 478);
    auto page = [this](const char* name) { return AddPage(*PageMain, name); };
    auto label = AddLabel;

    PageAuth = page("pnlAuthBkgnd");
    label(PageAuth, "Экземпляр ЦИМ", 227, 150);
    cbURL = new QComboBox(PageAuth);
    cbURL->setEditable(true);
    cbURL->setToolTip(QStringLiteral("Введите или выберите адрес https://"));
    cbURL->setGeometry(227, 170, 400, 26);
    label(PageAuth, "Имя пользователя", 227, 210);
    edtUser = new QComboBox(PageAuth);
    edtUser->setEditable(true);
    edtUser->setToolTip(QStringLiteral("Введите или выберите пользователя"));
    edtUser->setGeometry(227, 230, 400, 26);
    label(PageAuth, "Пароль", 227, 270);
    edtPassword = new QLineEdit(PageAuth);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setToolTip(QStringLiteral("Введите пароль"));
    edtPassword->setGeometry(227, 290, 400, 26);

    PageProject = page("pnlProjectBkgnd");
    label(PageProject, "Проект", 227, 190);
    cbProject = new QComboBox(PageProject);
    cbProject->setToolTip(QStringLiteral("Выберите проект"));
    cbProject->setGeometry(227, 210, 400, 26);
    label(PageProject, "Новый проект", 227, 260);
    btnAddProject = new QPushButton(QStringLiteral("Добавить +"), PageProject);
    btnAddProject->setGeometry(330, 255, 120, 26);

    PageLoading = page("pnlLoadingBkgnd");
    label(PageLoading, "Тальвир", 380, 120);
    label(PageLoading, "Система Corvane", 360, 150);
    lblLoading = new QLabel(QStringLiteral("Загрузка модуля..."), PageLoading);
    lblLoading->setGeometry(0, 230, 854, 30);
    lblLoading->setAlignment(Qt::AlignHCenter);

    PageMain->hide();

    btnOK = new QPushButton(QStringLiteral("Далее"), this);
    btnCancel = new QPushButton(this);
    btnOK->setFixedSize(120, 30);
    btnCancel->setFixedSize(120, 30);
    DrawBlueButtonRounded(*btnOK);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnAddProject, &QPushButton::clicked, this, [this] { btnAddProjectClick(); });
    // Enter in the password field acts like the OK button; btnOKClick checks for itself whether
    // the button is enabled.
    connect(edtPassword, &QLineEdit::returnPressed, this, [this] { btnOKClick(); });
    for (QComboBox* box : {cbURL, edtUser})
        connect(box, &QComboBox::editTextChanged, this, [this] { TextEditororChange(); });
    connect(cbProject, &QComboBox::currentTextChanged, this, [this] { TextEditororChange(); });
    connect(edtPassword, &QLineEdit::textChanged, this, [this] { TextEditororChange(); });
    // Set at the end of construction; from here on PasswordDialog returns this dialog.
    Instance() = this;
}

// Builds the page on first use. The early return makes repeated calls harmless, so methods that
// need its widgets call it first.
void TOstrandPasswordDialog::MakeNewProjectPage() {
    if (PageNewProject) return;
    PageNewProject = AddPage(*PageMain, "pnlNewProjectBkgnd");
    AddLabel(PageNewProject, "Список ЯРОО", 10, 20);
    SearchTree = new TSearchTreeFrame(PageNewProject);
    SearchTree->setGeometry(10, 41, 310, 360);
    SearchTree->edSearch->setPlaceholderText(QStringLiteral(" Поиск ЯРОО"));
    WaitPanel = new QLabel(QStringLiteral("Загрузка..."), PageNewProject);
    WaitPanel->setAlignment(Qt::AlignCenter);
    // Centres the 150 x 60 panel over the tree: x = 10 + 80 = 90 and y = 41 + 150 = 191.
    WaitPanel->setGeometry(10 + (310 - 150) / 2, 41 + (360 - 60) / 2, 150, 60);
    WaitPanel->hide();
    AddLabel(PageNewProject, "Сведения о проекте", 350, 20);
    AddLabel(PageNewProject, "Год выполнения", 350, 50);
    SpinDate = new QSpinBox(PageNewProject);
    SpinDate->setRange(2020, 2099);
    SpinDate->setGeometry(350, 70, 120, 26);
    AddLabel(PageNewProject, "Наименование и № договора (реквизиты)", 350, 110);
    MemoContract = new QPlainTextEdit(PageNewProject);
    MemoContract->setGeometry(350, 130, 480, 200);
    connect(SearchTree->Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                YAROOTreeFocusedNodeChanged(current, previous);
            });
}

// Also built on first use. OnDialog skips progress calls as long as this page does not exist.
void TOstrandPasswordDialog::MakeLoadingPercentPage() {
    if (PageLoadingPercent) return;
    PageLoadingPercent = new TLoadPercentPage(PageMain);
    PageMain->addWidget(PageLoadingPercent);
    DrawBlueButtonRounded(*PageLoadingPercent->btnLoadPercentCancel());
    // Only sets the flag. The page stays up until the task has noticed it, rolled back and posted
    // CreateDone.
    connect(PageLoadingPercent->btnLoadPercentCancel(), &QPushButton::clicked, this,
            [this] { FShared->Cancel = true; });
}

// Running tasks share ownership of FShared, so it outlives the dialog. Clearing Dialog turns their
// later progress calls into no-ops, and the two flags make them stop at their next check.
TOstrandPasswordDialog::~TOstrandPasswordDialog() {
    FShared->Dialog = nullptr;
    FShared->Cancel = true;
    FShared->TreeCancel = true;
    if (Instance() == this) Instance() = nullptr;
}

bool TOstrandPasswordDialog::CancelOperation() const { return FShared->Cancel.load(); }

// In tmLogin mode the dialog opens on the sign-in page. In the other modes it goes directly to
// loading the project list. tmProjectLogin fills the sign-in fields as well, because the back
// button can lead from the project page to them.
void TOstrandPasswordDialog::Open(const std::string& projectName) {
    if (FTabMode == tmLogin || FTabMode == tmProjectLogin) {
        LoadHistory();
        edtPassword->setText(Q(StoredPassword()));
    }
    if (FTabMode == tmLogin) {
        SetTabType(ttAuth);
        return;
    }
    FSelectedProjectName = projectName;
    SetLoadingCaption(4);
    SetTabType(ttLoading);
    StartProjectList();
}

// Codes outside 2 to 5 empty the label.
void TOstrandPasswordDialog::SetLoadingCaption(int code) {
    const char* text = nullptr;
    switch (code) {
        case 2: text = "Загрузка проекта"; break;
        case 3: text = "Авторизация"; break;
        case 4: text = "Получение списка проектов"; break;
        case 5: text = "Создание проекта"; break;
        default: break;
    }
    lblLoading->setText(text ? QString::fromUtf8(text) + QStringLiteral("...") : QString());
}

// The two buttons and the logo are shared by the pages and move to the page being shown. setParent
// hides a widget, so show has to follow. With a width of 854 and buttons of 120, the block of 250
// starts at x = 302 and the second button at x = 432.
void TOstrandPasswordDialog::PlaceButtons(QWidget* panel, int logoTop) {
    for (QWidget* w : {static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel)}) {
        w->setParent(panel);
        w->show();
    }
    // Every page fills the stack, whose size is fixed; a page not shown yet has no size of its own.
    const int width = PageMain->width();
    const int left = (width - (btnOK->width() + 10 + btnCancel->width())) / 2;
    btnOK->move(left, 420);
    btnCancel->move(left + btnOK->width() + 10, 420);
    imgLogo->setParent(panel);
    imgLogo->move((width - imgLogo->width()) / 2, logoTop);
    imgLogo->show();
}

void TOstrandPasswordDialog::SetTabType(TTabType value) {
    // Asking for the page already shown does nothing, not even UpdateOKState, so callers that
    // changed the page's content call that themselves.
    if (value == FTabType) return;
    FTabType = value;
    // Puts the page name before the product title in the window caption.
    auto caption = [this](const char* pageName) { setWindowTitle(Q(Format(kCaptionFormat, pageName, kProductTitle))); };
    QWidget* shown = nullptr;
    switch (value) {
        case ttNone:
            setWindowTitle(QString::fromUtf8(kProductTitle));
            PageMain->hide();
            return;
        case ttAuth:
            caption("Вход в модуль");
            shown = PageAuth;
            PlaceButtons(PageAuth, 2);
            btnCancel->setText(QStringLiteral("Выход"));
            break;
        case ttProject:
            caption("Выбор проекта");
            shown = PageProject;
            PlaceButtons(PageProject, 20);
            btnCancel->setText(QStringLiteral("Назад"));
            break;
        // Shows no buttons of its own: PlaceButtons is not called, so they stay with the page that
        // had them.
        case ttLoading:
            setWindowTitle(QString::fromUtf8(kProductTitle));
            shown = PageLoading;
            break;
        case ttNewProject:
            caption("Добавление проекта");
            // The page has to exist before PlaceButtons can make it the parent of the buttons.
            MakeNewProjectPage();
            shown = PageNewProject;
            PlaceButtons(PageNewProject, 2);
            btnCancel->setText(QStringLiteral("Отмена"));
            break;
        case ttLoadingPercent:
            MakeLoadingPercentPage();
            shown = PageLoadingPercent;
            // The page is reused, so traces of an earlier run are cleared before it is shown.
            PageLoadingPercent->Reset();
            break;
    }
    for (QLabel* img : {imgLeft, imgRight}) {
        img->setParent(shown);
        img->show();
    }
    PageMain->setCurrentWidget(shown);
    PageMain->show();
    UpdateOKState();
}

void TOstrandPasswordDialog::UpdateOKState() {
    switch (FTabType) {
        case ttAuth:
            // All three fields need something other than blanks. The password is trimmed for this
            // test only; StartLogin sends it as typed.
            btnOK->setEnabled(!cbURL->currentText().trimmed().isEmpty() &&
                              !edtUser->currentText().trimmed().isEmpty() && !edtPassword->text().trimmed().isEmpty());
            break;
        case ttProject: btnOK->setEnabled(cbProject->count() > 0); break;
        case ttNewProject: {
            QTreeWidgetItem* node = SearchTree->Tree->currentItem();
            // A project can be created only from a YAROO node. With no current node, or before the
            // tree has loaded, the button stays disabled.
            btnOK->setEnabled(node && node->data(0, kNodeTypeRole).toInt() == ntYaroo);
            break;
        }
        default: break;
    }
}

void TOstrandPasswordDialog::TextEditororChange() { UpdateOKState(); }

// ---- history -----------------------------------------------------------------------------------------

std::string TOstrandPasswordDialog::HistoryFileName() { return GetUserDataFolder() + "AuthDialog.ini"; }

// A failure is logged and goes no further, so a damaged or unreadable history does not keep the
// user from signing in.
void TOstrandPasswordDialog::LoadHistory() {
    try {
        TIniFile ini(HistoryFileName());
        FillSorted(*cbURL, ini.ReadSection("UrlList"));
        FillSorted(*edtUser, ini.ReadSection("UserList"));
        // Has to follow FillSorted, which leaves the first list item in the field. With no stored
        // address the field is emptied.
        cbURL->setEditText(Q(ini.ReadString("System", "Url", "")));
        edtUser->setEditText(Q(ini.ReadString("System", "User", "")));
    } catch (const std::exception& e) {
        Log::Error("TOstrandPasswordDialog.LoadHistory", e.what());
    }
}

// Called after a successful login. It adds the trimmed texts to the boxes, treating "Ivan" and
// "ivan" as the same entry; the file is written by SaveHistory afterwards.
void TOstrandPasswordDialog::RememberHistory() {
    for (QComboBox* box : {cbURL, edtUser}) {
        const QString text = box->currentText().trimmed();
        if (!text.isEmpty() && !HasItem(*box, text)) {
            box->addItem(text);
            box->setEditText(text);
        }
    }
}

void TOstrandPasswordDialog::SaveHistory() {
    try {
        // The lists and the last choice reach the file in one save.
        TMemIniFile ini(HistoryFileName());
        WriteList(ini, "UrlList", *cbURL);
        WriteList(ini, "UserList", *edtUser);
        ini.WriteString("System", "Url", S(cbURL->currentText()));
        ini.WriteString("System", "User", S(edtUser->currentText()));
        ini.UpdateFile();
    } catch (const std::exception& e) {
        Log::Error("TOstrandPasswordDialog.SaveHistory", e.what());
    }
}

// ---- login and project list ----------------------------------------------------------------------

void TOstrandPasswordDialog::StartLogin() {
    // Widgets may be used on the UI thread only, so their texts are copied here and the task
    // captures the copies.
    const std::string url = Trimmed(cbURL->currentText());
    const std::string user = Trimmed(edtUser->currentText());
    const std::string password = S(edtPassword->text());
    SetLoadingCaption(3);
    SetTabType(ttLoading);
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    ThreadPool().Post([shared = FShared, to, url, user, password] {
        try {
            // Registered before connecting, so that the requirements are known when the connection
            // is made.
            Ostrand().AddRequiredConsts(kRequiredClasses, kRequiredAttributes, kRequiredObjects);
            TQsAuth::GetInstance().SetParamsAndConnect(url, url, user, password);
            // Loading the list belongs to the login task: when LoginDone arrives with 0, the
            // project box can be filled at once. A failure here is reported like a failed login.
            ReloadProjectList();
            Post(to, LoginMessage::LoginDone, 0);
        } catch (const std::exception& e) {
            // The text has to be stored before the message is posted, because OnMessage reads it
            // on arrival.
            shared->SetError(LoginErrorText(e.what()));
            Post(to, LoginMessage::LoginDone, 1);
        }
    });
}

void TOstrandPasswordDialog::StartProjectList() {
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    ThreadPool().Post([shared = FShared, to] {
        try {
            ReloadProjectList();
            Post(to, LoginMessage::ProjectListDone, 0);
        } catch (const std::exception& e) {
            shared->SetError(Format(kProjectListError, e.what()));
            Post(to, LoginMessage::ProjectListDone, 1);
        }
    });
}

// Adds the projects in list order and does not sort them, since ChooseProject uses the box index
// as the index into the list. When the wanted name is not found, findText gives -1 and the first
// project is selected instead.
void TOstrandPasswordDialog::FillProjectCombo() {
    cbProject->clear();
    const TCvPProjectInfoList& list = ProjectInfoList();
    for (int32_t i = 0; i < list.Count(); ++i) cbProject->addItem(Q(list[i].Name()));
    if (!FSelectedProjectName.empty()) cbProject->setCurrentIndex(cbProject->findText(Q(FSelectedProjectName)));
    if (cbProject->currentIndex() < 0 && cbProject->count() > 0) cbProject->setCurrentIndex(0);
}

// Handles the results of the pool tasks. WParam 0 means success and 1 a failure whose text is in
// FShared; CreateDone also uses 2 for a cancelled creation.
void TOstrandPasswordDialog::OnMessage(const TPostedMessage& message) {
    const bool ok = message.WParam == 0;
    switch (message.Msg) {
        case LoginMessage::Next: btnOKClick(); break;
        case LoginMessage::LoginDone:
            if (ok) {
                // Has to come before FillProjectCombo, which preselects the project of this name.
                FSelectedProjectName = CvPAppSettings().LastOpenedProject();
                FillProjectCombo();
                SetTabType(ttProject);
                UpdateOKState();
                // Adds the entered texts to the boxes first, so that SaveHistory writes them along
                // with the rest.
                RememberHistory();
                SaveHistory();
            } else {
                ShowErrorMessage(FShared->Error());
                SetTabType(ttAuth);
            }
            break;
        case LoginMessage::ProjectListDone:
            if (ok) {
                FillProjectCombo();
                SetTabType(ttProject);
                UpdateOKState();
            } else {
                ShowErrorMessage(FShared->Error());
                // Without a list this start has nothing to offer, so the dialog closes. A failed
                // login, by contrast, returns to the sign-in page for another try.
                CloseDialog();
            }
            break;
        case LoginMessage::TreeDone:
            if (ok) {
                {
                    // The list is taken over under the lock and the tree is filled after releasing
                    // it. The clear gives the moved-from vector a definite empty state.
                    std::lock_guard lock(FShared->Lock);
                    FYAROOTree = std::move(FShared->Tree);
                    FShared->Tree.clear();
                }
                FillYarooTree();
            } else {
                ShowErrorMessage(FShared->Error());
            }
            // Undoes what BuildNewProgectTree did before starting the task, after success and
            // failure alike; otherwise the user could not leave the page.
            btnCancel->setEnabled(true);
            WaitPanel->hide();
            UpdateOKState();
            break;
        case LoginMessage::CreateDone:
            if (message.WParam == 0) {
                // Makes FillProjectCombo select the new project, which the creation task has
                // already put into the list.
                FSelectedProjectName = FNewPrjName;
                FillProjectCombo();
                SetTabType(ttProject);
            } else {
                // A cancelled creation (2) shows no error. Both cases return to the new project
                // page, where the entered year and contract are still in place.
                if (message.WParam == 1) ShowErrorMessage(FShared->Error());
                SetTabType(ttNewProject);
            }
            break;
        default: break;
    }
}

void TOstrandPasswordDialog::ChooseProject() {
    const int index = cbProject->currentIndex();
    // Guards the index before it is used on the list, for instance when the box is empty.
    if (index < 0 || index >= ProjectInfoList().Count()) return;
    const TCvPProjectInfo& entry = ProjectInfoList()[static_cast<std::size_t>(index)];
    try {
        FSelectedProjectObj = Ostrand().QsGetQsObject(entry.GUID());
    } catch (const std::exception& e) {
        ShowErrorMessage(e.what());
        return;
    }
    if (!FSelectedProjectObj) return;
    // Repeats the attribute check until it gives 0. After each failure the user gets a link to the
    // project, can correct it there and ask for another check; declining leaves the dialog on the
    // project page.
    for (;;) {
        const int32_t code = CheckProjectAttributes(FSelectedProjectObj);
        if (code == 0) break;
        const std::string& name = FSelectedProjectObj->name();
        if (!ShowRepeatCheckLink(ProjectAttributesMessage(code, name), name,
                                 ObjectWebUrl(FSelectedProjectObj->guidText())))
            return;
    }
    // A project created in this dialog, or a pressed Ctrl key, sends LoadProject in place of
    // ValidateProject.
    const bool direct = (!FNewPrjName.empty() && S(cbProject->currentText()) == FNewPrjName) || IsCtrlPressed();
    // The project travels as a raw pointer in the first parameter. The second holds the dialog
    // mode from bit 16 upwards: a mode value of 2 is sent as 2 * 65536 = 131072, so the receiver
    // has to shift it back by 16.
    Dispatcher().PostMessage(MainReceiver(), direct ? LoginMessage::LoadProject : LoginMessage::ValidateProject,
                             reinterpret_cast<intptr_t>(FSelectedProjectObj), static_cast<intptr_t>(FTabMode) << 16);
    CloseDialog();
}

void TOstrandPasswordDialog::btnOKClick() {
    // Enter in the password field and the Next message come here without passing through the
    // button, so its enabled state is checked explicitly.
    if (!btnOK->isEnabled()) return;
    switch (FTabType) {
        case ttAuth: StartLogin(); break;
        case ttProject: ChooseProject(); break;
        case ttNewProject: CreateProjectClick(); break;
        default: break;
    }
}

void TOstrandPasswordDialog::btnCancelClick() {
    switch (FTabType) {
        case ttAuth:
            // The history is saved while the boxes still hold the texts. Leaving from the sign-in
            // page then closes the main form as well.
            SaveHistory();
            CloseDialog();
            if (QWidget* main = ApplicationMainForm()) main->close();
            break;
        case ttProject:
            // In tmProject mode the dialog just closes and the connection stays. In the other
            // modes going back means signing in again, so the connection is dropped first.
            if (FTabMode == tmProject) {
                CloseDialog();
            } else {
                TQsAuth::GetInstance().Disconnect();
                SetTabType(ttAuth);
            }
            break;
        case ttNewProject:
            // Stops a tree task that is still running; the flag below also ends the filling of the
            // tree. The next click on the add button clears the general flag again.
            FShared->TreeCancel = true;
            FShared->Cancel = true;
            SetTabType(ttProject);
            break;
        default: break;
    }
}

void TOstrandPasswordDialog::CloseDialog() {
    // Must be set before done, so that closeEvent accepts a close event raised by it on pages
    // where the user may not close the window.
    FClosing = true;
    done(0);
}

void TOstrandPasswordDialog::closeEvent(QCloseEvent* event) {
    // The user may close the window on the project page or when no page is shown. On the other
    // pages the event is ignored, so a system close does not interrupt a login or a creation.
    if (FClosing || FTabType == ttNone || FTabType == ttProject) {
        event->accept();
        return;
    }
    event->ignore();
}

// ---- new project -----------------------------------------------------------------------------------

void TOstrandPasswordDialog::btnAddProjectClick() {
    // A flag left over from an earlier cancellation would make FillYarooTree stop at its first
    // node.
    FShared->Cancel = false;
    MakeNewProjectPage();
    SpinDate->setValue(QDate::currentDate().year());
    SetTabType(ttNewProject);
    BuildNewProgectTree();
    UpdateOKState();
}

void TOstrandPasswordDialog::BuildNewProgectTree() {
    MakeNewProjectPage();
    // The tree is loaded once for the life of the dialog; later visits reuse it along with its
    // selection. After a failed load it is empty, so the next visit tries again.
    if (SearchTree->Tree->topLevelItemCount() > 0) return;
    // Stays disabled until TreeDone arrives and OnMessage enables it again.
    btnCancel->setEnabled(false);
    SearchTree->Tree->clear();
    WaitPanel->show();
    WaitPanel->raise();
    FShared->TreeCancel = false;
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    ThreadPool().Post([shared = FShared, to] {
        // Filled without the lock, which is taken only for the final move, so the UI thread is not
        // held up during the server calls.
        std::vector<std::unique_ptr<TOIAEProject>> built;
        try {
            const std::string root = DataSchemeObjects()["OIAE"];
            const std::string cls = DataSchemeClasses()["YAROO"];
            auto objects = FindObjectsByRootAndClass(root, cls);
            for (TQsObject* object : *objects) {
                // Leaves without posting; the partial list is destroyed together with this local
                // vector.
                if (shared->TreeCancel) return;
                built.push_back(
                    std::make_unique<TOIAEProject>(TOIAEProjectMode::pmLight, object->guidText(), object->name()));
            }
            {
                std::lock_guard lock(shared->Lock);
                shared->Tree = std::move(built);
            }
            Post(to, LoginMessage::TreeDone, 0);
        } catch (const std::exception& e) {
            shared->SetError(Format(kProjectListError, e.what()));
            Post(to, LoginMessage::TreeDone, 1);
        }
    });
}

namespace {
// Adds the buildings below a node and calls itself for their parts, so the depth follows the
// model. Each node belongs to its parent item.
void AddBuildingNodes(QTreeWidgetItem* parent, TOIAEBuildingList& buildings,
                      const TOstrandPasswordDialog::TShared& shared) {
    for (const auto& building : buildings) {
        if (shared.Cancel) return;
        auto* node = new QTreeWidgetItem(parent, QStringList{Q(building->Name())});
        // Marks the node as one that cannot be the base of a project. YAROOTreeFocusedNodeChanged
        // moves the focus away from such nodes.
        node->setData(0, kNodeTypeRole, TOstrandPasswordDialog::ntEmpty);
        node->setData(0, kNodeGuidRole, Q(building->GUID()));
        SetTreeItemImageIndex(*node, 1);
        AddBuildingNodes(node, building->BuildingList(), shared);
    }
}
}  // namespace

void TOstrandPasswordDialog::FillYarooTree() {
    MakeNewProjectPage();
    QTreeWidget* tree = SearchTree->Tree;
    tree->setUpdatesEnabled(false);
    for (const auto& project : FYAROOTree) {
        // Leaves the loop and not the method, because painting has to be switched on again below.
        if (FShared->Cancel) break;
        auto* node = new QTreeWidgetItem(tree, QStringList{Q(project->Name())});
        node->setData(0, kNodeTypeRole, ntYaroo);
        node->setData(0, kNodeGuidRole, Q(project->GUID()));
        SetTreeItemImageIndex(*node, 22);
        AddBuildingNodes(node, project->BuildingList(), *FShared);
        node->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
    SearchTree->Tree_CorrectWidth(0);
}

void TOstrandPasswordDialog::YAROOTreeFocusedNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Buildings are shown for orientation only: moving to one puts the focus back on the previous
    // node. With no previous node the tree is left without a current item and OK is disabled.
    if (!FRefocusing && current && current->data(0, kNodeTypeRole).toInt() == ntEmpty) {
        // setCurrentItem raises this same signal again. The flag keeps that inner call from moving
        // the focus once more.
        FRefocusing = true;
        SearchTree->Tree->setCurrentItem(previous);
        FRefocusing = false;
    }
    UpdateOKState();
}

// Returns the name itself when it is free, else the first free number is appended: if "P" and "P
// 1" exist, the result is "P 2".
std::string TOstrandPasswordDialog::UniqueProjectName(const std::string& Name) const {
    const TCvPProjectInfoList& list = ProjectInfoList();
    if (!list.Exist(Name)) return Name;
    for (int n = 1;; ++n) {
        std::string candidate = Name + " " + std::to_string(n);
        if (!list.Exist(candidate)) return candidate;
    }
}

void TOstrandPasswordDialog::CreateProjectClick() {
    QTreeWidgetItem* node = SearchTree->Tree->currentItem();
    if (!node) return;
    // A node without buildings below it gives nothing to build solutions from, so it is refused
    // with a notice before any work starts.
    if (node->childCount() == 0) {
        StyledMessageOk("Уведомление",
                        "Невозможно выбрать объект проектирования. Границы объекта проектирования должны быть заданы "
                        "при помощи объекта класса \"ЯРОО\", размещённого в дереве модели ОИАЭ.",
                        650, sdatTalvir);
        return;
    }
    const std::string yaroo = S(node->data(0, kNodeGuidRole).toString());
    const std::string nodeText = S(node->text(0));
    std::string name = NewProjectName(nodeText);
    if (ProjectInfoList().Exist(name)) {
        // An existing project is not replaced. After a yes the new one gets a numbered name, after
        // a no nothing has changed.
        if (!StyledConfirmYesNo(
                "Вопрос",
                Format("Для \"%s\" уже существует проект.\r\nВы уверены, что хотите добавить новый проект?", nodeText),
                sditConfirmation, true, sdatTalvir))
            return;
        name = UniqueProjectName(name);
    }
    // Kept for later: CreateDone selects the project by this name, and ChooseProject compares
    // against it to tell a fresh project.
    FNewPrjName = name;
    setWindowTitle(Q(Format("Выполнение добавления проекта - %s", name)));
    SetTabType(ttLoadingPercent);
    // Has to follow SetTabType, which creates the progress page on first use and resets it.
    PageLoadingPercent->lblLoadPercentTitle()->setText(QStringLiteral("Идёт добавление проекта ..."));
    // Year and contract are copied from the widgets here, since the task may not touch them.
    const int year = SpinDate->value();
    const std::string contract = S(MemoContract->toPlainText());
    FShared->Cancel = false;
    std::weak_ptr<TMessageReceiver> to = FReceiver;
    ThreadPool().Post([shared = FShared, to, yaroo, name, year, contract] {
        try {
            shared->Cancel = false;
            const bool created = DoCreateNewProject(*shared, yaroo, name, year, contract);
            // 0 reports a finished project and 2 a cancelled one, which OnMessage treats without
            // an error text.
            Post(to, LoginMessage::CreateDone, created ? 0 : 2);
        } catch (const std::exception& e) {
            shared->SetError(e.what());
            Post(to, LoginMessage::CreateDone, 1);
        }
    });
}

// Does the same work on the calling thread and returns false when cancelled. Errors reach the
// caller as exceptions, and progress shows only if the progress page has been made.
bool TOstrandPasswordDialog::CreateNewProject(const std::string& YarooGUID, const std::string& ProjectName, int Year,
                                              const std::string& Contract) {
    return DoCreateNewProject(*FShared, YarooGUID, ProjectName, Year, Contract);
}

// ---- unit operations ---------------------------------------------------------------------------------

TOstrandPasswordDialog* PasswordDialog() { return Instance(); }

// Runs the dialog modally and returns when it closes; the chosen project arrives as a posted
// message, not as a result. The hold is declared before the dialog, so it is released after the
// dialog is destroyed and the main form is disabled until then.
void PasswordDialogExecute(TTabMode Mode, const std::string& ProjectName) {
    QWidget* main = ApplicationMainForm();
    const TMainFormHold hold(main);
    auto dialog = std::make_unique<TOstrandPasswordDialog>(Mode, main);
    dialog->Open(ProjectName);
    dialog->exec();
    dialog->hide();
}

// Shows the dialog as a modeless splash with only the loading page. It replaces a dialog that is
// still open, and the hold outlives this call until PasswordDialogClose releases it.
void PasswordDialogShowLoading(int Code) {
    QWidget* main = ApplicationMainForm();
    if (!LoadingHold()) LoadingHold() = std::make_unique<TMainFormHold>(main);
    delete Instance();
    auto* dialog = new TOstrandPasswordDialog(tmLogin, main);
    dialog->SetLoadingCaption(Code);
    dialog->SetTabType(ttLoading);
    dialog->show();
    // Lets the window be painted now, since the caller may keep the UI thread busy before the
    // event loop runs again.
    QCoreApplication::processEvents();
}

// Releases the hold before hiding the window, so the main form is enabled by the time the splash
// disappears. The destructor clears Instance, so a second call finds nothing to delete.
void PasswordDialogClose() {
    LoadingHold().reset();
    if (TOstrandPasswordDialog* dialog = Instance()) {
        dialog->hide();
        delete dialog;
    }
}

}  // namespace cvp
