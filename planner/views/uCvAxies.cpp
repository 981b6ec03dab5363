/*
 * Brings the axes of the surrounding construction into a model export and later turns the imported
 * axis cells into trimmed, labelled axes around the walls. The export hook fills the export set
 * with element ids and leaves the axis objects in a static list. The workspace handler reads that
 * list in Prepare, gathers the matching cells and protects their levels; Execute then fits the
 * axes to the walls and drops the collection. The list is shared state behind one mutex, so an
 * export has to run before the workspace is prepared, and the next export replaces what it left.
 */
#include "planner/views/uCvAxies.h"

#include "engine/annotation/PLText.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "infosystem/k3mb_com.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsK3mb.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace cvp {

namespace {

// The axis objects of the last export's construction; null when it had none.
std::mutex& ListLock() {
    // A function-local static is built on first use, so the lock exists whatever the order in
    // which the program's statics start.
    static std::mutex lock;
    return lock;
}
// Every use of this list in the functions below holds ListLock.
std::unique_ptr<TQsObjSearchList>& AxisList() {
    static std::unique_ptr<TQsObjSearchList> list;
    return list;
}
std::unique_ptr<TCvAxies>& Instance() {
    static std::unique_ptr<TCvAxies> instance;
    return instance;
}

// A missing application ends in an exception here, so callers use the reference without a test.
TCADApplication& App() {
    TCADApplication* app = CADApplication();
    if (!app) throw Exception("TTavAxises: no CAD application");
    return *app;
}

template <class T>
T* FirstSubElement(const TPLComplexElement& cell) {
    // The order of the sub-elements decides: with several of type T the lowest index wins.
    for (int i = 0; i < cell.Count(); ++i)
        if (auto* e = dynamic_cast<T*>(cell.GetSubElement(i))) return e;
    return nullptr;
}

// The circle's box, in single precision as the marks are compared.
struct TBox {
    float x0, y0, x1, y1;
    // The comparisons are strict, so boxes that only touch do not overlap: 0 to 10 and 10 to 20
    // fail on 10 < 10.
    bool Overlaps(const TBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
TBox BoxOf(const TPLCurve& c) {
    const TVector3D m = c.Center();
    const double r1 = c.Radius1(), r2 = c.Radius2();
    return {static_cast<float>(m.x - r1), static_cast<float>(m.y - r2), static_cast<float>(m.x + r1),
            static_cast<float>(m.y + r2)};
}

// The nearest construction from the object up (the object itself first); null when none.
TQsObject* ConstructionOf(TQsObject* object) {
    TQsCls* construction = Ostrand().GetCls("Construction");
    if (!construction) return nullptr;
    // An object without a class is passed over and the climb goes on; it ends at a match or at a
    // null parent.
    for (TQsObject* o = object; o; o = o->parent())
        if (o->cls() && o->cls()->GetIsGuid(construction->guidText())) return o;
    return nullptr;
}

std::unique_ptr<TQsObjSearchList> FindConstructionAxes(TQsObject* object) {
    // The export hook already holds a guard when it calls this, so the guard has to allow nesting
    // in one thread.
    TOstrandGuard guard;
    TQsObject* construction = ConstructionOf(object);
    TQsCls* axis = Ostrand().GetCls("ConstructionAxis");
    if (!construction || !axis) return nullptr;
    const std::optional<TQsJson> def = TSearchDef::ByRootObjAndClassGuids(construction->guidText(), axis->guidText());
    if (!def) return nullptr;
    return Ostrand().QsGetQsObjectListBySearch(*def, false);
}

}  // namespace

// --- sizes and the axis test --------------------------------------------------------------------

TAxisMarkSizes AxisMarkSizesFor(const TRange3D& walls) {
    // Walls of 6000 by 8000 have a diagonal of 10000 and give scale 7, so a radius of 728 and an
    // overhang of 875. Below a diagonal of about 5714 the lower bound of 4 takes over.
    const double d = std::hypot(walls.Xmax - walls.Xmin, walls.Ymax - walls.Ymin);
    return {std::max(4.0, d / 20000 * 14)};
}

TPLLine* AxisLineOf(const TKM3TCell& cell, bool& isX) {
    TPLLine* line = FirstSubElement<TPLLine>(cell);
    if (!line) return nullptr;
    const TRange3D& r = line->Range();
    if (std::fabs(r.Xmax - r.Xmin) < AxisTolerance) {
        isX = false;
        return r.Ymax - r.Ymin > AxisMinLength ? line : nullptr;
    }
    if (std::fabs(r.Ymax - r.Ymin) < AxisTolerance && r.Xmax - r.Xmin > AxisMinLength) {
        isX = true;
        return line;
    }
    return nullptr;
}

// --- one axis -----------------------------------------------------------------------------------

TKM3TCell* TTavAxis::Cell() const { return Axis ? dynamic_cast<TKM3TCell*>(Axis->Owner()) : nullptr; }

// Axis is not cleared, so the caller must point it at another line or drop this object before
// using it again.
void TTavAxis::Remove() {
    TKM3TCell* cell = Cell();
    TPLFile* model = FOwner->Owner().Model();
    if (cell && model) model->DeleteElement(cell->ID());
}

// --- the axes of a model ------------------------------------------------------------------------

TTavAxises::TTavAxises(TCvWorkspace& AOwner, std::vector<TAxisObject> axisObjects)
    : FOwner(&AOwner), FObjects(std::move(axisObjects)) {
    TPLFile* model = AOwner.Model();
    if (!model) return;
    std::vector<TKM3TCell*> cells;
    std::map<std::int32_t, TKM3TCell*> byId;  // the first cell of each model id
    for (TPLElement* e : App().ElementsManager().GetElements(model->FileId(), TElementTypeSet{etKM3TCell}, false))
        if (auto* cell = dynamic_cast<TKM3TCell*>(e)) {
            cells.push_back(cell);
            // Ids of zero or less are left out, so an axis object with such an id adds no level.
            if (cell->ModelID > 0) byId.emplace(cell->ModelID, cell);
        }
    for (const TAxisObject& o : FObjects)
        if (auto it = byId.find(o.ModelId); it != byId.end()) FAxiesLayers.emplace(it->second->Level(), 0);
    // This needs a second pass because the levels are complete only now. A cell without an axis
    // object of its own still counts when it shares a level with one that has.
    for (TKM3TCell* cell : cells) {
        if (!FAxiesLayers.count(cell->Level())) continue;
        bool isX = false;
        TPLLine* line = AxisLineOf(*cell, isX);
        if (!line) continue;
        auto axis = std::make_unique<TTavAxis>(*this);
        axis->Axis = line;
        axis->FIsX = isX;
        // The first object with the cell's id becomes the mark. Without a match Mark stays null,
        // and Adjust fits the line but gives it no circle or name.
        for (const TAxisObject& o : FObjects)
            if (o.ModelId == cell->ModelID) {
                axis->Mark = o.Object;
                break;
            }
        FAxises.push_back(std::move(axis));
    }
}

TTavAxises::~TTavAxises() = default;

void TTavAxises::Adjust(const TRange3D& Dim) {
    TTraceRec trace = Log::TraceMethod("TTavAxises.Adjust");
    TPLFile* model = FOwner->Model();
    if (!model) return;
    TColorTable colors{};
    // The whole table is copied from the current styles, so that only the axis entry changes.
    for (int i = 0; i < 256; ++i) colors[i] = model->ElementStyles()->ColorOf(static_cast<std::uint8_t>(i));
    colors[AxisColorIndex] = {1, 1, 1, 1};
    model->ChangeColorTable(colors);

    const TAxisMarkSizes sizes = AxisMarkSizesFor(Dim);
    const double over = sizes.Overhang();
    // Going backwards keeps the lower positions valid after an erase. It also means that the axes
    // above k already have their marks when ResolveOverlaps compares against them.
    for (std::size_t k = FAxises.size(); k-- > 0;) {
        TTavAxis& a = *FAxises[k];
        a.Axis->SetColor(AxisColorIndex);
        const TRange3D r = a.Axis->Range();
        TVector3D p = a.Axis->StartPoint();
        bool drop;
        if (a.FIsX) {
            // An axis along X is judged by its Y against the walls widened by the margin: with
            // walls from 0 to 6000 it stays at 7000 and is dropped at 7001.
            drop = r.Ymin < Dim.Ymin - AxisOutsideMargin || r.Ymax > Dim.Ymax + AxisOutsideMargin;
            p.x = Dim.Xmin - over;
        } else {
            drop = r.Xmin < Dim.Xmin - AxisOutsideMargin || r.Xmax > Dim.Xmax + AxisOutsideMargin;
            p.y = Dim.Ymin - over;
        }
        if (drop) {
            a.Remove();
            FAxises.erase(FAxises.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        // Both ends go to the same height below the walls, 437.5 under their lowest point at scale
        // 7.
        p.z = Dim.Zmin - over / 2;
        a.Axis->SetStartPoint(p);
        p = a.Axis->EndPoint();
        p.z = Dim.Zmin - over / 2;
        (a.FIsX ? p.x : p.y) = (a.FIsX ? Dim.Xmax : Dim.Ymax) + over;
        a.Axis->SetEndPoint(p);
        a.Axis->SetColor(AxisColorIndex);

        // Old marks go: only the lines stay.
        TKM3TCell* cell = a.Cell();
        // Deleting from the end leaves the indices still to be visited unchanged.
        for (int i = cell->Count() - 1; i >= 0; --i)
            if (!dynamic_cast<TPLLine*>(cell->GetSubElement(i))) cell->DeleteSubElement(cell->GetSubElement(i));

        if (a.Mark) {
            std::unique_ptr<TPLElement> copy = cell->CopyElement();
            auto* marked = static_cast<TKM3TCell*>(copy.get());
            // The copy stands for the same model element.
            marked->ModelID = cell->ModelID;
            // Remove finds the cell through Axis, so it must run before Axis is pointed into the
            // copy. After it, cell must not be used until it is set to the stored cell below.
            a.Remove();
            a.Axis = FirstSubElement<TPLLine>(*marked);
            // The mark's centre lies one more overhang beyond the line's start. With walls
            // starting at X 0 and scale 7 the line starts at -875 and the centre is at -1750; a
            // radius of 728 leaves a gap of 147.
            TVector3D at = a.Axis->StartPoint();
            (a.FIsX ? at.x : at.y) -= over;

            std::unique_ptr<TPLText> text =
                TPLText::Create3(a.Mark->name(), "Arial", sizes.TextWidth(), sizes.TextHeight(), at);
            text->SetColor(AxisColorIndex);
            // The settings are read, changed and written back, so that everything but the
            // alignment is kept.
            TFontSettings fs = text->TextStyle()->Settings();
            fs.Alignment = TAlignment::CenterCenter;
            text->TextStyle()->SetSettings(fs);
            text->SetLineWidth(2);
            // This comes after the alignment and the line width, so that the graphics are built
            // with them.
            text->GenerateGraphics();
            marked->AddSubElement(std::move(text), true);

            std::unique_ptr<TPLCurve> circle = TPLCurve::Circle(at, TVector3F{0, 0, 1}, sizes.Radius());
            circle->SetColor(AxisColorIndex);
            // The reference is taken before the move, because circle is null afterwards while
            // ResolveOverlaps still needs the placed mark.
            const TPLCurve& placed = *circle;
            marked->AddSubElement(std::move(circle), true);
            ResolveOverlaps(placed, k);

            // The cell is fetched again by its new id, and Axis and cell are set from the stored
            // element instead of the local copy.
            const std::int32_t id = model->RegisterElement(copy, false);
            auto* back = dynamic_cast<TKM3TCell*>(model->GetElement(id));
            if (!back) throw Exception("TTavAxises.Adjust: the marked axis was not stored");
            a.Axis = FirstSubElement<TPLLine>(*back);
            cell = back;
        }
        cell->RecalcRange();
        model->SaveElement(*cell, true);
    }
}

void TTavAxises::ResolveOverlaps(const TPLCurve& circle, std::size_t position) {
    const TBox placed = BoxOf(circle);
    // Only positions above the new mark are compared; with five axes and position 2 these are 4
    // and 3. The older mark gives way, by 1383.2 for a radius of 728, towards the negative end of
    // its own axis.
    for (std::size_t i = FAxises.size(); i-- > position + 1;) {
        TTavAxis& other = *FAxises[i];
        TKM3TCell* cell = other.Cell();
        const TPLCurve* mark = cell ? FirstSubElement<TPLCurve>(*cell) : nullptr;
        if (!mark || !BoxOf(*mark).Overlaps(placed)) continue;
        ShiftMark(*cell, -AxisMarkSpacing * std::max(mark->Radius1(), circle.Radius1()), other.FIsX);
        FOwner->Model()->SaveElement(*cell, true);
    }
}

void TTavAxises::ShiftMark(TKM3TCell& cell, double amount, bool isX) {
    const TVector3D d = isX ? TVector3D{amount, 0, 0} : TVector3D{0, amount, 0};
    const auto moved = [&](TVector3D v) { return TVector3D{v.x + d.x, v.y + d.y, v.z + d.z}; };
    // Circle and text move whole, but a line moves only at its start, the marked end. The line
    // grows by the shift, its far end stays, and the gap to the circle is kept.
    for (int i = 0; i < cell.Count(); ++i) {
        TPLElement* e = cell.GetSubElement(i);
        if (auto* c = dynamic_cast<TPLCurve*>(e))
            c->SetCenter(moved(c->Center()));
        else if (auto* t = dynamic_cast<TPLText*>(e))
            t->SetOrigin(moved(t->Origin()));
        else if (auto* l = dynamic_cast<TPLLine*>(e))
            l->SetStartPoint(moved(l->StartPoint()));
    }
    cell.RecalcRange();
}

// --- the workspace handler ----------------------------------------------------------------------

void TCvAxiesHandler::Prepare(TCvWorkspace& AWorkspace) {
    std::vector<TAxisObject> objects;
    // Without a list the objects stay empty, so the collection gets no levels and no axes.
    FHasAxisList = TCvAxies::AxisObjects(objects);
    FAxies = std::make_unique<TTavAxises>(AWorkspace, std::move(objects));
    // The collection holds bare pointers to lines on these levels until Execute runs, so their
    // cells have to stay in the model.
    for (const auto& [level, unused] : FAxies->AxiesLayers()) AWorkspace.ProtectedLevels().push_back(level);
}

void TCvAxiesHandler::Execute(TCvWorkspace& AWorkspace) {
    TTraceRec trace = Log::TraceMethod("TCvAxiesHandler.Execute");
    TPLElement* walls = AWorkspace.Walls();
    Log::Info("Walls", walls ? "True" : "False");
    // Those pointers must not outlive this step, so the collection is dropped on success and on
    // failure alike, and an exception still reaches the caller.
    try {
        if (walls && FHasAxisList && FAxies) FAxies->Adjust(walls->Range());
    } catch (...) {
        FAxies.reset();
        throw;
    }
    FAxies.reset();
}

// --- the module ---------------------------------------------------------------------------------

void TCvAxies::Init() {
    const bool first = !Instance();
    // The new object sets its hook while it is built, before the assignment destroys the former
    // one, so the hook is not left with the old pointer. The handler is registered on the first
    // call only, or it would run twice.
    Instance() = std::make_unique<TCvAxies>();
    if (first) TCvWorkspace::RegisterHandler(std::make_shared<TCvAxiesHandler>());
}

TCvAxies::TCvAxies() {
    TQsK3mb::GetInstance().SetOnAddElementsToExport(
        [this](Ipl_API* api, TQsObject* object, bool& done) { done = FindK3mbByModelLinks(api, object); });
}

bool TCvAxies::FindK3mbByModelLinks(Ipl_API* k3mbApi, TQsObject* qsObj) {
    TTraceRec trace = Log::TraceMethod("TCvAxies.FindK3mbByModelLinks");
    {
        // The old list goes before the early return, so an export without an object does not leave
        // the axes of an earlier one.
        std::lock_guard<std::mutex> lock(ListLock());
        AxisList().reset();
    }
    if (!k3mbApi || !qsObj) return true;
    Ipl_Obj* raw = nullptr;
    if (k3mbApi->GetSet(K3mbSet::Export, &raw) > 0 && raw) IplAs<Ipl_Set>(raw)->Clear();

    std::vector<std::int32_t> ids;
    std::unique_ptr<TQsObjSearchList> axes;
    {
        TOstrandGuard guard;
        const std::shared_ptr<ITList<int64_t>> own = qsObj->GetModelLinks(1);
        for (int64_t link : *own) ids.push_back(static_cast<std::int32_t>(link));
        axes = FindConstructionAxes(qsObj);
        if (axes)
            for (TQsObject* axis : *axes) {
                const std::shared_ptr<ITList<int64_t>> links = axis->model3DLinks();
                // Only the first link is exported, and AxisObjects reports the same one, which
                // lets the cells be matched by model id later.
                if (links && links->count() > 0) ids.push_back(static_cast<std::int32_t>(*links->begin()));
            }
    }

    // raw is cleared before each call that fills it, so that a result left over from the call
    // before is not taken for a new one.
    raw = nullptr;
    TIplPtr<Ipl_Finder> finder;
    if (k3mbApi->GetFinder(&raw) > 0 && raw) finder = IplAs<Ipl_Finder>(raw);
    raw = nullptr;
    TIplPtr<Ipl_IntArr> array;
    if (k3mbApi->GetObject(Npl_IID_INTARR, &raw) > 0 && raw) array = IplAs<Ipl_IntArr>(raw);
    if (finder && array) {
        // The array needs its full size first, because the copy writes straight into its data.
        array->Resize(0, static_cast<std::int32_t>(ids.size()));
        std::copy(ids.begin(), ids.end(), array->Data());
        finder->SetTarget(K3mbSet::Export);
        finder->SelectIds(array.get());
    }
    // The guard is already released here. AxisObjects takes ListLock first and the guard second,
    // so taking them here in the opposite order could deadlock.
    std::lock_guard<std::mutex> lock(ListLock());
    AxisList() = std::move(axes);
    return true;
}

bool TCvAxies::AxisObjects(std::vector<TAxisObject>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(ListLock());
    // No list gives false, while a list whose axes have no model links gives true with an empty
    // result.
    if (!AxisList()) return false;
    TOstrandGuard guard;
    for (TQsObject* axis : *AxisList()) {
        const std::shared_ptr<ITList<int64_t>> links = axis->model3DLinks();
        if (links && links->count() > 0) out.push_back({axis, static_cast<std::int32_t>(*links->begin())});
    }
    return true;
}

}  // namespace cvp
