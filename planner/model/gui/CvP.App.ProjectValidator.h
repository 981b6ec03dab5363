#pragma once
// Project validation: compares a planner project on the server with the facility model it was made
// for (a full snapshot of its facility object) and brings the two into line — every solution
// matched with its facility object through its link, unmatched or ambiguous objects recorded in the
// error table, missing but certain links filled in, missing solutions and folders created.
// `vpmFast` checks down to the room solutions; `vpmFull` also the TK folders and TK variants of
// every room. Runs on a worker under the progress dialog and can be cancelled there.
// Also: the project-attribute check the start dialog runs first, and the folder look-ups of the
// project tree.
#include <cstdint>
#include <memory>
#include <string>

namespace cvp {

class TQsObject;
class TQsObjList;
class TValidateProjectErrorTable;

enum TValidateProjectMode { vpmFast, vpmFull };

// True when the run was cancelled. Errors of the server are shown ("Ошибка") and end the run
// as not cancelled; the rows found so far stay in the table.
bool ValidateProject(TQsObject* Project, TValidateProjectErrorTable& ErrTable, TValidateProjectMode Mode);
// The same run with its three outcomes: a run that an error ended (shown as above) is voFailed,
// so that a caller does not take it for a clean check.
enum class TValidateOutcome { voDone, voCancelled, voFailed };
TValidateOutcome ValidateProjectOutcome(TQsObject* Project, TValidateProjectErrorTable& ErrTable,
                                        TValidateProjectMode Mode);

// 0 when `projectObjectVE` and `DesignStageVE` both hold an object (read afresh); 1 when only the
// first is empty, 2 when only the second, 3 when both.
int32_t CheckProjectAttributes(TQsObject* Project);
// The message for a code of CheckProjectAttributes; empty for 0.
std::string ProjectAttributesMessage(int32_t Code, const std::string& ProjectName);

// All objects of the class anywhere below the root.
std::unique_ptr<TQsObjList> GetObjectListByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID);
// The same, only the root's children.
std::unique_ptr<TQsObjList> GetChildObjectsByRootAndClass(const std::string& RootGUID, const std::string& ClassGUID);
// The objects of the class below the root whose `SectionTKPAtt` links the object of SectionGUID.
std::unique_ptr<TQsObjList> GetObjectListBySectionLink(const std::string& RootGUID, const std::string& ClassGUID,
                                                       const std::string& SectionGUID);

// The one folder of its kind: made when missing; null (and a conflict row) when there are several.
TQsObject* GetOrCreateTKCommonFolder(TQsObject* RoomSolution, TValidateProjectErrorTable& ErrTable);
TQsObject* GetOrCreateTKVariantsFolder(TQsObject* RoomSolution, TValidateProjectErrorTable& ErrTable);
TQsObject* GetOrCreateTKFolder(TQsObject* CommonFolder, TQsObject* Stage, TValidateProjectErrorTable& ErrTable);

}  // namespace cvp
