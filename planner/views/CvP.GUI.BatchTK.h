#pragma once
// The batch TK wizard's gathered settings (`TBatchTKProperties`) and the journal of its run: one
// line per room, empty error for a success.
#include "planner/model/CvP.APP.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

// A page refuses to be left (silently: it shows why itself).
CVP_DECLARE_EXCEPTION(EWizardAbort, Exception);

class TTKResult {
public:
    TTKResult(TCvPRoom* ARoom, std::string AError) : FRoom(ARoom), FError(std::move(AError)) {}
    TCvPRoom* Room() const { return FRoom; }
    const std::string& Error() const { return FError; }

private:
    TCvPRoom* FRoom;
    std::string FError;
};

class TTKJournal {
public:
    void Add(TCvPRoom* ARoom, const std::string& AError);
    int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
    // Raises std::out_of_range outside 0..Count()-1.
    const TTKResult& Lines(int32_t Idx) const { return *FLines.at(static_cast<std::size_t>(Idx)); }
    int32_t SuccessCount() const { return FSuccessCount; }

private:
    std::vector<std::unique_ptr<TTKResult>> FLines;
    int32_t FSuccessCount = 0;
};

class TBatchTKProperties {
public:
    const std::string& TemplateName() const { return FTemplateName; }
    void SetTemplateName(std::string value) { FTemplateName = std::move(value); }
    TTKJournal& Journal() { return FJournal; }

    std::vector<TCvPRoom*> Rooms;  // the ticked rooms, in tree order
    TCvPGeneralSolutionVariant* Base = nullptr;
    TTKUnmountProperties Unmount;
    TCvPTKFlowFillMode Mode = ffmKIRO;

private:
    std::string FTemplateName;
    TTKJournal FJournal;
};

class IBatchTKWizard {
public:
    virtual ~IBatchTKWizard() = default;
    virtual TBatchTKProperties& Properties() = 0;
};

}  // namespace cvp
