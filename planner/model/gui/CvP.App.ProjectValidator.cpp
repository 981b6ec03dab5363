/*
 * Walks the facility snapshot and the project's solution tree side by side: buildings, their
 * marks, the rooms of a mark and, in full mode, the TK folders of a room. A solution is paired
 * with a snapshot entry through its link and the entry is then struck off the snapshot's list, so
 * what is left after the pass is what the project lacks and gets created. A bad link leaves the
 * rest of its own list uncreated, while other lists carry on. The Validate functions return true
 * for "cancelled", not for "errors found": findings go to the error table, and a true has to be
 * passed straight up. The look-ups at the end supply the candidate lists for the walk.
 */
#include "planner/model/gui/CvP.App.ProjectValidator.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.OIAE.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.StringConst.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/model/gui/CvP.Dialog.Process.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"

namespace cvp {
namespace {

// The link texts take the attribute name first and the object name second; swapping the arguments
// still compiles but gives a wrong message.
const char* const kEmptyLink = "Не заполнен атрибут \"%s\" для объекта \"%s\".";
const char* const kWrongLink = "Неправильно заполнен атрибут \"%s\" для объекта \"%s\".";
const char* const kConflict =
    "В проекте обнаружены конфликтующие объекты %s класса \"%s\". Необходимо удалить один из объектов.";
const char* const kCheckObject = "Проверка объекта - %s";
const char* const kCheckStep = "Проверка объекта - %s %s";
// The first three names serve twice: as attribute names in error rows and as the kind of object in
// the progress caption.
const char* const kBuilding = "Здание";
const char* const kMark = "Отметка";
const char* const kRoom = "Помещение";
const char* const kWasteVariant = "Решение по потокам отходов (вариант)";

struct TContext {
    TQsObject* Project = nullptr;
    TValidateProjectErrorTable* ErrTable = nullptr;
    TValidateProjectMode Mode = vpmFast;
    // The solution of the building being checked, null until ValidateBuilding sets it; the rooms
    // below get their building link from it.
    TQsObject* BuildingSolution = nullptr;
};

// Polled between steps, mostly just before something is created. Objects made before the
// cancellation stay, as nothing here takes them back.
bool Cancelled() { return TWaitProcessDialog::IsCanceled(); }

void Info(const std::string& text) { TWaitProcessDialog::SetLabelInfoCaption(Format(kCheckObject, text)); }

void Step(const char* what, const std::string& name) {
    TWaitProcessDialog::SetLabelInfoCaption(Format(kCheckStep, what, name));
    TWaitProcessDialog::IncProgressPos();
}

// The GUID text a link attribute holds, without reading the linked object.
std::string LinkGuid(TQsObject* obj, const char* attConst) {
    return QsVariantToText(obj->GetValue(ModelAttGuid(attConst)));
}

// Adds the matching error row when the link is empty or names no remaining entry; true when the
// link names one of the entries.
template <class TList>
bool Matches(TQsObject* solution, const char* attConst, const char* attName, TList& entries,
             TValidateProjectErrorTable& table) {
    std::string guid = LinkGuid(solution, attConst);
    // The list shrinks as solutions are matched, so a duplicate fails here. If two solutions link
    // building A, the first strikes A off and the second then gets a kWrongLink row, although its
    // guid is a real one.
    if (!guid.empty() && entries.ExistByGUID(guid)) return true;
    table.Add(Format(guid.empty() ? kEmptyLink : kWrongLink, attName, solution->name()), solution->name(),
              solution->guidText());
    return false;
}

// Settles on one folder out of the candidates: one is returned as it is, none makes a new one
// under the parent, several give a conflict row and null. Callers must take null as "skip what
// lies below", not as a failure of the run.
TQsObject* SingleFolder(const TQsObjList& candidates, TQsObject* parent, const char* clsConst,
                        const std::string& defaultName, const std::string& displayName,
                        TValidateProjectErrorTable& table, TQsObject* stage = nullptr) {
    if (candidates.count() == 1) return candidates.list().front();
    if (candidates.count() == 0) {
        TQsObject* made = MakeModelObjectOrRaise(defaultName, clsConst, parent);
        // The link is what GetObjectListBySectionLink searches by; without it the next run would
        // not find this folder and would make another.
        if (stage) SetModelLink(made, "SectionTKPAtt", stage);
        return made;
    }
    table.Add(Format(kConflict, NamesText(candidates, ", ", true), displayName), parent->name(), parent->guidText());
    return nullptr;
}

// Takes objects at any depth below the root, whereas Children keeps direct children only. Nested
// levels of one class, such as buildings within buildings, need Children.
std::unique_ptr<TQsObjList> Below(TQsObject* root, const char* clsConst) {
    return GetObjectListByRootAndClass(root->guidText(), ModelClsGuid(clsConst));
}
std::unique_ptr<TQsObjList> Children(TQsObject* root, const char* clsConst) {
    return GetChildObjectsByRootAndClass(root->guidText(), ModelClsGuid(clsConst));
}

bool ValidateRoomTK(TContext& ctx, TQsObject* roomSolution);

// Pairs the room solutions below a mark with the rooms of its floor, then creates the missing
// ones. It uses up the floor's room list, so a floor can be passed through only once per snapshot.
bool ValidateRooms(TContext& ctx, TQsObject* mark, TOIAEFloor& floor) {
    bool error = false;
    const auto roomList = Below(mark, "roomDesignSolutions");
    for (TQsObject* room : roomList->list()) {
        if (!Matches(room, "site", kRoom, floor.RoomList(), *ctx.ErrTable)) {
            error = true;
            // An unmatched room gets no links filled in and no TK check, and its error flag keeps
            // the second loop from running.
            continue;
        }
        // Only empty links are filled; a value that is already there is left alone, even if it
        // differs.
        if (LinkGuid(room, "RequiredTKDevelop").empty())
            SetModelLink(room, "RequiredTKDevelop", ModelObject("oVEHandbookYes"));
        if (LinkGuid(room, "buildingDesignSolutionsAtt").empty())
            SetModelLink(room, "buildingDesignSolutionsAtt", ctx.BuildingSolution);
        if (ctx.Mode == vpmFull) {
            Step(kRoom, room->name());
            if (Cancelled()) return true;
            if (ValidateRoomTK(ctx, room)) return true;
        }
        // Struck off only now, after the room is done. With rooms 101, 102 and 103 on the floor
        // and solutions for 101 and 102, the list ends up holding 103 alone.
        floor.RoomList().DeleteByGuid(LinkGuid(room, "site"));
    }
    // With an unmatched solution it is unknown which room it was meant for, so creating the
    // remainder could double it. The result is still false unless the user cancelled, since errors
    // do not stop the walk.
    if (error || Cancelled()) return Cancelled();
    for (const auto& entry : floor.RoomList()) {
        Step(kRoom, entry->Name());
        if (Cancelled()) return true;
        TQsObject* room = MakeModelObjectOrRaise(entry->Name(), "roomDesignSolutions", mark);
        SetModelLink(room, "buildingDesignSolutionsAtt", ctx.BuildingSolution);
        SetModelLink(room, "site", ObjectByGuid(entry->GUID()));
        SetModelLink(room, "RequiredTKDevelop", ModelObject("oVEHandbookYes"));
        // A new room goes through the same check, which creates its TK folders.
        if (ctx.Mode == vpmFull && ValidateRoomTK(ctx, room)) return true;
    }
    return false;
}

// Gives one text covering both links of a variant, or an empty string when both are in order, so
// that a variant adds at most one row.
std::string SectionVariantError(TQsObject* variant, const std::string& roomSite) {
    std::string site = LinkGuid(variant, "site");
    bool hasSolution = !LinkGuid(variant, "wasteStreamSolutionVariantAtt").empty();
    const std::string& name = variant->name();
    if (site.empty() && !hasSolution)
        return Format("Не заполнены атрибуты\u00A0\"%s\" и\u00A0\"%s\"\u00A0для объекта \"%s\".", kRoom, kWasteVariant,
                      name);
    if (site.empty()) return Format(kEmptyLink, kRoom, name);
    // From here the site is filled, and two questions are left. The same site without a solution
    // gives only the empty-link text for the solution; another site without one gives the combined
    // text; another site with one gives the wrong-link text for the room.
    bool sameSite = utf8::SameText(site, roomSite);
    if (!hasSolution)
        return sameSite ? Format(kEmptyLink, kWasteVariant, name)
                        : Format("Неправильно заполнен атрибут \"%s\" и не заполнен атрибут \"%s\" для объекта \"%s\".",
                                 kRoom, kWasteVariant, name);
    return sameSite ? std::string() : Format(kWrongLink, kRoom, name);
}

// Checks a room's two TK branches, the common folder and the variants folder, creating either if
// missing. A conflict in one branch skips that branch only. Variants are compared with the room's
// own site, so the room's link must be set beforehand.
bool ValidateRoomTK(TContext& ctx, TQsObject* roomSolution) {
    const std::string roomSite = LinkGuid(roomSolution, "site");
    if (TQsObject* common = GetOrCreateTKCommonFolder(roomSolution, *ctx.ErrTable)) {
        if (Cancelled()) return true;
        TQsObject* stage = ModelObject("oVEHandbookTKStagePWasteStream");
        // No stage object means no folder look-up at all, since the stage supplies the folder's
        // link and its name.
        if (TQsObject* folder = stage ? GetOrCreateTKFolder(common, stage, *ctx.ErrTable) : nullptr) {
            const auto variantList = Below(folder, "sectionTKWasteStreamPVariant");
            for (TQsObject* variant : variantList->list()) {
                if (Cancelled()) return true;
                std::string text = SectionVariantError(variant, roomSite);
                if (!text.empty()) ctx.ErrTable->Add(text, variant->name(), variant->guidText());
            }
        }
    }
    // Asked again before the next call, which may create a folder.
    if (Cancelled()) return true;
    if (TQsObject* variants = GetOrCreateTKVariantsFolder(roomSolution, *ctx.ErrTable)) {
        const auto variantList = Below(variants, "TKPVariant");
        for (TQsObject* variant : variantList->list()) {
            if (Cancelled()) return true;
            std::string site = LinkGuid(variant, "site");
            if (site.empty())
                ctx.ErrTable->Add(Format(kEmptyLink, kRoom, variant->name()), variant->name(), variant->guidText());
            else if (!utf8::SameText(site, roomSite))
                ctx.ErrTable->Add(Format(kWrongLink, kRoom, variant->name()), variant->name(), variant->guidText());
        }
    }
    return false;
}

// Declared ahead because it and ValidateBuildingLevel call each other: a building can hold further
// buildings, and each call goes one level down the snapshot.
bool ValidateBuilding(TContext& ctx, TQsObject* solution, TOIAEBuilding& building);

// Matches the building solutions below a parent with the buildings of one level and creates the
// missing ones when every solution matched.
bool ValidateBuildingLevel(TContext& ctx, TQsObject* parent, TOIAEBuildingList& buildings) {
    bool error = false;
    const auto solutionList = Children(parent, "buildingDesignSolutions");
    for (TQsObject* solution : solutionList->list()) {
        if (!Matches(solution, "Building", kBuilding, buildings, *ctx.ErrTable)) {
            error = true;
            continue;
        }
        std::string guid = LinkGuid(solution, "Building");
        Step(kBuilding, solution->name());
        if (Cancelled()) return true;
        // The dereference relies on Matches having just found this guid. The entry is used by
        // reference during the whole descent, so it is struck off only afterwards.
        if (ValidateBuilding(ctx, solution, *buildings.GetByGUID(guid))) return true;
        buildings.DeleteByGuid(guid);
    }
    if (error) return false;
    for (const auto& building : buildings) {
        Step(kBuilding, building->Name());
        if (Cancelled()) return true;
        TQsObject* solution = MakeModelObjectOrRaise(building->Name(), "buildingDesignSolutions", parent);
        // The building link is set before the descent, which then fills the new solution with
        // folders, marks, rooms and nested buildings from the snapshot entry.
        SetModelLink(solution, "Building", ObjectByGuid(building->GUID()));
        if (ValidateBuilding(ctx, solution, *building)) return true;
    }
    return false;
}

bool ValidateBuilding(TContext& ctx, TQsObject* solution, TOIAEBuilding& building) {
    TQsObject* previous = ctx.BuildingSolution;
    ctx.BuildingSolution = solution;
    // Puts the outer building back on every way out, early returns and exceptions included. While
    // B inside A is checked the context names B, and afterwards A again.
    struct TRestore {
        TContext& Ctx;
        TQsObject* Previous;
        ~TRestore() { Ctx.BuildingSolution = Previous; }
    } restore{ctx, previous};
    if (Cancelled()) return true;
    // The result is not needed: the call is there to create the folder or to record the conflict.
    SingleFolder(*Children(solution, "folderBuildingSolution"), solution, "folderBuildingSolution",
                 rsGeneralBuildingSolutions, "Папка общих решений по зданию", *ctx.ErrTable);
    if (Cancelled()) return true;
    // The candidate list is a temporary that ends with this statement, while the folder is used
    // further on, so the list must not own its objects.
    TQsObject* roomsFolder = SingleFolder(*Children(solution, "folderRoomSolutions"), solution, "folderRoomSolutions",
                                          rsRoomSolutions, "Папка решений по помещениям", *ctx.ErrTable);
    if (roomsFolder) {
        bool error = false;
        const auto markList = Below(roomsFolder, "folderMark");
        for (TQsObject* mark : markList->list()) {
            if (!Matches(mark, "Elevation", kMark, building.FloorList(), *ctx.ErrTable)) {
                error = true;
                continue;
            }
            std::string guid = LinkGuid(mark, "Elevation");
            Step(kMark, mark->name());
            if (Cancelled()) return true;
            if (ValidateRooms(ctx, mark, *building.FloorList().GetByGUID(guid))) return true;
            building.FloorList().DeleteByGuid(guid);
        }
        // Same rule as for rooms: one unmatched mark and no missing marks are created in this
        // building.
        if (!error) {
            for (const auto& floor : building.FloorList()) {
                Step(kMark, floor->Name());
                if (Cancelled()) return true;
                TQsObject* mark = MakeModelObjectOrRaise(floor->Name(), "folderMark", roomsFolder);
                SetModelLink(mark, "Elevation", ObjectByGuid(floor->GUID()));
                if (ValidateRooms(ctx, mark, *floor)) return true;
            }
        }
    }
    // Reached even when the rooms folder is in conflict or a mark did not match; nested buildings
    // do not depend on either.
    return ValidateBuildingLevel(ctx, solution, building.BuildingList());
}

void ShowError(const std::string& message) {
    // The lambda holds the message by reference, so Synchronize has to finish it before this
    // function returns.
    Dispatcher().Synchronize([&] { StyledMessageOk("Ошибка", message, sditError, sdatTalvir); });
}

}  // namespace

// Opens the progress dialog, takes the snapshot, checks the two project folders and descends into
// the buildings. Expected errors are caught here, so the dialog is closed at a single place and
// the outcome is chosen last.
TValidateOutcome ValidateProjectOutcome(TQsObject* Project, TValidateProjectErrorTable& ErrTable,
                                        TValidateProjectMode Mode) {
    TWaitProcessDialog::Start("Проверка проекта", "Идёт проверка проекта...", "Получение данных из ЦИМ");
    bool cancelled = false;
    bool failed = false;
    // The run asks for the same objects' parents several times (the facility's snapshot, the
    // folders' children); they are read once while it sends no change.
    const TQsParentsReuse parents;
    try {
        TContext ctx{Project, &ErrTable, Mode, nullptr};
        TQsObject* facility = Project->GetQsObjectLink(ModelAttGuid("projectObjectVE"));
        // Without a facility there is nothing to compare with, so the run ends here, before
        // anything is created.
        if (!facility) throw Exception("Не найден объект проектирования проекта \"" + Project->name() + "\"");
        TOIAEProject snapshot(TOIAEProjectMode::pmFull, facility->guidText(), facility->name());
        // The extra step stands for loading the snapshot: with a count of 40 the maximum is 41,
        // and the next line takes the first step.
        TWaitProcessDialog::SetProgressMax(snapshot.GetTotalObjectCount() + 1);
        TWaitProcessDialog::IncProgressPos();

        Info("Папка общепроектных решений");
        if (Cancelled()) {
            cancelled = true;
        } else {
            SingleFolder(*Below(Project, "folderGeneralSolution"), Project, "folderGeneralSolution",
                         rsGeneralProjectSolutions, "Папка общепроектных решений", ErrTable);
            Info("Папка решений по зданиям");
            if (Cancelled()) {
                // When several such folders exist this is null: the buildings are not checked, but
                // the run ends as voDone with the conflict row in the table.
                cancelled = true;
            } else if (TQsObject* folder = SingleFolder(*Below(Project, "folderBuildingsSolutions"), Project,
                                                        "folderBuildingsSolutions", rsBuildingSolutions,
                                                        "Папка решений по зданиям", ErrTable)) {
                cancelled = ValidateBuildingLevel(ctx, folder, snapshot.BuildingList());
            }
        }
    } catch (const std::exception& e) {
        // An error outranks a cancellation, so the outcome is voFailed in either case.
        cancelled = false;
        failed = true;
        ShowError(e.what());
    }
    TWaitProcessDialog::Stop();
    if (failed) return TValidateOutcome::voFailed;
    return cancelled ? TValidateOutcome::voCancelled : TValidateOutcome::voDone;
}

bool ValidateProject(TQsObject* Project, TValidateProjectErrorTable& ErrTable, TValidateProjectMode Mode) {
    return ValidateProjectOutcome(Project, ErrTable, Mode) == TValidateOutcome::voCancelled;
}

int32_t CheckProjectAttributes(TQsObject* Project) {
    bool noFacility = !Project->GetQsObjectLinkActual(ModelAttGuid("projectObjectVE"));
    bool noStage = !Project->GetQsObjectLinkActual(ModelAttGuid("DesignStageVE"));
    // The two flags add up without overlap: a filled facility and an empty stage give 0 + 2 = 2,
    // the code ProjectAttributesMessage turns into the text about the stage.
    return (noFacility ? 1 : 0) + (noStage ? 2 : 0);
}

std::string ProjectAttributesMessage(int32_t Code, const std::string& ProjectName) {
    const char* one = "Для продолжения работы с проектом \"%s\" необходимо заполнить атрибут \"%s\" в ЦИМ.";
    switch (Code) {
        case 1: return Format(one, ProjectName, "Объект проектирования");
        case 2: return Format(one, ProjectName, "Стадия проектирования");
        case 3:
            return Format(
                "Для продолжения работы с проектом \"%s\" необходимо заполнить атрибуты \"%s\" и \"%s\" в ЦИМ.",
                ProjectName, "Объект проектирования", "Стадия проектирования");
        default: return {};
    }
}

std::unique_ptr<TQsObjList> GetObjectListByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID) {
    auto found = FindObjectsByRootAndClass(RootGUID, ClassGUID);
    auto list = std::make_unique<TQsObjList>("");
    for (TQsObject* obj : *found) list->Append(obj);
    return list;
}

// Runs the search over the whole subtree and then drops what is not directly under the root, so it
// saves no server work compared with GetObjectListByRootAndClass. Objects without a parent are
// dropped too.
std::unique_ptr<TQsObjList> GetChildObjectsByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID) {
    auto found = FindObjectsByRootAndClass(RootGUID, ClassGUID);
    auto list = std::make_unique<TQsObjList>("");
    for (TQsObject* obj : *found)
        if (TQsObject* parent = obj->parent(); parent && utf8::SameText(parent->guidText(), RootGUID))
            list->Append(obj);
    return list;
}

std::unique_ptr<TQsObjList> GetObjectListBySectionLink(const std::string& RootGUID, const std::string& ClassGUID,
                                                       const std::string& SectionGUID) {
    auto found = FindObjectsByRootAndClass(RootGUID, ClassGUID);
    auto list = std::make_unique<TQsObjList>("");
    const std::string att = ModelAttGuid("SectionTKPAtt");
    for (TQsObject* obj : *found)
        if (utf8::SameText(QsVariantToText(obj->GetValue(att)), SectionGUID)) list->Append(obj);
    return list;
}

TQsObject* GetOrCreateTKCommonFolder(TQsObject* RoomSolution, TValidateProjectErrorTable& ErrTable) {
    return SingleFolder(*Children(RoomSolution, "folderTKCommon"), RoomSolution, "folderTKCommon",
                        rsTechPassportChapters, "Общая папка разделов тех. паспорта", ErrTable);
}

TQsObject* GetOrCreateTKVariantsFolder(TQsObject* RoomSolution, TValidateProjectErrorTable& ErrTable) {
    return SingleFolder(*Children(RoomSolution, "folderTKVariants"), RoomSolution, "folderTKVariants", rsTechPassport,
                        "Папка тех. паспорта", ErrTable);
}

// Several TK folders can lie under one common folder, so candidates are narrowed by their stage
// link first; a conflict means two folders for the same stage. A new folder takes the stage's
// name.
TQsObject* GetOrCreateTKFolder(TQsObject* CommonFolder, TQsObject* Stage, TValidateProjectErrorTable& ErrTable) {
    auto candidates = GetObjectListBySectionLink(CommonFolder->guidText(), ModelClsGuid("folderTK"), Stage->guidText());
    return SingleFolder(*candidates, CommonFolder, "folderTK", Stage->name(), Stage->name(), ErrTable, Stage);
}

}  // namespace cvp
