// TKM3TCell: the plant cell (etKM3TCell), the parametric 3D cell of a plant model: a cell
// with attributes, parameters, the ID of its object in the plant model store (ModelID), kind
// flags and a non-owning list of the ports in its sub-element tree, on which picking, grips,
// orientation and routing work. The section and equipment cells derive from it.
//
// Record: the cell's record, then the attribute list, ModelID, NeedModelUpdate and, by
// version, NonScript and Mirrored (versions 0 and above 5), the parameter flag and the
// parameter list (versions 0 and above 8).
#pragma once

#include <vector>

#include "engine/cells/PLCell.h"
#include "engine/foundation/KM3TAttrList.h"

namespace cvp {

class TPLPort;
class TRouteElement;

class TKM3TCell : public TPLCell {
public:
    TKM3TCell();
    TKM3TCell(const std::string& CellName, const TVector3D& Origin);
    ~TKM3TCell() override;

    bool NeedModelUpdate() const { return FNeedModelUpdate; }
    void SetNeedModelUpdate(bool v) { FNeedModelUpdate = v; }
    TKM3TAttrList& Attributes() { return FAT; }
    const TKM3TAttrList& Attributes() const { return FAT; }
    TKM3TAttrList& Params() { return FPL; }
    const TKM3TAttrList& Params() const { return FPL; }

    // --- ports ------------------------------------------------------------------------
    int PortsCount() const { return FPorts.Count(); }
    std::vector<TPLPort*> GetPorts() const;
    TPLPort* GetPort(int index) const;
    TPLPort* GetPortByName(const std::string& pname) const;
    int GetPortIndex(const TPLPort* aport) const;
    // Hands aport back when it could not be placed (a negative index, or the port at ind is
    // not a direct sub-element).
    std::unique_ptr<TPLPort> InsertPort(std::unique_ptr<TPLPort> aport, int ind);
    void AddPort(TPLPort* port);
    // Unlists port here and, when it was listed, in the nearest plant cell above.
    void RemovePort(TPLPort* port);
    // Unlists port here only.
    void DropPort(TPLPort* port);
    void CollectPorts();

    // --- picking (global coordinates) --------------------------------------------------
    TPLPort* GetNearestPort(const TVector3D& pt, double prec, double& min_dist) const;
    TPLPort* GetNearestPort2(const TVector3D& ray_point, const TVector3D& ray_dir, double prec, double& min_dist) const;
    TPLPort* GetNearestPort3(const TVector3D& ray_point, const TVector3D& ray_dir, double prec, TVector3D& np,
                             double tlr) const;
    TVector3D GetNearestAxePoint(const TVector3D& ray_point, const TVector3D& ray_dir, double prec,
                                 TPLPort*& nprt) const;

    void AssignIDs();
    void OrientByPort(TPLPort* aport, TPLPort* target_port);
    void OrientByPort2(TPLPort* aport, TPLPort* target_port, const TVector3D& point, const TVector3D& vdir);
    // The cell is a nozzle: its "CLASS" attribute's value, upper-cased, is "PIPING_NOZZLE".
    bool IsNozzle() const;

    std::int32_t ClassId = -1;
    std::int32_t CategoryId = -1;
    std::int32_t ModelID = 0;
    std::int32_t FeatureType = 0;
    bool NonScript = false;
    bool Mirrored = false;
    bool Routable = false;
    bool IsLinear = false;
    bool Rotatably = false;
    bool Processed = false;
    TRouteElement* RE = nullptr;  // not owned
    TVector3D temp_orgn;

    // TPLCell
    void SetIsModified(bool Value) override;
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    double CalcArea(std::uint16_t el_aspect, bool only_lateral, bool rng_area, bool sum_rng) const override;
    double CalcVolume(std::uint16_t el_aspect, double shell_thickness, bool only_lateral, bool rng_volume,
                      bool sum_rng) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void ClearGeometry() override;
    void GenerateGraphics() override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    std::vector<std::unique_ptr<TPLElement>> Clear() override;
    void ClearObjects() override;
    const char* KindWord() const override { return "KM3TCell"; }
    void FillKindProperties(TKindProperties& p) const override;

protected:
    void CopyPlantFieldsTo(TKM3TCell& c) const;
    // The plant cell's record without the size patch (for the kinds that extend it).
    int WritePlantRecord(TStream& Stream, int version);
    void ReadPlantRecord(TStream& Stream, int version);
    double MeasureLinear(std::uint16_t el_aspect, bool sum_rng, bool volume) const;

    bool FNeedModelUpdate = false;
    bool FUseParameters = false;
    TStream* FatStream = nullptr;  // not owned
    TKM3TAttrList FAT;
    TKM3TAttrList FPL;
    TElements FPorts;
};

}  // namespace cvp
