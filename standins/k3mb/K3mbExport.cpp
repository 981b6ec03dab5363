#include "standins/k3mb/K3mbExport.h"

#include "engine/annotation/PLText.h"
#include "engine/annotation/StylesManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/foundation/KM3TAttrList.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/geometry/Tessellation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace cvp::k3mb {

namespace {

TVector3D V(const TPoint3& p) { return {p[0], p[1], p[2]}; }

// Vertices one part can address with its 16-bit index words.
constexpr std::size_t MaxPartVertices = 65536;

// The polygon's normal by Newell's sum, unit length; zero for a polygon without area.
TVector3D FaceNormal(const TVector3DArray& p) {
    TVector3D n{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const TVector3D& a = p[i];
        const TVector3D& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double len = Vec3DLength(n);
    return len > 0 ? TVector3D{n.x / len, n.y / len, n.z / len} : TVector3D{};
}

// The triangles of a face as corner numbers into out, wound as the face: a fan for a convex face,
// the engine's tessellator for any other.
void FaceTriangles(const TVector3DArray& p, const TVector3D& n, std::vector<std::array<std::uint16_t, 3>>& out) {
    out.clear();
    const std::size_t c = p.size();
    bool convex = true;
    for (std::size_t i = 0; i < c && convex; ++i) {
        const TVector3D& a = p[i];
        const TVector3D& b = p[(i + 1) % c];
        const TVector3D& d = p[(i + 2) % c];
        const TVector3D turn = Vec3DCross({b.x - a.x, b.y - a.y, b.z - a.z}, {d.x - b.x, d.y - b.y, d.z - b.z});
        convex = Vec3DDot(turn, n) >= 0;
    }
    if (convex) {
        for (std::size_t k = 1; k + 1 < c; ++k)
            out.push_back({0, static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(k + 1)});
        return;
    }
    TNativeIntArray faces;
    TessellateContours(faces, {p});
    // one contour comes back wound as it went in
    for (std::size_t f = 0; f + 3 < faces.size(); f += 4)
        out.push_back({static_cast<std::uint16_t>(faces[f] - 1), static_cast<std::uint16_t>(faces[f + 1] - 1),
                       static_cast<std::uint16_t>(faces[f + 2] - 1)});
}

// The parts of a store mesh, each handed to take with the mesh's origin: every face
// triangulated with corners of its own carrying the face's normal, the vertices relative to the
// lowest corner; a new part where one would need more vertices than its index words address.
void MeshParts(const TMesh& mesh, const std::function<void(std::unique_ptr<TPG_MeshData>, const TVector3D&)>& take) {
    if (mesh.Vertices.empty()) return;
    // Singles near the origin keep the precision that model coordinates would lose.
    TVector3D o = V(mesh.Vertices.front());
    for (const TPoint3& p : mesh.Vertices) o = {std::min(o.x, p[0]), std::min(o.y, p[1]), std::min(o.z, p[2])};
    std::unique_ptr<TPG_MeshData> part;
    auto finish = [&] {
        if (!part) return;
        part->FSimpleIndex = true;
        part->UpdateCounts();
        take(std::move(part), o);
        part.reset();
    };
    // room for the corners and triangles of every face (in one part where they fit)
    std::size_t corners = 0, triangleCorners = 0;
    for (const auto& f : mesh.Faces) {
        corners += f.size();
        triangleCorners += 3 * (std::max<std::size_t>(f.size(), 2) - 2);
    }
    corners = std::min(corners, MaxPartVertices);
    TVector3DArray p;
    std::vector<std::array<std::uint16_t, 3>> triangles;
    for (const auto& f : mesh.Faces) {
        p.clear();
        for (std::uint32_t i : f) p.push_back(V(mesh.Vertices[i]));
        const TVector3D n = FaceNormal(p);
        if (Vec3DLength(n) == 0) continue;
        FaceTriangles(p, n, triangles);
        if (triangles.empty()) continue;
        if (part && part->Vertices.size() / 3 + p.size() > MaxPartVertices) finish();
        if (!part) {
            part = std::make_unique<TPG_MeshData>();
            part->Vertices.reserve(3 * corners);
            part->Normals.reserve(3 * corners);
            part->Indexes.reserve(std::min(triangleCorners, 3 * MaxPartVertices));
        }
        const auto base = static_cast<std::uint16_t>(part->Vertices.size() / 3);
        for (const TVector3D& q : p) {
            part->Vertices.insert(part->Vertices.end(), {static_cast<float>(q.x - o.x), static_cast<float>(q.y - o.y),
                                                         static_cast<float>(q.z - o.z)});
            part->Normals.insert(part->Normals.end(),
                                 {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
        }
        for (const auto& t : triangles)
            for (std::uint16_t k : t) part->Indexes.push_back(static_cast<std::uint16_t>(base + k));
    }
    finish();
}

// The engine refuses to read elements beyond its model's extent, so they are not written.
void CheckInDrawing(const TNode& n) {
    auto check = [&](double c) {
        if (!(std::fabs(c) <= MaxRecordCoordinate))
            throw EK3mbStoreError("element " + std::to_string(n.Id) + " lies beyond the extent of a drawing");
    };
    for (const TMesh& m : n.Meshes)
        for (const TPoint3& p : m.Vertices) check(p[0]), check(p[1]), check(p[2]);
    for (const TPolygon2D& p : n.Polygons) {
        check(p.Z);
        for (const TPoint2& q : p.Points) check(q[0]), check(q[1]);
    }
    for (const TAxis& a : n.Axes)
        for (const TPoint3* p : {&a.Start, &a.End}) check((*p)[0]), check((*p)[1]), check((*p)[2]);
}

// The drawing's colours of the nodes' own colours ("COLOR"): each colour met an entry of the
// drawing's colour table from 1 on, in the order the nodes come; once the table is full, the
// nearest entry made so far. A node without a colour of its own takes its parent's; 0 (the
// table's first entry) when no node above it has one.
class TExportColors {
public:
    TExportColors(const TModel& model, const std::vector<const TNode*>& roots, TColorTable& table) : FModel(model) {
        std::size_t next = 1;
        auto enter = [&](const TNode& n) {
            const std::uint32_t bgr = OwnColor(n, None);
            if (bgr == None || FIndex.count(bgr)) return;
            if (next < table.size()) {
                table[next] = {static_cast<float>(bgr & 0xFF) / 255, static_cast<float>((bgr >> 8) & 0xFF) / 255,
                               static_cast<float>(bgr >> 16) / 255, 0};
                FMade.push_back({bgr, static_cast<std::uint8_t>(next)});
                FIndex[bgr] = static_cast<std::uint8_t>(next++);
            } else {
                FIndex[bgr] = Nearest(bgr);
            }
        };
        // the nodes above the roots first, whose colours the roots may take
        for (const TNode* root : roots)
            for (const TNode* p = root->Parent ? model.Find(root->Parent) : nullptr; p;
                 p = p->Parent ? model.Find(p->Parent) : nullptr)
                enter(*p);
        VisitTree(model, roots, enter);
    }
    // The colour of a node below one of colour `parent`.
    std::uint8_t Of(const TNode& n, std::uint8_t parent) const {
        const std::uint32_t bgr = OwnColor(n, None);
        return bgr == None ? parent : FIndex.at(bgr);
    }
    // The colour of a root of the export: its own, else that of the nearest node above it.
    std::uint8_t OfRoot(const TNode& root) const {
        for (const TNode* p = &root; p; p = p->Parent ? FModel.Find(p->Parent) : nullptr)
            if (const std::uint32_t bgr = OwnColor(*p, None); bgr != None) return FIndex.at(bgr);
        return 0;
    }

private:
    static constexpr std::uint32_t None = 1u << 24;
    std::uint8_t Nearest(std::uint32_t bgr) const {
        std::uint8_t best = 0;
        long bestDistance = -1;
        for (const auto& [made, index] : FMade) {
            long d = 0;
            for (int shift : {0, 8, 16}) {
                const long c = static_cast<long>((made >> shift) & 0xFF) - static_cast<long>((bgr >> shift) & 0xFF);
                d += c * c;
            }
            if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = index;
        }
        return best;
    }
    const TModel& FModel;
    std::unordered_map<std::uint32_t, std::uint8_t> FIndex;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> FMade;
};

// The cell of a node without its parts: its name, model id and attributes.
std::unique_ptr<TKM3TCell> BareCell(const TNode& n) {
    std::string name = n.Attribute("NAME");
    if (name.empty()) name = n.Attribute("CLASS");
    if (name.empty()) name = std::to_string(n.Id);
    auto cell = std::make_unique<TKM3TCell>(name, TVector3D{});
    cell->ModelID = n.Id;
    for (const auto& [key, value] : n.Attributes)
        cell->Attributes().AddAttribute(key, TVariant(), TVariant(value), true);
    return cell;
}

// The node's own parts (its meshes, 2D polygons and axes) added to cell, in the colour.
void AddOwnParts(TKM3TCell& cell, const TNode& n, TTopologyCache& known, std::uint8_t color) {
    auto add = [&](std::unique_ptr<TPLElement> e) {
        e->SetColor(color);
        cell.AddSubElement(std::move(e), false);
    };
    for (const TMesh& m : n.Meshes)
        MeshParts(m, [&](std::unique_ptr<TPG_MeshData> part, const TVector3D& o) {
            add(known.RecordElement(std::move(part), o));
        });
    for (const TPolygon2D& p : n.Polygons) {
        TVector3DArray verts;
        for (const TPoint2& q : p.Points) verts.push_back({q[0], q[1], p.Z});
        add(std::make_unique<TPLShape>(std::move(verts), TFillType::Opaque));
    }
    for (const TAxis& a : n.Axes) add(std::make_unique<TPLLine>(V(a.Start), V(a.End)));
}

// The node's cell in the colour (TExportColors), its children below it.
std::unique_ptr<TKM3TCell> CellOf(const TModel& model, const TNode& n, TTopologyCache& known,
                                  const TExportColors& colors, std::uint8_t color) {
    CheckInDrawing(n);
    auto cell = BareCell(n);
    AddOwnParts(*cell, n, known, color);
    for (const TNode* child : model.Children(n.Id))
        cell->AddSubElement(CellOf(model, *child, known, colors, colors.Of(*child, color)), false);
    // the class ids and ports that GenerateGraphics finds are not in the records: the cell is only
    // written, so they are left to the root's
    return cell;
}

// The cell of a root of the export on its level, ready to be written.
std::unique_ptr<TKM3TCell> RootCell(const TModel& model, const TNode& n, std::uint16_t level, TTopologyCache& known,
                                    const TExportColors& colors) {
    auto cell = CellOf(model, n, known, colors, colors.OfRoot(n));
    cell->SetLevel(level);
    cell->GenerateGraphics();
    return cell;
}

// A unit of the export: consecutive roots, or a piece of one large root: some of its children
// (the first piece also the root's own parts, the last one the root's own record).
struct TUnit {
    static constexpr std::size_t NoRoot = SIZE_MAX;
    std::size_t Root = NoRoot;       // the root a piece is of
    std::size_t Begin = 0, End = 0;  // roots, or the root's children
    bool First = false, Last = false;
    std::size_t Nodes = 0;
};

// Units of at least UnitNodes nodes (the last may have fewer): consecutive roots, and a root of
// more than SplitNodes nodes in pieces of its children.
constexpr std::size_t UnitNodes = 64;
constexpr std::size_t SplitNodes = 4 * UnitNodes;

std::vector<TUnit> ExportUnits(const TModel& model, const std::vector<const TNode*>& roots) {
    std::vector<TUnit> units;
    auto treeNodes = [&](const TNode& n) {
        std::size_t nodes = 0;
        VisitTree(model, {&n}, [&](const TNode&) { ++nodes; });
        return nodes;
    };
    bool open = false;  // the last unit takes more roots
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const std::size_t nodes = treeNodes(*roots[i]);
        const std::vector<const TNode*> children = model.Children(roots[i]->Id);
        if (nodes > SplitNodes && children.size() > 1) {
            const std::size_t first = units.size();
            std::size_t piece = 1;  // the root
            for (std::size_t c = 0, begin = 0; c < children.size(); ++c) {
                piece += treeNodes(*children[c]);
                if (piece >= UnitNodes || c + 1 == children.size()) {
                    units.push_back({i, begin, c + 1, units.size() == first, false, piece});
                    begin = c + 1;
                    piece = 0;
                }
            }
            units.back().Last = true;
            open = false;
            continue;
        }
        if (!open) units.push_back({TUnit::NoRoot, i, i, false, false, 0});
        units.back().End = i + 1;
        units.back().Nodes += nodes;
        open = units.back().Nodes < UnitNodes;
    }
    return units;
}

// The roots of the export made into cells and written as records on worker threads, in units
// (ExportUnits), each unit into a batch of its own with the ids that follow the units before it;
// the writer appends the batches in order. A worker makes a unit's cells, counts their records,
// waits for the counts of the units before it (its first id), writes the records and drops the
// cells: each cell is made, written and freed on one thread. The pieces of a large root write its
// parts and children as trees of their own; its last piece waits for the ids and ranges of the
// others and writes the root's record, which lists them as its parts and becomes their owner.
// Each worker has a topology cache of its own: a copied topology equals a recognised one, so the
// records do not depend on the thread. The workers stay at most Window units ahead of the writer,
// so a large export is not held whole.
class TRecordMaker {
public:
    TRecordMaker(const TModel& model, const std::vector<const TNode*>& roots, std::vector<TUnit> units,
                 const std::vector<std::uint16_t>& levels, const TExportColors& colors, const TPLFile& file,
                 unsigned threads)
        : FModel(model), FRoots(roots), FLevels(levels), FColors(colors), FFile(file), FUnits(std::move(units)) {
        FSlots.resize(Units());
        FCounts.assign(Units(), -1);
        FFirst.assign(Units() + 1, -1);
        FFirst[0] = file.LastId() + 1;
        FParts.resize(Units());
        for (unsigned t = 0; t < threads && t < Units(); ++t) {
            try {
                FWorkers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                if (FWorkers.empty()) throw;
                break;  // threads the system does not give: the ones running take the roots
            }
        }
    }
    ~TRecordMaker() {
        {
            const std::lock_guard<std::mutex> g(FLock);
            FStop = true;
        }
        FChange.notify_all();
    }

    std::size_t Units() const { return FUnits.size(); }
    const TUnit& Unit(std::size_t i) const { return FUnits[i]; }

    // The records of unit i; the units are taken in order. Raises what making them raised.
    TPLFile::TRecordBatch Take(std::size_t i) {
        std::unique_lock<std::mutex> l(FLock);
        FChange.wait(l, [&] { return FSlots[i].Ready; });
        TSlot slot = std::move(FSlots[i]);
        FTaken = i + 1;
        l.unlock();
        FChange.notify_all();
        if (slot.Failure) std::rethrow_exception(slot.Failure);
        return std::move(slot.Batch);
    }
    // A batch appended, its room kept for the units to come: memory written before takes no
    // fresh pages.
    void GiveBack(TPLFile::TRecordBatch batch) {
        batch.Records.Clear();
        batch.Offsets.clear();
        batch.TopRanges.clear();
        batch.Owners.clear();
        const std::lock_guard<std::mutex> g(FLock);
        FSpare.push_back(std::move(batch));
    }

private:
    static constexpr std::size_t Window = 64;
    // The store's room faulted in ahead of the appends, by the workers between their units.
    static constexpr std::size_t FaultAhead = std::size_t{16} << 20;
    static constexpr std::size_t FaultStep = std::size_t{2} << 20;

    struct TSlot {
        TPLFile::TRecordBatch Batch;
        std::exception_ptr Failure;
        bool Ready = false;
    };
    // The top records a piece of a large root wrote, with their ranges, for the root's record.
    struct TParts {
        std::vector<std::int32_t> Ids;
        std::vector<TRange3D> Ranges;
        bool Ready = false;
    };

    // The trees unit k writes: whole roots, or a piece's parts and children (in `holder`, which
    // is not written).
    std::vector<std::unique_ptr<TKM3TCell>> MakeUnit(const TUnit& u, TTopologyCache& known,
                                                     std::unique_ptr<TKM3TCell>& holder) const {
        std::vector<std::unique_ptr<TKM3TCell>> cells;
        if (u.Root == TUnit::NoRoot) {
            for (std::size_t r = u.Begin; r < u.End; ++r)
                cells.push_back(RootCell(FModel, *FRoots[r], FLevels[r], known, FColors));
            return cells;
        }
        const TNode& root = *FRoots[u.Root];
        if (u.First) CheckInDrawing(root);
        holder = BareCell(root);
        holder->SetLevel(FLevels[u.Root]);
        const std::uint8_t color = FColors.OfRoot(root);
        if (u.First) AddOwnParts(*holder, root, known, color);
        const std::vector<const TNode*> children = FModel.Children(root.Id);
        for (std::size_t c = u.Begin; c < u.End; ++c)
            holder->AddSubElement(CellOf(FModel, *children[c], known, FColors, FColors.Of(*children[c], color)), false);
        // the ranges the root's GenerateGraphics gives its cells
        for (int i = 0; i < holder->Count(); ++i)
            if (auto* cell = dynamic_cast<TPLCell*>(holder->GetSubElement(i))) cell->RecalcRange();
        return cells;
    }

    // The root's record of a large root's last piece k, the parts of its pieces as its own.
    void WriteRoot(std::size_t k, std::int32_t id, TPLFile::TRecordBatch& batch) {
        const TUnit& u = FUnits[k];
        std::vector<std::int32_t> ids;
        std::vector<TRange3D> ranges;
        {
            std::unique_lock<std::mutex> l(FLock);
            std::size_t first = k;
            while (first > 0 && !FUnits[first].First) --first;
            FChange.wait(l, [&] {
                if (FStop) return true;
                for (std::size_t p = first; p <= k; ++p)
                    if (!FParts[p].Ready) return false;
                return true;
            });
            if (FStop) throw std::runtime_error("the export stopped");
            for (std::size_t p = first; p <= k; ++p) {
                ids.insert(ids.end(), FParts[p].Ids.begin(), FParts[p].Ids.end());
                ranges.insert(ranges.end(), FParts[p].Ranges.begin(), FParts[p].Ranges.end());
                FParts[p] = {};
            }
        }
        if (ranges.empty()) throw std::logic_error("a large root without parts");
        auto cell = BareCell(*FRoots[u.Root]);
        cell->SetLevel(FLevels[u.Root]);
        // as TPLCell::RecalcRange over the parts
        TRange3D r = ranges.front();
        for (std::size_t i = 1; i < ranges.size(); ++i) r = Range3DUnion(r, ranges[i]);
        Range3DTransform(r, cell->CellMatrix());
        Range3DTranslate(r, cell->GlobalOrigin());
        cell->ElementHeaderRef().Range = r;
        cell->TEMP_LIST = ids;
        FFile.WriteRecordsApart(*cell, id, batch);
        for (std::int32_t part : ids) batch.Owners.emplace_back(part, id);
    }

    void Work() {
        TTopologyCache known;
        double perRecord = 0;  // bytes a record of the last unit
        // The cells of a unit are dropped once the next unit's are made: the memory they free then
        // lies below the next unit's and is taken again, where freed at the top of the thread's
        // heap it would go back to the system and be faulted in anew for every unit.
        std::vector<std::unique_ptr<TKM3TCell>> written;
        std::unique_ptr<TKM3TCell> writtenHolder;
        for (;;) {
            FFile.FaultInRecordRoom(FaultAhead, FaultStep);
            TSlot slot;
            std::size_t k = 0;
            {
                std::unique_lock<std::mutex> l(FLock);
                FChange.wait(l, [&] { return FStop || FNext >= Units() || FNext < FTaken + Window; });
                if (FStop || FNext >= Units()) return;
                k = FNext++;
                if (!FSpare.empty()) {
                    slot.Batch = std::move(FSpare.back());
                    FSpare.pop_back();
                }
            }
            const TUnit& u = FUnits[k];
            std::unique_ptr<TKM3TCell> holder;
            std::vector<std::unique_ptr<TKM3TCell>> cells;
            // the trees to write: the cells, or the parts of a piece
            std::vector<TPLElement*> trees;
            std::int64_t count = 0;
            try {
                cells = MakeUnit(u, known, holder);
                for (auto& c : cells) trees.push_back(c.get());
                if (holder)
                    for (int i = 0; i < holder->Count(); ++i) trees.push_back(holder->GetSubElement(i));
                for (TPLElement* t : trees) count += TPLFile::RecordCount(*t);
                if (u.Last) ++count;
            } catch (...) {
                slot.Failure = std::current_exception();
            }
            written.clear();
            writtenHolder.reset();
            std::int64_t first = 0;
            {
                std::unique_lock<std::mutex> l(FLock);
                FCounts[k] = count;
                while (FKnown < Units() && FCounts[FKnown] >= 0) {
                    FFirst[FKnown + 1] = FFirst[FKnown] + FCounts[FKnown];
                    ++FKnown;
                }
                l.unlock();
                FChange.notify_all();
                l.lock();
                FChange.wait(l, [&] { return FStop || FKnown >= k; });
                if (FStop) return;
                first = FFirst[k];
            }
            TParts parts;
            if (!slot.Failure) {
                try {
                    if (first + count - 1 > INT32_MAX) throw EK3mbStoreError("too many elements for one drawing");
                    // room at the size a record of the unit before took, so the records are not copied as they grow
                    if (perRecord > 0)
                        slot.Batch.Records.Reserve(
                            static_cast<std::size_t>(1.25 * perRecord * static_cast<double>(count)));
                    for (TPLElement* t : trees) {
                        FFile.WriteRecordsApart(*t, static_cast<std::int32_t>(first), slot.Batch);
                        first += TPLFile::RecordCount(*t);
                        if (holder) {
                            parts.Ids.push_back(static_cast<std::int32_t>(first - 1));
                            parts.Ranges.push_back(t->Range());
                        }
                    }
                    // a piece's trees are not at the top of the drawing
                    if (holder) slot.Batch.TopRanges.clear();
                } catch (...) {
                    slot.Failure = std::current_exception();
                }
            }
            if (u.Root != TUnit::NoRoot) {
                {
                    const std::lock_guard<std::mutex> g(FLock);
                    parts.Ready = true;
                    FParts[k] = std::move(parts);
                }
                FChange.notify_all();
                if (u.Last && !slot.Failure) {
                    try {
                        WriteRoot(k, static_cast<std::int32_t>(first), slot.Batch);
                    } catch (...) {
                        slot.Failure = std::current_exception();
                    }
                }
            }
            written = std::move(cells);
            writtenHolder = std::move(holder);
            if (!slot.Batch.Offsets.empty())
                perRecord =
                    static_cast<double>(slot.Batch.Records.Size()) / static_cast<double>(slot.Batch.Offsets.size());
            slot.Ready = true;
            {
                const std::lock_guard<std::mutex> g(FLock);
                FSlots[k] = std::move(slot);
            }
            FChange.notify_all();
        }
    }

    const TModel& FModel;
    const std::vector<const TNode*>& FRoots;
    const std::vector<std::uint16_t>& FLevels;
    const TExportColors& FColors;
    const TPLFile& FFile;
    const std::vector<TUnit> FUnits;
    std::mutex FLock;
    std::condition_variable FChange;
    std::vector<TSlot> FSlots;
    std::vector<TParts> FParts;                 // of each piece of a large root, until its last piece
    std::vector<TPLFile::TRecordBatch> FSpare;  // batches appended, to be written again
    std::vector<std::int64_t> FCounts;          // records of each unit made, -1 before
    std::vector<std::int64_t> FFirst;           // the first id of each unit whose units before it are counted
    std::size_t FKnown = 0;                     // units counted in a row from the first
    std::size_t FNext = 0;                      // the next unit to make
    std::size_t FTaken = 0;                     // units the writer took
    bool FStop = false;
    std::vector<std::jthread> FWorkers;  // last: joined before the rest goes
};

// Parts kept for their topology, as bytes of their records: some thousands of distinct shapes.
constexpr std::size_t MaxKnownPartBytes = std::size_t{16} << 20;

}  // namespace

std::string_view TTopologyCache::PartBytes(const TPG_MeshData& part) {
    FBytesOf.Clear();
    FBytesOf.Reserve(static_cast<std::size_t>(part.GetSize()));
    part.WriteToStream(FBytesOf);
    return {reinterpret_cast<const char*>(FBytesOf.Bytes().data()), FBytesOf.Bytes().size()};
}

TTopologyCache::TKnown* TTopologyCache::Recognize(TPG_Mesh& mesh, std::string_view bytes) {
    mesh.RecognizeTopology();
    if (FBytes + bytes.size() > MaxKnownPartBytes) return nullptr;
    std::string key(bytes);
    auto kept = std::make_unique<TPG_Mesh>();
    kept->AddMesh(mesh.GetMeshData(0)->Clone());
    kept->Rebuild();
    kept->CopyTopology(mesh);
    FBytes += key.size();
    return &FSeen.emplace(std::move(key), TKnown{std::move(kept), nullptr}).first->second;
}

void TTopologyCache::Recognize(TPG_Mesh& mesh) {
    const TPG_MeshData* part = mesh.GetMeshData(0);
    if (!part) return mesh.RecognizeTopology();
    const std::string_view bytes = PartBytes(*part);
    if (const auto it = FSeen.find(bytes); it != FSeen.end()) return mesh.CopyTopology(*it->second.Mesh);
    Recognize(mesh, bytes);
}

// The record of a mesh element less its origin: the common part (its ids, level and range are
// the element's own), then the origin, then the rest of the mesh, the same for every copy.
struct TTopologyCache::TMeshRecord {
    TPLElementHeader Header;
    TPLDisplayHeader Display;
    TRange3D LocalRange;             // the part's through the mesh matrix, before the origin
    std::vector<std::uint8_t> Rest;  // after the origin
};

namespace {

// A mesh element that is only written: its record is a mesh's record with another origin.
class TRecordMesh final : public TPLElement {
public:
    TRecordMesh(std::shared_ptr<const TTopologyCache::TMeshRecord> record, const TVector3D& origin)
        : FRecord(std::move(record)) {
        // as a mesh made at the zero origin takes it (TP_3DGeometry::SetOrigin)
        if (!Vec3DEqualTol(origin, TVector3D{}, LengthTolerance)) FOrigin = origin;
        FElementHeader = FRecord->Header;
        FDisplayHeader = FRecord->Display;
        FElementHeader.Range = FRecord->LocalRange;
        Range3DTranslate(FElementHeader.Range, FOrigin);
    }
    int WriteToStream(TStream& Stream, int version) override {
        if (version != CurrentRecordVersion)
            throw std::logic_error("a copied mesh record is written at the current version only");
        const std::int64_t start = Stream.Position();
        int n = TPLElement::WriteToStream(Stream, version);
        n += WriteVector3D(FOrigin, Stream);
        Stream.WriteBuffer(FRecord->Rest.data(), FRecord->Rest.size());
        n += static_cast<int>(FRecord->Rest.size());
        return FinishWrite(Stream, start, n, version);
    }
    int GetSize(int version) const override {
        return TPLElement::GetSize(version) + 24 + static_cast<int>(FRecord->Rest.size());
    }
    const char* KindWord() const override { return "Mesh"; }

private:
    std::shared_ptr<const TTopologyCache::TMeshRecord> FRecord;
    TVector3D FOrigin{};
};

}  // namespace

std::unique_ptr<TPLElement> TTopologyCache::RecordElement(std::unique_ptr<TPG_MeshData> part, const TVector3D& origin) {
    const std::string_view bytes = PartBytes(*part);
    const auto it = FSeen.find(bytes);
    if (it != FSeen.end() && it->second.Record) return std::make_unique<TRecordMesh>(it->second.Record, origin);
    auto e = std::make_unique<TPLMesh>();
    e->Mesh()->AddMesh(std::move(part));
    e->Mesh()->SetOrigin(origin);
    e->Mesh()->Rebuild();
    if (it == FSeen.end()) {
        Recognize(*e->Mesh(), bytes);
        e->RecalcRange();
        return e;
    }
    e->Mesh()->CopyTopology(*it->second.Mesh);
    e->RecalcRange();
    // the first copy's record, from which the later ones are written
    TMemoryStream record;
    e->WriteToStream(record, CurrentRecordVersion);
    const auto skip = static_cast<std::size_t>(e->TPLElement::GetSize(CurrentRecordVersion) + 24);
    auto r = std::make_shared<TMeshRecord>();
    r->Header = e->ElementHeader();
    r->Display = e->DisplayHeader();
    r->LocalRange = e->Mesh()->GetRange();
    Range3DTransform(r->LocalRange, e->Mesh()->MeshMatrix());
    r->Rest.assign(record.Bytes().begin() + static_cast<std::ptrdiff_t>(skip), record.Bytes().end());
    it->second.Record = std::move(r);
    return e;
}

std::vector<std::unique_ptr<TPLMesh>> MeshElements(const TMesh& mesh, TTopologyCache* known) {
    std::vector<std::unique_ptr<TPLMesh>> out;
    MeshParts(mesh, [&](std::unique_ptr<TPG_MeshData> part, const TVector3D& o) {
        auto e = std::make_unique<TPLMesh>();
        e->Mesh()->AddMesh(std::move(part));
        e->Mesh()->SetOrigin(o);
        e->Mesh()->Rebuild();
        if (known)
            known->Recognize(*e->Mesh());
        else
            e->Mesh()->RecognizeTopology();
        e->RecalcRange();
        out.push_back(std::move(e));
    });
    return out;
}

bool ExportDrawing(const TModel& model, const std::vector<const TNode*>& nodes, const std::filesystem::path& path,
                   std::string& error, unsigned threads) {
    if (nodes.empty()) {
        error = "no element to export";
        return false;
    }
    static std::once_flag kinds;
    std::call_once(kinds, [] {
        RegisterAnnotationElementKinds(true);
        RegisterCellElementKinds(true);
    });
    try {
        TPLFile file(ft3D);
        // Many alike nodes: the fastest deflate takes half the time of the default one, for a
        // file about a third larger; every reader inflates either.
        file.SetFileCompressionLevel(clFastest);
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        // deflated in pieces on as many threads: the same bytes whatever their number
        file.SetSaveThreads(threads);
        // A node that names a level goes onto it (made on first use); others stay on the first.
        std::vector<std::uint16_t> levels;
        for (const TNode* n : nodes) {
            const std::string level = n->Attribute("LEVEL");
            int number = level.empty() ? 0 : file.LevelByName(level);
            if (number < 0) number = file.AddLevel(level);
            levels.push_back(static_cast<std::uint16_t>(number));
        }
        const TExportColors colors(model, nodes, file.StylesManager().ColorTable);
        std::size_t all = 0;
        VisitTree(model, nodes, [&](const TNode& n) {
            ++all;
            // the engine's dictionary of attribute names is one for the process: the names are
            // made known here, so that the workers only look them up
            if (threads > 1)
                for (const auto& attribute : n.Attributes) GlobalStringDict().addValue(attribute.first);
        });
        // Room for every node's records at the size a node of the first trees, taken once, with a
        // quarter more for nodes that take more (longer names, more parts): room never written
        // costs no memory, and growing past the room copies every record.
        auto times = [&](std::size_t first) { return 1.25 * static_cast<double>(all) / static_cast<double>(first); };
        std::vector<TUnit> units = ExportUnits(model, nodes);
        // One unit is made on this thread: a worker's fresh memory costs more than it gives.
        if (threads <= 1 || units.size() <= 1) {
            TTopologyCache known;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                std::unique_ptr<TKM3TCell> cell = RootCell(model, *nodes[i], levels[i], known, colors);
                if (i == 0) {
                    std::size_t first = 0;
                    VisitTree(model, {nodes[0]}, [&](const TNode&) { ++first; });
                    file.ReserveLike(*cell, times(first));
                }
                // The drawing is only written: no display object is made of the element, and the
                // element itself goes once its records are written.
                if (file.AppendElement(*cell) <= 0) {
                    error = "element " + std::to_string(nodes[i]->Id) + " could not be stored";
                    return false;
                }
            }
        } else {
            TRecordMaker records(model, nodes, std::move(units), levels, colors, file, threads);
            for (std::size_t i = 0; i < records.Units(); ++i) {
                TPLFile::TRecordBatch batch = records.Take(i);
                if (i == 0) {
                    const double t = times(std::max<std::size_t>(records.Unit(0).Nodes, 1));
                    file.ReserveRoom(static_cast<double>(batch.Records.Size()) * t,
                                     static_cast<double>(batch.Offsets.size()) * t);
                }
                file.AppendRecords(batch);
                records.GiveBack(std::move(batch));
            }
        }
        if (!file.SaveToFile(path.string())) {
            error = "the drawing could not be saved to " + path.string();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace cvp::k3mb
