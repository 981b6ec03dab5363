#pragma once
// Finds with one search which rooms of a project already hold a TK variant (or technological
// map) of a given name: every variant object below the project is assigned to the room whose
// facility link `site` has the same value.
#include <map>
#include <string>
#include <vector>

namespace cvp {

class TCvPProject;
class TCvPRoom;
class TCvPBuildingOwner;
class TQsObject;

class TSpeedVariantTest {
public:
    explicit TSpeedVariantTest(TCvPProject* AProject);
    ~TSpeedVariantTest();
    TSpeedVariantTest(const TSpeedVariantTest&) = delete;
    TSpeedVariantTest& operator=(const TSpeedVariantTest&) = delete;

    // Forgets every recorded name.
    void Clear();
    // Searches the objects of the classes below the project and records their names per room,
    // adding to what is held. False when an object matched no room; the objects after it are
    // then not assigned. Errors of the client propagate; the names recorded stay.
    bool FillData(const std::vector<std::string>& AClassGuids);
    // True when a name recorded for the room equals aVariant regardless of letter case.
    bool VariantExist(const TCvPRoom* ARoom, const std::string& aVariant) const;

private:
    TCvPRoom* FindRoom(TCvPBuildingOwner& owner, const std::string& site) const;

    std::map<const TCvPRoom*, std::vector<std::string>> FRoomList;
    TCvPProject* FProject;
};

}
