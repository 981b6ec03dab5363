/*
 * Ties a stored measurement point to its drawing, a symbol cell and a text label held by a
 * document. Load takes the symbol Convert left in FNewCell, or else a copy from MeasureKindSymbol,
 * and registers it with the label; RemoveFromFile undoes that and lets Load run again. The
 * coordinate setters write the attribute first and then move the cell, because the position is
 * read back from the attributes. The label does not move with the cell: FitCallout places it anew
 * when it draws it. Anchor dimensions live only in FLines, built by ShowAnchorLines and painted by
 * Draw.
 */
#include "workspace/uMeasurePoint.h"

#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/cells/PLCell.h"
#include "engine/elements/PLSlab.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/CvLogs.h"
#include "platform/Format.h"
#include "workspace/uCvConstants.h"
#include "workspace/uCvWorkspaceParams.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uFacilityElement.h"
#include "workspace/uFacilityFragment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace cvp {

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double x) { return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

int LevelOf(TPLFile& doc, const std::string& name) {
    int level = doc.LevelByName(name);
    if (level < 0) level = doc.AddLevel(name);
    return level;
}

void DeleteFrom(TPLFile* doc, TPLElement* element) {
    // The element must still be alive here, since its ID is read below. It leaves the dictionaries
    // before it is deleted, and the document deletes it only if that ID still leads to this very
    // element.
    if (!element) return;
    TVexaCad::GetInstance().RemoveFromVexaDicts(element);
    if (doc && doc->GetElement(element->ID()) == element) doc->DeleteElement(element->ID());
}

void RedrawAll() {
    if (TCADApplication* app = CADApplication()) app->CommandManager().DrawAll();
}

}  // namespace

TPLCell* MeasureKindSymbol(const std::string& kind) {
    std::map<std::string, TPLCell*>& cells = WorkspaceParams().CellsByName;
    // A null entry counts as missing, so the marker below is made for it too.
    if (auto it = cells.find(kind); it != cells.end() && it->second) return it->second;
    // a small cube about the cell's origin, scaled by the label size when placed
    static std::map<std::string, std::unique_ptr<TPLCell>> made;
    // The static map owns the markers, while CellsByName gets only a plain pointer. If that entry
    // disappears later, the marker already made is used again.
    std::unique_ptr<TPLCell>& cell = made[kind];
    if (!cell) {
        cell = std::make_unique<TPLCell>(kind, TVector3D{0, 0, 0});
        cell->AddSubElement(TPLSlab::SlabC({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 50, 50, 50, true), true);
    }
    cells[kind] = cell.get();
    return cell.get();
}

int TMeasurePoint::MeasureKindIndex(const std::string& kind) {
    // The match is exact. The position found also indexes KindSubType's table and
    // PointLabelLevels, so the three must keep the same order.
    const auto it = std::find(MeasureKinds.begin(), MeasureKinds.end(), kind);
    return it == MeasureKinds.end() ? -1 : static_cast<int>(it - MeasureKinds.begin());
}

TVexaElementSubType TMeasurePoint::KindSubType(int index) {
    static const TVexaElementSubType types[] = {cstNotDefined, cstPointAlpha, cstPointBeta,
                                                cstPointGamma, cstPointBrush, cstPointProbe};
    // The index -1 of an unknown kind ends here as cstNotDefined, the same as index 0.
    return index >= 0 && index < 6 ? types[index] : cstNotDefined;
}

std::string TMeasurePoint::AnchorLabel(double distance) {
    // Rounding to a whole unit comes before the choice of unit: 199.4 becomes 199 and reads "20
    // см", while 199.6 becomes 200 and already reads in metres, as 0.2.
    const double d = RoundHalfAway(distance);
    if (d < 200) return Format("%d", static_cast<int>(RoundHalfAway(d / 10))) + " см";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", d / 1000);
    std::string text = buf;
    std::replace(text.begin(), text.end(), '.', FormatSettings().DecimalSeparator);
    return text + " м";
}

TMeasurePoint::TMeasurePoint(const TQsObjectArgs& args) : TWorkspaceObject(args) {}

TMeasurePoint::~TMeasurePoint() { TVexaCad::ForgetObject(this, {FCell, FTextObj}); }

// ---- attributes -------------------------------------------------------------------------------

TQsVariant TMeasurePoint::X() const { return GetValue("pointXCoordinate"); }
TQsVariant TMeasurePoint::Y() const { return GetValue("pointYCoordinate"); }
TQsVariant TMeasurePoint::Z() const { return GetValue("pointZCoordinate"); }
bool TMeasurePoint::ZExists() const { return !QsIsNull(Z()); }

double TMeasurePoint::Coordinate(const char* attKey) const {
    // The 0 stands when the value yields no number, so a caller that must tell a missing
    // coordinate from zero tests the variant itself, as Load and ZExists do.
    double v = 0;
    QsVariantNumber(GetValue(attKey), v);
    return v;
}

TVector3D TMeasurePoint::Position() const {
    return {Coordinate("pointXCoordinate"), Coordinate("pointYCoordinate"),
            ZExists() ? Coordinate("pointZCoordinate") : WorkspaceParams().ModelFloorZ};
}

void TMeasurePoint::MoveCell() {
    // During an update the cell stays where it is; a call of UpdateOrigin afterwards brings it to
    // the stored place.
    if (IsUpdating() || !FCell) return;
    FCell->SetGlobalOrigin(Position());
    RedrawAll();
}

void TMeasurePoint::SetX(const TQsVariant& value) {
    if (QsIsNull(value)) return;
    WriteValue("pointXCoordinate", value);
    MoveCell();
}

void TMeasurePoint::SetY(const TQsVariant& value) {
    if (QsIsNull(value)) return;
    WriteValue("pointYCoordinate", value);
    MoveCell();
}

void TMeasurePoint::SetZ(const TQsVariant& value) {
    // Unlike X and Y, Null is written here, and Position then falls back to the model's floor.
    WriteValue("pointZCoordinate", value);
    MoveCell();
}

std::string TMeasurePoint::MeasuresKind() {
    TQsObject* kind = GetQsObjectLink("plannedMeasurementType");
    return kind ? kind->name() : MeasureKinds[0];
}

std::vector<TQsObject*> TMeasurePoint::AnchorLines() {
    std::vector<TQsObject*> lines;
    // The collection's order is kept, because ShowAnchorLines numbers the lines by it.
    if (TQsObjCollectionObjects* items = GetObjectsCollectionLoaded("AttachLines"))
        for (TQsObject* o : *items) lines.push_back(o);
    return lines;
}

// ---- selection --------------------------------------------------------------------------------

void TMeasurePoint::Select(bool aSelect) {
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectElement(FCell, aSelect);
}

void TMeasurePoint::SetSelected(bool Value) { SetSelectedShownBy("TMeasurePoint", Value); }

void TMeasurePoint::SetFocused(bool Value) { SetFocusedShownBy("TMeasurePoint", FCell, Value); }

// ---- the drawing ------------------------------------------------------------------------------

void TMeasurePoint::Load(TPLFile* aOwner) {
    // FLoaded is set only at the very end, so a call that stops earlier can be repeated, for
    // example once X and Y are known.
    if (FLoaded || !aOwner || QsIsNull(X()) || QsIsNull(Y())) return;
    const std::string kind = MeasuresKind();
    // a point that no conversion gave a cell shows the symbol of its kind
    if (!FNewCell)
        if (TPLCell* symbol = MeasureKindSymbol(kind))
            FNewCell.reset(dynamic_cast<TPLCell*>(symbol->CopyElement().release()));
    if (!FNewCell) return;
    FOwner = aOwner;
    // The copy is scaled about the zero point while its origin lies there, so that scaling does
    // not shift it. The real position is set after registration.
    FNewCell->SetGlobalOrigin({0, 0, 0});
    FNewCell->ScaleUniform(WorkspaceParams().LabelSize, {0, 0, 0}, false);
    // RegisterElement takes a pointer of the base type by reference, hence the change of owner.
    // FNewCell is empty afterwards, so a later Load starts from a fresh symbol.
    std::unique_ptr<TPLElement> cell(FNewCell.release());
    FCell = dynamic_cast<TPLCell*>(FOwner->GetElement(FOwner->RegisterElement(cell)));
    if (!FCell) return;
    SetElementObject(FCell, this);
    SetElementSubType(FCell, KindSubType(MeasureKindIndex(kind)));
    FCell->SetGlobalOrigin(Position());
    FCell->SetCellDesc(guidText());
    FCell->SetColorValue(UniformFacilityColor);
    FCell->SetAlphaValue(static_cast<float>(WorkspaceParams().PointsAlpha));
    SetData("Object", FCell);

    const TQsVariant code = GetValue("pointCode");
    std::unique_ptr<TPLElement> label(
        TPLText::Create1(QsVariantToText(code), "Arial", &FOwner->StylesManager(), {0, 0, 0}).release());
    FTextObj = dynamic_cast<TPLText*>(FOwner->GetElement(FOwner->RegisterElement(label)));
    const TRange3D& r = FCell->Range();
    // Half the diagonal of the scaled symbol's bounding box plus 10, which keeps the label clear
    // of a centred symbol from any side. A box of 60 x 60 x 30 has the diagonal 90 and gives 55.
    FDist = Vec3DLength(TVector3D{r.Xmax - r.Xmin, r.Ymax - r.Ymin, r.Zmax - r.Zmin}) / 2 + 10;
    FLoaded = true;
}

void TMeasurePoint::RemoveFromFile() {
    DeleteFrom(FOwner, FCell);
    // Each pointer is cleared right after its deletion, because the other methods take a null
    // pointer as "not drawn".
    FCell = nullptr;
    DeleteFrom(FOwner, FTextObj);
    FTextObj = nullptr;
    FLines.clear();
    FLoaded = false;
    SetData("Object", nullptr);
    // The selection holds plain pointers to points, so this one is taken out together with its
    // drawing.
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) std::erase(selection->Points, this);
}

void TMeasurePoint::SetLayers() {
    // the label too: on the document's first level it took that level's colour and could not be
    // hidden with the labels of its kind
    ConvertLayers();
}

void TMeasurePoint::ConvertLayers() {
    const int index = MeasureKindIndex(MeasuresKind());
    // A kind outside MeasureKinds has no matching label level: only the cell is moved, to a level
    // named by the kind's own text.
    if (index < 0 || !FOwner) {
        if (FCell && FOwner) FCell->SetLevel(static_cast<std::uint16_t>(LevelOf(*FOwner, MeasuresKind())));
        return;
    }
    if (FCell) FCell->SetLevel(static_cast<std::uint16_t>(LevelOf(*FOwner, MeasureKinds[index])));
    if (FTextObj) FTextObj->SetLevel(static_cast<std::uint16_t>(LevelOf(*FOwner, PointLabelLevels[index])));
}

void TMeasurePoint::FitCallout(IView* aView) {
    ISnapView* sv = SnapViewOf(aView);
    TCADApplication* app = CADApplication();
    if (!FTextObj || !FCell || !FOwner || !sv || !app) return;
    auto& levels = FOwner->LevelsInfo().Levels;
    // A level number outside the table counts as hidden, like a level that is switched off.
    if (FTextObj->Level() >= levels.size() || !levels[FTextObj->Level()].GlobalDisplay) return;
    if (const std::shared_ptr<TTxtStyle>& style = FTextObj->TextStyle()) {
        TFontSettings fs = style->Settings();
        // The settings are written only when they differ, so repeated drawing does not touch the
        // style again.
        if (fs.SymbolHeight != 80 || fs.SymbolWidth != 60 || fs.Alignment != TAlignment::CenterBottom) {
            fs.SymbolHeight = 80;
            fs.SymbolWidth = 60;
            fs.Alignment = TAlignment::CenterBottom;
            style->SetSettings(fs);
        }
    }
    // The inverse of the view's rotation cancels it and the text faces the viewer. The shift by
    // FDist along the view's Y axis is upwards on the screen, whatever the model's orientation.
    FTextObj->SetRotateMatrix(aView->InvRotationMatrix());
    FTextObj->SetOrigin(Vec3DAdd(FCell->GlobalOrigin(), Vec3DScale(sv->ViewYVector(), FDist)));
    // laid out again now: a layout made at drawing time takes the colour table's colour again
    FTextObj->GenerateGraphics();
    FTextObj->SetColorValue(PointLabelColor);
    // Drawn for picking, the label carries its element's pick names, so that a hit finds it.
    const bool picking = aView->ViewOptions().SelectionMode;
    if (picking) TPLElement::LoadName(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(FTextObj)));
    FTextObj->Draw(app->RenderSettings, aView->ViewOptions(), false, true);
    // The push above and this pop must go together; a name left behind would be attached to
    // whatever is drawn next.
    if (picking) TPLElement::PopName();
}

void TMeasurePoint::Draw(IView* aView, const TVector4F& aColor) {
    DrawElementInColor(aView, FCell, aColor);
    TCADApplication* app = CADApplication();
    if (!aView || !app) return;
    // The dimensions are not registered in the document, so they appear only through this loop.
    for (const auto& line : FLines) line->Draw(app->RenderSettings, aView->ViewOptions(), false, true);
}

void TMeasurePoint::DrawLinkedObject(IView* aView) {
    if (!FRelatedObject || !RelatedObjectHighlightEnabled) return;
    if (auto* element = dynamic_cast<TFacilityElement*>(FRelatedObject))
        for (TPLElement* sub : element->Subelements()) DrawElementInColor(aView, sub, LinkedColor);
    else if (auto* fragment = dynamic_cast<TFacilityFragment*>(FRelatedObject))
        fragment->Draw(aView, LinkedColor);
}

void TMeasurePoint::ShowAnchorLines(bool aShow, int aIdx) {
    TTraceRec trace = Log::TraceMethod(Format("TMeasurePoint.ShowAnchorLines(%d)", aIdx));
    // Without the collection the lines already shown stay as they are; the clearing comes after
    // this test.
    if (!GetObjectsCollectionLoaded("AttachLines")) return;
    FLines.clear();
    if (!aShow || !FCell || !FOwner) return;
    std::shared_ptr<TDimensionStyle> style = FOwner->StylesManager().GetDimensionStyleInstance("");
    if (!style) return;
    style->SetTerminatorType(ttArrow);
    const TVector3D origin = FCell->GlobalOrigin();
    int count = 0;
    for (TQsObject* line : AnchorLines()) {
        const TQsVariant x = line->GetValue("AttachPointX"), y = line->GetValue("AttachPointY"),
                         z = line->GetValue("AttachPointZ");
        if (QsIsNull(x) || QsIsNull(y) || QsIsNull(z)) {
            // An incomplete anchor still uses up its number, so aIdx stays the position in the
            // collection. If the second of three lacks Z, the third is still number 2.
            ++count;
            continue;
        }
        TVector3D p;
        QsVariantNumber(x, p.x);
        QsVariantNumber(y, p.y);
        QsVariantNumber(z, p.z);
        // an anchor at the point itself ends the lines
        if (std::fabs(p.x - origin.x) <= 0.1 && std::fabs(p.y - origin.y) <= 0.1 && std::fabs(p.z - origin.z) <= 0.1)
            break;
        // At least one component exceeds 0.1 here, so the direction can be normalized.
        const TVector3D delta{p.x - origin.x, p.y - origin.y, p.z - origin.z};
        const TVector3F dir = Vec3DNormalizeTo3F(delta);
        // The side direction is horizontal and square to the line: a line along (1, 0, 0) gives
        // (0, 1, 0). For a vertical line the cross product would vanish, so the X axis stays.
        TVector3F side{1, 0, 0};
        if (std::fabs(dir.x) > LengthTolerance || std::fabs(dir.y) > LengthTolerance)
            side = Vec3DNormalizeTo3F(Vec3DCross(TVector3D{dir.x, dir.y, dir.z}, TVector3D{0, 0, -1}));
        auto dimension = TPLDimension::CreateLinear2(style, &FOwner->StylesManager(), AnchorLabel(Vec3DLength(delta)),
                                                     origin, p, 0.001, dir, side);
        if (count == aIdx) {
            dimension->SetLineWidth(4);
            dimension->SetColorValue(HighlightColor);
        } else {
            dimension->SetLineWidth(1);
            dimension->SetColor(1);
        }
        FLines.push_back(std::move(dimension));
        ++count;
    }
}

bool TMeasurePoint::Convert(TQsObject* aNewMeasureKindObj) {
    if (!aNewMeasureKindObj || !FOwner || !FCell) return false;
    const std::string kind = aNewMeasureKindObj->name();
    if (MeasureKindIndex(kind) < 0) return false;
    // The refusals come before this line, so a false result leaves the drawing and the stored kind
    // untouched.
    RemoveFromFile();
    TPLCell* symbol = MeasureKindSymbol(kind);
    // A copy is taken because the symbol is shared by the points of that kind.
    FNewCell.reset(dynamic_cast<TPLCell*>(symbol->CopyElement().release()));
    WriteLink("plannedMeasurementType", aNewMeasureKindObj);
    return true;
}

void TMeasurePoint::UpdateOrigin() {
    // IsUpdating is not asked here, so this moves the cell even where MoveCell would hold back.
    if (!FCell) return;
    FCell->SetGlobalOrigin(Position());
    RedrawAll();
}

void TMeasurePoint::UpdateOrigin(const TVector3D& at) {
    if (!FCell) return;
    // Only the drawing moves. The stored coordinates stay, and the next move by Position puts the
    // cell back on them.
    FCell->SetGlobalOrigin(at);
    RedrawAll();
}

}  // namespace cvp
