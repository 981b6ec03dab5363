#pragma once
// The design units window's state without Qt: the drawing's master and sub unit being chosen (a
// sub unit is never larger than the master), the names the two lists offer, the user's own units
// (the application's from the fifth on) as rows, and the checks of an edited unit. Nothing reaches
// the drawing or the application until Units and the chosen pair are applied.
#include "engine/foundation/Types3D.h"

#include <string>
#include <vector>

namespace cvp {

// The ratio as the window shows it: below 0.001 fixed with 7 decimals, else up to 15
// significant digits.
std::string DesignUnitsRatioText(double master, double sub);

class TDesignUnitRows {
public:
    static constexpr int BuiltIn = 4;

    // From the application's units and the drawing's pair; no row is focused.
    void Build(const TDesignUnitsCollection& stored, const TDesignUnits& drawing);
    int Count() const { return static_cast<int>(FRows.size()); }
    // An empty unit for a row out of range.
    const TDesignUnit& Row(int row) const;
    const TDesignUnit& Master() const { return FMaster; }
    const TDesignUnit& Sub() const { return FSub; }
    // What the master and sub lists offer.
    const std::vector<std::string>& MasterNames() const { return FMasterNames; }
    const std::vector<std::string>& SubNames() const { return FSubNames; }

    // The master list's entry: a built-in unit, or from the fifth on a row; the sub units become
    // the stored ones not larger than it, and a sub unit no longer among them becomes the master.
    void ChooseMaster(int index, const TDesignUnitsCollection& stored);
    // The sub unit of that name: a stored one, else a row's.
    void ChooseSub(const std::string& name, const TDesignUnitsCollection& stored);

    // The checks of the focused row's editors: a name another row holds is taken; Apply needs a
    // focused row, a free name and a size above 0.
    void Focus(int row);
    int Focused() const { return FFocused; }
    bool NameTaken() const { return FTaken; }
    bool CanApply() const { return FCanApply; }
    void EditName(const std::string& name, double size);
    // A change of the symbol or the size.
    void EditSize(double size);
    // Stores the edited unit in the focused row; refused (false) without a focused row, for an
    // empty or taken name or a size of 0 or less.
    bool Apply(const std::string& name, const std::string& shortName, double size);

    // A new row "<base><n>" (the smallest n no row's name holds), symbol "<shortBase><n>", size 1,
    // offered by both lists and focused.
    void Add(const std::string& base, const std::string& shortBase);
    // Takes the focused row out of the rows and the lists; the row below it (else above) is
    // focused.
    void Delete();
    // The application's units as applied: the built-in ones, then the rows.
    TDesignUnitsCollection Units(const TDesignUnitsCollection& stored) const;

private:
    void FillSubNames(const TDesignUnitsCollection& stored);

    std::vector<TDesignUnit> FRows;
    std::vector<std::string> FMasterNames, FSubNames;
    TDesignUnit FMaster, FSub;
    int FFocused = -1;
    bool FTaken = false, FCanApply = false;
};

}  // namespace cvp
