/*
 * Keeps the editing state behind a list of design units: the chosen master and sub unit, the
 * user's units as rows, and the names offered for both choices. Build loads it, Focus selects a
 * row, EditName and EditSize work out whether the edit can be applied, and Apply, Add and Delete
 * change the rows. Units then joins the first stored units with the rows. Rows and names are tied
 * by one index rule: entry i + BuiltIn of FMasterNames belongs to row i.
 */
#include "engine/annotation/DesignUnitRows.h"

#include "platform/Format.h"
#include "platform/FormatFloat.h"

#include <algorithm>

namespace cvp {

namespace {

// Two unit sizes this close are one.
constexpr double kSizeSlack = 1e-4;

// A unit may be the sub unit of master when it is not larger.
bool SubUnitOf(const TDesignUnit& u, const TDesignUnit& master) { return u.KWU - master.KWU < kSizeSlack; }

}  // namespace

// A sub size of 0 gives ratio 0, shown as "0.0000000", instead of a division by zero. Master 1 and
// sub 4000 give 0.00025, shown as "0.0002500".
std::string DesignUnitsRatioText(double master, double sub) {
    const double r = sub != 0 ? master / sub : 0;
    if (r < 0.001) return Format("%.7f", r);
    return FloatToGeneral(r);
}

void TDesignUnitRows::Build(const TDesignUnitsCollection& stored, const TDesignUnits& drawing) {
    FMaster = drawing.Master;
    FSub = drawing.Sub;
    FRows.clear();
    FMasterNames.clear();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        FMasterNames.push_back(stored[i].Name);
        if (i >= static_cast<std::size_t>(BuiltIn)) FRows.push_back(stored[i]);
    }
    FillSubNames(stored);
    FFocused = -1;
    FTaken = FCanApply = false;
}

const TDesignUnit& TDesignUnitRows::Row(int row) const {
    static const TDesignUnit none;
    return row >= 0 && row < Count() ? FRows[static_cast<std::size_t>(row)] : none;
}

void TDesignUnitRows::FillSubNames(const TDesignUnitsCollection& stored) {
    FSubNames.clear();
    for (const TDesignUnit& u : stored)
        if (SubUnitOf(u, FMaster)) FSubNames.push_back(u.Name);
}

// Index 5 means row 1, as BuiltIn is 4. FMaster receives a copy, so a later Apply to that row
// leaves the chosen master as it was.
void TDesignUnitRows::ChooseMaster(int index, const TDesignUnitsCollection& stored) {
    if (index < 0) return;
    if (index >= BuiltIn)
        FMaster = Row(index - BuiltIn);
    else if (index < static_cast<int>(stored.size()))
        FMaster = stored[static_cast<std::size_t>(index)];
    // Must come after the change of FMaster, whose size decides which names are kept, and before
    // FSub's name is looked up among them.
    FillSubNames(stored);
    if (std::find(FSubNames.begin(), FSubNames.end(), FSub.Name) == FSubNames.end()) FSub = FMaster;
}

void TDesignUnitRows::ChooseSub(const std::string& name, const TDesignUnitsCollection& stored) {
    for (const TDesignUnit& u : stored)
        if (u.Name == name) {
            FSub = u;
            return;
        }
    for (const TDesignUnit& u : FRows)
        if (u.Name == name) {
            FSub = u;
            return;
        }
}

void TDesignUnitRows::Focus(int row) {
    FFocused = row >= 0 && row < Count() ? row : -1;
    FTaken = FCanApply = false;
}

// The focused row's own name is no clash. EditSize and Apply rely on the FTaken left here and do
// not compare names again, so the final name must pass through this method first.
void TDesignUnitRows::EditName(const std::string& name, double size) {
    if (FFocused < 0) return;
    FTaken = false;
    if (name != FRows[static_cast<std::size_t>(FFocused)].Name)
        for (int r = 0; r < Count() && !FTaken; ++r)
            FTaken = r != FFocused && FRows[static_cast<std::size_t>(r)].Name == name;
    FCanApply = !FTaken && !name.empty() && size > 0;
}

void TDesignUnitRows::EditSize(double size) { FCanApply = FFocused >= 0 && !FTaken && size > 0; }

bool TDesignUnitRows::Apply(const std::string& name, const std::string& shortName, double size) {
    FCanApply = false;
    // A unit without a positive size would make every ratio with it meaningless.
    if (FFocused < 0 || size <= 0 || name.empty() || FTaken) return false;
    FRows[static_cast<std::size_t>(FFocused)] = {name, shortName, size};
    return true;
}

// With rows "U1" and "U3" and base "U" the new row is "U2".
void TDesignUnitRows::Add(const std::string& base, const std::string& shortBase) {
    int n = 1;
    for (;; ++n) {
        bool used = false;
        for (const TDesignUnit& u : FRows) used = used || u.Name == base + std::to_string(n);
        if (!used) break;
    }
    const std::string name = base + std::to_string(n);
    FRows.push_back({name, shortBase + std::to_string(n), 1.0});
    FMasterNames.push_back(name);
    FSubNames.push_back(name);
    Focus(Count() - 1);
}

void TDesignUnitRows::Delete() {
    if (FFocused < 0) return;
    const std::string name = FRows[static_cast<std::size_t>(FFocused)].Name;
    if (static_cast<std::size_t>(FFocused + BuiltIn) < FMasterNames.size())
        FMasterNames.erase(FMasterNames.begin() + FFocused + BuiltIn);
    if (auto s = std::find(FSubNames.begin(), FSubNames.end(), name); s != FSubNames.end()) FSubNames.erase(s);
    FRows.erase(FRows.begin() + FFocused);
    // The rows have already shrunk: deleting the last of three gives min(2, 1) = 1, and deleting
    // the sole row gives -1, no focus.
    Focus(std::min(FFocused, Count() - 1));
}

TDesignUnitsCollection TDesignUnitRows::Units(const TDesignUnitsCollection& stored) const {
    TDesignUnitsCollection units(
        stored.begin(), stored.begin() + std::min<std::size_t>(static_cast<std::size_t>(BuiltIn), stored.size()));
    units.insert(units.end(), FRows.begin(), FRows.end());
    return units;
}

}  // namespace cvp
