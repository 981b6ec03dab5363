#pragma once
// `TMeasurePoint`: a point of a planned radiation measurement in a room as an `Ostrand` object:
// X, Y and an optional Z, and a kind of planned measurement (alpha, beta, gamma, smear, sample, or
// none). In the room's drawing it is a symbol cell of its kind at its position with a label that
// faces the viewer, and it can show dimension lines to its anchor points. `Convert` gives the point
// a new kind and a copy of that kind's symbol cell; a point loaded without a cell takes the symbol
// of its kind. The point search list (`TSearchPoints`) loads and lists the points by kind.
//
// A change of the kind through the point list is announced on the bus (message type
// `TMeasurePoint`, the point itself).
#include "engine/foundation/Types3D.h"
#include "infosystem/uQsCore.h"
#include "workspace/uCvCad.h"
#include "workspace/uWorkspaceObject.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TPLCell;
class TPLDimension;
class TPLText;

class TMeasurePoint : public TWorkspaceObject {
public:
    explicit TMeasurePoint(const TQsObjectArgs& args);
    ~TMeasurePoint() override;

    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::MeasurePoint; }

    TPLCell* Cell() const { return FCell; }
    TPLText* TextObj() const { return FTextObj; }
    const std::string& ClassMeasureKind() const { return FClassMeasureKind; }
    TQsObject* RelatedObject() const { return FRelatedObject; }
    void SetRelatedObject(TQsObject* value) { FRelatedObject = value; }
    bool RelatedObjectHighlightEnabled = false;
    // The anchor dimensions last shown.
    const std::vector<std::unique_ptr<TPLDimension>>& Lines() const { return FLines; }

    // The coordinates; Null when missing. Setting Null for X or Y changes nothing; a Null Z puts
    // the symbol on the model's floor.
    TQsVariant X() const;
    TQsVariant Y() const;
    TQsVariant Z() const;
    void SetX(const TQsVariant& value);
    void SetY(const TQsVariant& value);
    void SetZ(const TQsVariant& value);
    bool ZExists() const;
    // The name of the kind object; "Без вида план. измерений" without one.
    std::string MeasuresKind();
    // The anchor-line objects (attributes "AttachPointX", "AttachPointY", "AttachPointZ").
    std::vector<TQsObject*> AnchorLines();

    void SetSelected(bool Value) override;
    void SetFocused(bool Value) override;
    void Select(bool aSelect) override;
    // Places the symbol and the label in the document; nothing while X or Y is missing.
    void Load(TPLFile* aOwner) override;
    void RemoveFromFile() override;
    // The symbol to the level named like the point's kind and the label to the kind's label level
    // (both made when missing).
    void SetLayers() override;
    void ConvertLayers();
    void FitCallout(IView* aView, TPLFile*) override { FitCallout(aView); }
    // Turns the label to the viewer, places it above the symbol and draws it once.
    void FitCallout(IView* aView);
    void Draw(IView* aView, const TVector4F& aColor) override;
    void DrawLinkedObject(IView* aView);
    // Builds (aShow) or drops the dimensions to the anchor points; the one numbered aIdx is
    // drawn thick and red.
    void ShowAnchorLines(bool aShow, int aIdx);
    // Gives the point the kind of that object and a copy of the kind's symbol cell; false when no
    // kind has that name or the point has no document or cell. The next `Load` places the cell.
    bool Convert(TQsObject* aNewMeasureKindObj);
    // Moves the symbol to the stored coordinates, or to the vector.
    void UpdateOrigin();
    void UpdateOrigin(const TVector3D& at);

    // The label of an anchor distance: below 200 in centimetres ("15 см"), else metres with one
    // decimal ("12.3 м", the process's decimal separator).
    static std::string AnchorLabel(double distance);
    // The index (0 to 5) of the kind's text; -1 for another text.
    static int MeasureKindIndex(const std::string& kind);
    static TVexaElementSubType KindSubType(int index);

private:
    double Coordinate(const char* attKey) const;
    TVector3D Position() const;
    void MoveCell();

    TPLCell* FCell = nullptr;           // the document's once loaded
    std::unique_ptr<TPLCell> FNewCell;  // given by Convert, not placed yet
    TPLText* FTextObj = nullptr;
    double FDist = 0;
    std::string FClassMeasureKind;
    TQsObject* FRelatedObject = nullptr;
    std::vector<std::unique_ptr<TPLDimension>> FLines;
};

// The symbol cell of a measure kind: the one the workspace parameters hold under the kind's text,
// else a small marker of the kind made once and kept there.
TPLCell* MeasureKindSymbol(const std::string& kind);

}  // namespace cvp
