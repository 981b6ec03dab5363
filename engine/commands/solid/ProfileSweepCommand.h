#pragma once
// The base of the commands that sweep a picked profile into a solid (extrusion, revolution): the
// panel's element type and "Сохранять профиль", the pick of a planar profile of the active
// drawing, the reset (back to picking while points are given, else the end of the command), the
// change of the active drawing (the profile is given up) and the registration of the element
// made in place of the profile.
#include "engine/commands/panel/CommandPanel.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <string>

namespace cvp {

class TProfileSweepCommand : public TPickElementCommand {
public:
    struct TSweepPanel : TCommandPanel {
        explicit TSweepPanel(const std::string& caption);
        TPanelList TypeCB;
        TPanelCheck KeepProfileChB;
    };
    ~TProfileSweepCommand() override;
    void TypeCloseUp(int index);

protected:
    // The panel starts with the type list; the command adds its own controls, then
    // AddKeepProfile. filter: the kinds of profile it takes.
    TProfileSweepCommand(std::unique_ptr<TSweepPanel> panel, TElementTypeSet filter);
    void AddKeepProfile();
    void StartPicking();
    // The confirmed pick as the profile, with the normal of its plane; false, with the refusal
    // on the info line, when it cannot be one (picking goes on).
    bool TakeProfile(TVector3F& normal);
    // The element made registered in place of the profile (which stays when asked), as one undo
    // operation of that name.
    void RegisterMade(const std::string& opName, std::unique_ptr<TPLElement> made);
    // "3DElementType" and "KeepProfile" stored.
    void StoreCommon();
    // Points are being given for the profile; dropping them returns to picking.
    virtual bool UnderWay() const = 0;
    virtual void Abandon() = 0;

    bool is_solid = true;
    std::int32_t FProfileId = 0;

private:
    TSweepPanel* FSweep = nullptr;
    TElementTypeSet FFilter;
};

}  // namespace cvp
