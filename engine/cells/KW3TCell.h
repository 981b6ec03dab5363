// TKW3TCell: the equipment cell (etKW3TCell), a plant cell that keeps a non-owning list of
// its nozzles: the plant cells of its sub-element tree whose "CLASS" attribute has the
// value "PIPING_NOZZLE" (any case). Its record is the plant cell's.
#pragma once

#include "engine/cells/KM3TCell.h"

namespace cvp {

class TKW3TCell : public TKM3TCell {
public:
    TKW3TCell();
    TKW3TCell(const std::string& CellName, const TVector3D& Origin);

    int NozzlesCount() const { return FNozzles.Count(); }
    TKM3TCell* GetNozzle(int index) const;
    // Case-insensitive.
    TKM3TCell* GetNozzleByName(const std::string& nname) const;
    // The new index; -1 when already listed.
    int AddNozzle(TKM3TCell* nozzle);
    // Unlists nozzle here and, when it was listed, in the nearest equipment cell above.
    void RemoveNozzle(TKM3TCell* nozzle);
    // Unlists nozzle here only.
    void DropNozzle(TKM3TCell* nozzle) { FNozzles.Delete(nozzle); }
    void CollectNozzles();

    void GenerateGraphics() override;
    std::vector<std::unique_ptr<TPLElement>> Clear() override;
    void ClearObjects() override;
    const char* KindWord() const override { return "KW3TCell"; }

private:
    TElements FNozzles;
};

}  // namespace cvp
