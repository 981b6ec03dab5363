#include "engine/main/DemoDrawing.h"

#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/CellElementKinds.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLTable.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/geometry/PG_HatchObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace cvp {

bool WriteDemoDrawing(const std::string& path, std::int32_t elements) {
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
    TPLFile file(ft3D);
    // A room is four walls and a box: five elements, rooms of 6 x 4 units in a square block.
    const std::int32_t rooms = std::max<std::int32_t>(1, elements / 5);
    const std::int32_t side = static_cast<std::int32_t>(std::ceil(std::sqrt(double(rooms))));
    const double w = 6, d = 4;
    std::int32_t made = 0;
    for (std::int32_t r = 0; r < rooms; ++r) {
        const double x = (r % side) * w, y = (r / side) * d;
        const std::uint8_t colour = static_cast<std::uint8_t>(1 + r % 7);
        const double walls[4][4] = {
            {x, y, x + w, y}, {x + w, y, x + w, y + d}, {x + w, y + d, x, y + d}, {x, y + d, x, y}};
        for (const auto& s : walls) {
            std::unique_ptr<TPLElement> line = std::make_unique<TPLLine>(s[0], s[1], 0, s[2], s[3], 0);
            line->SetColor(0);
            line->SetLineWidth(2);
            if (file.RegisterElement(line) > 0) ++made;
        }
        auto slab = std::make_unique<TPLSlab>();
        const double l = 1.5 + (r % 3) * 0.5, b = 1 + (r % 2) * 0.5, h = 0.8 + (r % 4) * 0.3;
        slab->SetParams({x + w / 2, y + d / 2, 0}, {0, 0, 1}, {1, 0, 0}, l, b, l, b, h, 0, 0, true);
        slab->SetColor(colour);
        std::unique_ptr<TPLElement> e = std::move(slab);
        if (file.RegisterElement(e) > 0) ++made;
    }
    return made > 0 && file.SaveToFile(path);
}

namespace {

// The equipment kinds of the demo, the cells of its cell library.
constexpr const char* kEquipment[] = {"Насос", "Ёмкость", "Теплообменник"};

// The parts of an equipment symbol about its origin: a circle of 600 with a pump's triangle, a
// tank's cross or a heat exchanger's box.
std::vector<std::unique_ptr<TPLElement>> SymbolParts(const std::string& kind) {
    std::vector<std::unique_ptr<TPLElement>> parts;
    const double r = 600;
    parts.push_back(TPLCurve::Circle({0, 0, 0}, {0, 0, 1}, r));
    if (kind == "Насос") {
        parts.push_back(std::make_unique<TPLLine>(-r, 0, 0, r * 0.7, r * 0.7, 0));
        parts.push_back(std::make_unique<TPLLine>(-r, 0, 0, r * 0.7, -r * 0.7, 0));
    } else if (kind == "Ёмкость") {
        parts.push_back(std::make_unique<TPLLine>(-r, 0, 0, r, 0, 0));
        parts.push_back(std::make_unique<TPLLine>(0, -r, 0, 0, r, 0));
    } else {
        parts.push_back(TPLShape::Rectangle({-2 * r, -r * 0.5, 0}, {1, 0, 0}, {0, 1, 0}, 4 * r, r, TFillType::None));
    }
    return parts;
}

// The rooms of the demo building's floor mark 0.000 (building 101 of the Ostrand demo and its
// neighbours), in millimetres: number, name, width along X; rooms 7200 deep either side of a
// corridor of 2400.
struct TPlanRoom {
    const char* No;
    const char* Name;
    double Width;
    int Row;                // 0 south of the corridor, 1 north
    const char* Equipment;  // the symbol cell placed in it: "Насос", "Ёмкость", "Теплообменник" or none
};
constexpr TPlanRoom kPlanRooms[] = {
    {"001", "Насосная первого контура", 8960, 0, "Насос"},
    {"002", "Помещение теплообменников", 6670, 0, "Теплообменник"},
    {"003", "Помещение фильтров", 5400, 0, "Ёмкость"},
    {"004", "Помещение ёмкостей", 7800, 0, "Ёмкость"},
    {"005", "Щитовая", 4800, 1, nullptr},
    {"006", "Венткамера", 7200, 1, nullptr},
    {"007", "Мастерская дезактивации", 6600, 1, nullptr},
    {"008", "Хранилище твёрдых отходов", 9960, 1, nullptr},
};
constexpr double kWall = 300, kDepth = 7200, kCorridor = 2400, kDoor = 1200, kStorey = 4200, kHatchSpacing = 250;
// Text heights that read at the plan's fitted zoom on a 1600 x 1200 screen (about 18 px a metre in
// a quarter of it): room numbers, the corridor's name, names, areas, dimensions and the table.
constexpr double kNumberHeight = 700, kCorridorHeight = 600, kLabelHeight = 500;

class TPlanWriter {
public:
    explicit TPlanWriter(TPLFile& file) : F(file) {
        // named styles at the plan's scale (millimetres): labels kLabelHeight high, dimensions sized by them
        TStylesManager& sm = F.StylesManager();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = "План";
        fs.SymbolHeight = kLabelHeight;
        fs.SymbolWidth = kLabelHeight * 0.8;
        sm.TextStyles.AddObject(std::make_shared<TTxtStyle>("План", fs));
        TDimensionSettings ds = TDimensionStyle::DefaultSettings();
        ds.StyleName = "Размеры плана";
        ds.TextStyle = "План";
        ds.UnitsPrecision = 0;
        sm.DimensionStyles.AddObject(std::make_shared<TDimensionStyle>("Размеры плана", ds));
        TTableCellSettings cs;
        cs.StyleName = "Ячейки плана";
        cs.TxtStyle = "План";
        cs.HorizontalMargins = cs.VerticalMargins = 100;
        for (auto& b : cs.OutsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        for (auto& b : cs.InsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        sm.TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("Ячейки плана", cs));
        TTableSettings ts;
        ts.StyleName = "Экспликация";
        ts.TitleStyle = ts.HeaderStyle = ts.FooterStyle = ts.DataStyle = "Ячейки плана";
        sm.TableStyles.AddObject(std::make_shared<TTableStyle>("Экспликация", ts));
        for (const char* name :
             {"Стены", "Двери", "Оборудование", "Трубопроводы", "Тексты", "Размеры", "Таблицы", "3D"})
            FLevels[name] = F.AddLevel(name);
    }

    void Write() {
        double x[2] = {0, 0};
        std::vector<std::pair<const TPlanRoom*, std::array<double, 4>>> placed;
        for (const TPlanRoom& r : kPlanRooms) {
            const double y0 = r.Row == 0 ? 0 : kDepth + kCorridor + 2 * kWall;
            placed.push_back({&r, {x[r.Row], y0, x[r.Row] + r.Width, y0 + kDepth}});
            x[r.Row] += r.Width + kWall;
        }
        const double length = std::max(x[0], x[1]) - kWall;
        const std::array<double, 4> corridor = {0, kDepth + kWall, length, kDepth + kWall + kCorridor};
        int number = 0;
        for (const auto& [room, box] : placed) Room(*room, box, ++number);
        Walls(corridor, -1);
        Text("Коридор", {length / 2, (corridor[1] + corridor[3]) / 2, 0}, kCorridorHeight);
        for (const auto& [room, box] : placed) Walls(box, room->Row == 0 ? 1 : 0);
        Dimensions(placed, length);
        Table(placed, length);
        Pipes(placed);
    }
    int Made() const { return FMade; }

private:
    bool Add(std::unique_ptr<TPLElement> e, const char* level, std::uint8_t colour) {
        if (!e) return false;
        e->SetLevel(static_cast<std::uint16_t>(FLevels.at(level)));
        e->SetColor(colour);
        std::unique_ptr<TPLElement> owned = std::move(e);
        if (F.RegisterElement(owned) <= 0) return false;
        ++FMade;
        return true;
    }
    void Text(const std::string& s, const TVector3D& at, double height, const char* level = "Тексты") {
        auto t = TPLText::Create3(s, "DejaVu Sans", height * 0.8, height, at);
        Add(std::move(t), level, 0);
    }
    // A label that runs wider than the room at kLabelHeight, in two lines broken at the space
    // nearest its middle.
    static std::string Fitted(const std::string& label, double room) {
        std::size_t letters = 0;
        for (unsigned char c : label) letters += (c & 0xC0) != 0x80;
        if (letters * kLabelHeight * 0.6 <= room) return label;
        std::size_t best = std::string::npos;
        for (std::size_t i = label.find(' '); i != std::string::npos; i = label.find(' ', i + 1))
            if (best == std::string::npos ||
                std::abs(double(i) - label.size() / 2.0) < std::abs(double(best) - label.size() / 2.0))
                best = i;
        return best == std::string::npos ? label : label.substr(0, best) + "\r\n" + label.substr(best + 1);
    }
    // A hatched wall piece between two corners. The hatch lies on the section at the wall's top, so
    // that the wall's body under it does not hide it in a plan view; its lines stand apart at the
    // plan's fitted zoom.
    void WallPiece(double x0, double y0, double x1, double y1) {
        if (x1 - x0 < 1 || y1 - y0 < 1) return;
        const double z = kStorey + 1;
        auto s = TPLShape::Rectangle({x0, y0, z}, {1, 0, 0}, {0, 1, 0}, x1 - x0, y1 - y0, TFillType::None);
        s->AttachPattern(
            TPG_HatchObject::CreateHatch(std::numbers::pi / 4, kHatchSpacing, {x0, y0, z}, {1, 0, 0}, false), false);
        Add(std::move(s), "Стены", 0);
        // the wall in 3D, the storey's height, beside the plan's hatches
        Add(TPLSlab::Slab({x0, y0, 0}, {1, 0, 0}, {0, 0, 1}, x1 - x0, y1 - y0, kStorey, true), "3D", 8);
    }
    // The walls round a box, the door in the south (0) or north (1) one; -1 no door.
    void Walls(const std::array<double, 4>& b, int doorSide) {
        const double x0 = b[0] - kWall, x1 = b[2] + kWall;
        for (int side = 0; side < 2; ++side) {
            const double y = side == 0 ? b[1] - kWall : b[3];
            if (side == doorSide) {
                const double dx = b[0] + std::min((b[2] - b[0]) * 0.7, b[2] - b[0] - kDoor - 400);
                WallPiece(x0, y, dx, y + kWall);
                WallPiece(dx + kDoor, y, x1, y + kWall);
                Door(dx, side == 0 ? b[1] : b[3], side == 0 ? 1 : -1);
            } else {
                WallPiece(x0, y, x1, y + kWall);
            }
        }
        WallPiece(b[0] - kWall, b[1], b[0], b[3]);
        WallPiece(b[2], b[1], b[2] + kWall, b[3]);
    }
    // A door leaf and its swing into the room (dir +1: north, -1: south) from the hinge at (x, y).
    void Door(double x, double y, int dir) {
        auto leaf = std::make_unique<TPLLine>(x, y, 0, x, y + dir * kDoor, 0);
        leaf->SetLineWidth(2);
        Add(std::move(leaf), "Двери", 3);
        Add(TPLCurve::Arc({x, y, 0}, {1, 0, 0}, {0, 0, 1}, kDoor, kDoor, dir > 0 ? 0 : 270, dir > 0 ? 90 : 360),
            "Двери", 3);
    }
    void Room(const TPlanRoom& r, const std::array<double, 4>& b, int number) {
        const double cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
        // the floor's outline and the room's texts: number and name, area below
        Add(TPLShape::Rectangle({b[0], b[1], 0}, {1, 0, 0}, {0, 1, 0}, b[2] - b[0], b[3] - b[1], TFillType::Outline),
            "Тексты", 9);
        Text(std::string(r.No), {cx - 900, cy + 1400, 0}, kNumberHeight);
        Text(Fitted(r.Name, b[2] - b[0] - 600), {b[0] + 300, cy, 0}, kLabelHeight);
        // "м2": a drawing's texts are Windows-1251, which has no "²"
        char area[32];
        std::snprintf(area, sizeof area, "%.1f м2", (b[2] - b[0]) * (b[3] - b[1]) / 1e6);
        Text(area, {cx - 600, cy - 600, 0}, kLabelHeight);
        auto node = std::make_unique<TPLTextNode>(number, r.No, TVector3D{b[0] + 500, b[3] - 500, 0},
                                                  F.StylesManager().GetTextStyle("План"));
        Add(std::move(node), "Тексты", 5);
        if (r.Equipment) Symbol(r.Equipment, cx + 1200, cy - 1200, number);
    }
    // An equipment symbol as a cell of its own.
    void Symbol(const std::string& kind, double x, double y, int number) {
        // the symbol's parts about the cell's origin, which the cell places at (x, y)
        std::vector<std::unique_ptr<TPLElement>> parts = SymbolParts(kind);
        auto cell = std::make_unique<TPLCell>(kind + " " + std::to_string(number), TVector3D{x, y, 0}, parts);
        Add(std::move(cell), "Оборудование", 2);
        // its body in 3D beside the symbol, so that the plan shows both
        Add(TPLSlab::SlabC({x - 2000, y, 700}, {1, 0, 0}, {0, 0, 1}, 1200, 1200, 1400, true), "3D", 2);
    }
    // Each room's width along its wall opposite the corridor, and the building's length.
    void Dimensions(const std::vector<std::pair<const TPlanRoom*, std::array<double, 4>>>& rooms, double length) {
        TStylesManager& sm = F.StylesManager();
        auto style = sm.GetDimensionStyle("Размеры плана");
        for (const auto& [room, b] : rooms) {
            const double y = room->Row == 0 ? b[1] - 1500 : b[3] + 1500;
            Add(TPLDimension::CreateLinear(
                    style, &sm, {b[0], room->Row == 0 ? b[1] : b[3], 0}, {b[2], room->Row == 0 ? b[1] : b[3], 0},
                    {b[0], y, 0}, {(b[0] + b[2]) / 2, y, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", daModel, tpAuto),
                "Размеры", 6);
        }
        Add(TPLDimension::CreateLinear(style, &sm, {0, -kWall, 0}, {length, -kWall, 0}, {0, -3000, 0},
                                       {length / 2, -3000, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "", daModel, tpAuto),
            "Размеры", 6);
    }
    // The table of rooms beside the plan.
    void Table(const std::vector<std::pair<const TPlanRoom*, std::array<double, 4>>>& rooms, double length) {
        TStylesManager& sm = F.StylesManager();
        auto t = std::make_unique<TPLTable>("Экспликация помещений", TVector3D{length + 3000, 2 * kDepth, 0}, ZAxis3F,
                                            XAxis3F, 3, static_cast<int>(rooms.size()) + 1, 1, 3000.0,
                                            sm.GetTableStyle("Экспликация"), cctHeaderRow, cctDataRow, cctDataRow, &sm);
        t->SetColumnWidth(0, 1200);
        t->SetColumnWidth(1, 9500);
        t->SetColumnWidth(2, 3200);
        for (int r = 0; r <= static_cast<int>(rooms.size()); ++r) t->SetRowHeight(r, kLabelHeight + 300);
        t->SetCellValue(0, 0, TVariant(std::string("№")));
        t->SetCellValue(0, 1, TVariant(std::string("Наименование")));
        t->SetCellValue(0, 2, TVariant(std::string("Площадь, м2")));
        int row = 0;
        for (const auto& [room, b] : rooms) {
            ++row;
            char area[32];
            std::snprintf(area, sizeof area, "%.1f", (b[2] - b[0]) * (b[3] - b[1]) / 1e6);
            t->SetCellValue(row, 0, TVariant(std::string(room->No)));
            t->SetCellValue(row, 1, TVariant(std::string(room->Name)));
            t->SetCellValue(row, 2, TVariant(std::string(area)));
        }
        Add(std::move(t), "Таблицы", 0);
    }
    // A pipe run along the corridor into the equipment rooms, in plan and in 3D.
    void Pipes(const std::vector<std::pair<const TPlanRoom*, std::array<double, 4>>>& rooms) {
        const double y = kDepth + kWall + kCorridor / 2;
        double x1 = 0;
        for (const auto& [room, b] : rooms)
            if (room->Equipment) {
                const double x = (b[0] + b[2]) / 2 + 1200;
                auto branch = std::make_unique<TPLLine>(x, y, 0, x, (b[1] + b[3]) / 2 - 600, 0);
                branch->SetLineWidth(3);
                Add(std::move(branch), "Трубопроводы", 1);
                x1 = std::max(x1, x);
            }
        auto main = std::make_unique<TPLLine>(300, y, 0, x1, y, 0);
        main->SetLineWidth(3);
        Add(std::move(main), "Трубопроводы", 1);
    }

    TPLFile& F;
    std::map<std::string, int> FLevels;
    int FMade = 0;
};

}  // namespace

bool WriteDemoCellLibrary(const std::string& path) {
    RegisterCellElementKinds(true);
    TPLFile library(ftCellLibrary);
    int made = 0;
    for (const char* kind : kEquipment) {
        std::vector<std::unique_ptr<TPLElement>> parts = SymbolParts(kind);
        std::unique_ptr<TPLElement> cell = std::make_unique<TPLCell>(kind, TVector3D{0, 0, 0}, parts);
        if (library.RegisterElement(cell) > 0) ++made;
    }
    return made == static_cast<int>(std::size(kEquipment)) && library.SaveToFile(path);
}

bool WriteDemoFloorPlan(const std::string& path) {
    RegisterAnnotationElementKinds(true);
    RegisterCellElementKinds(true);
    TPLFile file(ft3D);
    TPlanWriter writer(file);
    writer.Write();
    return writer.Made() > 0 && file.SaveToFile(path);
}

}  // namespace cvp
