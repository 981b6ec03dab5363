#pragma once
// Flow fill: the automatic distribution of a room's dismantled elements over the waste flows of
// one TK variant. Started only through the TK variant's `Autofill`.
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cvp {

class ITavFlow;
class TFlowGroupRow;
class TQsObject;

class TMorphologyHandbook {
public:
    // The handbook's morphologies that list the material; empty when there are none.
    static std::vector<TQsObject*> Find(TQsObject* AMaterial);
    // Find, asked once per material for the life of this handbook (one run over a room).
    const std::vector<TQsObject*>& FindOnce(TQsObject* AMaterial);

private:
    std::map<const TQsObject*, std::vector<TQsObject*>> FFound;
};

// The morphologies of an object: its own, else those of its material (possibly none); absent when
// it has neither. With a handbook, a material's morphologies are read through it.
std::optional<std::set<TQsObject*>> GetMorphologyList(TQsObject* Obj, TMorphologyHandbook* AHandbook = nullptr);

class TFlowFill {
public:
    // One run over the TK variant's room; the caller owns the properties and the summary. Errors of
    // the information-system client and of the table manager pass to the caller.
    static void Execute(TCvPTKFlow* ATKFlow, const TCvPTKFlowFillProperties& AProperties,
                        const TCvPProgressEvent& AOnProgress, TFlowfillSummary* ASummary);

    // The non-dismantled engineering systems and system types; a null entry never matches.
    class TUnmountedSystems {
    public:
        explicit TUnmountedSystems(const TTKUnmountProperties& AProperties);
        bool IsUnmounted(TQsObject* Obj) const;

    private:
        std::set<const TQsObject*> FSystems;
        std::set<const TQsObject*> FTypes;
    };

    // The element classes two levels below `technologicalElement`: class GUID -> its child GUIDs.
    class TOIAESubClasses {
    public:
        TOIAESubClasses();
        bool Has(const std::string& BaseClass, const std::string& Guid) const;

    private:
        std::map<std::string, std::set<std::string>> FClasses;  // lower-case GUID texts
    };

    // Distributes one leaf object.
    void AddRow(TQsObject* Obj);

    ~TFlowFill();

private:
    TFlowFill(TCvPTKFlow* ATKFlow, const TCvPTKFlowFillProperties& AProperties, const TCvPProgressEvent& AOnProgress,
              TFlowfillSummary* ASummary);
    void InternalExecute();
    void FillChildren(TQsObject* Obj);
    void ReportProgress(TCvPObject* Obj);
    TQsObject* GetWasteFlow(TQsObject* Obj);
    bool FlowFits(TCvPWasteFlow* AFlow, TQsObject* Obj, TQsObject* ACategory);
    bool CheckCategory(TCvPWasteFlow* AFlow, TQsObject* Obj, TQsObject* ACategory);
    bool CheckMorphology(TCvPWasteFlow* AFlow, TQsObject* Obj);
    bool CheckSubclass(TQsObject* Obj, TQsObject* ACls) const;
    // Creates the rows the walk made, one after the other, and links the elements it gave each
    // row, reporting each row written (AWritten gets its object); false when the receiver stopped
    // the run between two rows. A failure lists what was written.
    bool WriteRows(std::vector<TQsObject*>& AWritten);
    void ReportWriting(TQsObject* ARow);
    // The run stopped: what it journaled is taken back and the journal says what it left.
    void Stopped(const TFlowfillSummary::TMark& AJournal);

    std::shared_ptr<ITavFlow> FFlow;
    TCvPTKFlow* FTKFlow;
    std::unique_ptr<TOIAESubClasses> FSubClasses;
    TCvPProgressEvent FOnProgress;
    TCvPProgress FProgress;
    int32_t FCount = 1;
    int32_t FCurrent = 0;
    const TCvPTKFlowFillProperties& FProperties;
    std::unique_ptr<TUnmountedSystems> FUnmountedSystems;
    TFlowfillSummary* FSummary;
    TMorphologyHandbook FHandbook;  // the materials' morphologies, read once per run
    // the group rows in the order the walk reached them, each with its elements in walk order
    std::vector<std::pair<TFlowGroupRow*, std::vector<TQsObject*>>> FRowElements;
    std::map<TFlowGroupRow*, std::size_t> FRowIndex;  // group row -> its place in FRowElements
};

// Recomputes and stores the primary solid-waste category of a facility element; false for an
// object that is not one (kept apart: the workspace's headers and the model's do not mix).
bool UpdateFacilityElementCategory(TQsObject* Obj);

// "name (GUID)", or "[nil]".
std::string ObjectDescription(const TQsObject* Obj);

}  // namespace cvp
