#include "engine/commands/view/ElementProperties.h"

#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/cells/KM3TCell.h"
#include "engine/cells/PLCell.h"
#include "engine/cells/PLPort.h"
#include "engine/cells/PLTable.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/foundation/KM3TAttrList.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/P3DElement.h"
#include "engine/elements/PComplexLinearElement.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLComplexShape.h"
#include "engine/elements/PLCurve.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLShape.h"
#include "engine/elements/PLSlab.h"
#include "engine/elements/PLBSpline.h"
#include "engine/elements/PLConicElement.h"
#include "engine/elements/PLExtrudedElement.h"
#include "engine/elements/PLMesh.h"
#include "engine/elements/PLPrism.h"
#include "engine/elements/PLRectPyramid.h"
#include "engine/elements/PLRectell.h"
#include "engine/elements/PLRevolvedElement.h"
#include "engine/elements/PLSphere.h"
#include "engine/elements/PLTorus.h"
#include "engine/elements/PLTransitionElement.h"
#include "engine/elements/PLinearElement.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace cvp {

using namespace commands;

namespace {

constexpr const char* DockName = "dockeinfo";

std::string Num(double v) { return InspectionNumberExact(v); }
std::string Int(long long v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

std::string KindName(const TPLElement& e) {
    return LocStrings().L(ElementTypeDisplayName(static_cast<std::uint8_t>(e.ElementType())));
}

TPLFile* FileOf(const TPLElement& e) { return App().Files.FilebyID(e.FileId()); }

TPropertyRow& AddTo(std::vector<TPropertyRow>& rows, const std::string& name, const std::string& value, int kind) {
    rows.push_back({name, value, kind, {}});
    return rows.back();
}

template <class V>
TPropertyRow& AddVectorTo(std::vector<TPropertyRow>& rows, const std::string& name, const V& v) {
    const std::string text = InspectionNumber(v.x) + "," + InspectionNumber(v.y) + "," + InspectionNumber(v.z);
    TPropertyRow& r = AddTo(rows, name, text, rkVector);
    AddTo(r.Children, "X", Num(v.x), rkVectorPart);
    AddTo(r.Children, "Y", Num(v.y), rkVectorPart);
    AddTo(r.Children, "Z", Num(v.z), rkVectorPart);
    return r;
}

TPropertyRow* FindKindIn(std::vector<TPropertyRow>& rows, int kind) {
    for (TPropertyRow& r : rows) {
        if (r.Kind == kind) return &r;
        if (TPropertyRow* c = FindKindIn(r.Children, kind)) return c;
    }
    return nullptr;
}

}  // namespace

// --- rows ------------------------------------------------------------------------------------------------

TPropertyRow& TPropertyPage::Add(const std::string& name, const std::string& value, int kind) {
    return AddTo(Rows, name, value, kind);
}
TPropertyRow& TPropertyPage::AddVector(const std::string& name, const TVector3D& v) {
    return AddVectorTo(Rows, name, v);
}
TPropertyRow& TPropertyPage::AddVector(const std::string& name, const TVector3F& v) {
    return AddVectorTo(Rows, name, v);
}
TPropertyRow* TPropertyPage::FindByKind(int kind) { return FindKindIn(Rows, kind); }
const TPropertyRow* TPropertyPage::Find(const std::string& name) const {
    for (const TPropertyRow& r : Rows)
        if (r.Name == name) return &r;
    return nullptr;
}
TPropertyRow& AddVectorRow(TPropertyRow& parent, const std::string& name, const TVector3D& v) {
    return AddVectorTo(parent.Children, name, v);
}

std::string LineStyleName(std::uint16_t pattern) {
    switch (pattern) {
        case 0xFFFF: return "Solid";
        case 0xEEEE: return "Dashed";
        case 0xFFCC: return "DashDot";
        case 0x8888: return "Dot";
        case 0xFCFC: return "LargeDash";
        case 0xFF3C: return "LargeShortDash";
        case 0xFCCC: return "DashDotDot";
        case 0xFFF0: return "ExtraLargeDash";
        default: return std::to_string(pattern);
    }
}

int KindIcon(const TPLElement& e) {
    switch (e.ElementType()) {
        case etPoint: return 1;
        case etLine: return 2;
        case etLineString: return 3;
        case etShape: return 4;
        case etCurve: {
            const auto* c = dynamic_cast<const TPLCurve*>(&e);
            return c && c->Conic()->Closed() ? 6 : 5;
        }
        case etBSpline: return 7;
        case etComplexChain: return 8;
        case etComplexShape: return 9;
        case etText: return 10;
        case etTextNode: return 11;
        case etDimension: return 12;
        case etCallout: return 13;
        case etTable: return 14;
        case etSphere: return 15;
        case etSlab: return 16;
        case etConic: return 17;
        case etTorus: return 18;
        case etExtrudedElement: return 19;
        case etRevolvedElement: return 20;
        case etRectell: return 21;
        case etPrism: return 22;
        case etPyramid: return 23;
        case etTransitionElement: return 24;
        case etMesh: return 25;
        case etCell: return 26;
        case etPort: return 27;
        case etKM3TCell:
        case etKR3TCell:
        case etKW3TCell: return 28;
        default: return -1;
    }
}

// --- the window ------------------------------------------------------------------------------------------

TFormEInfo::TFormEInfo() {
    FRoot.Text = RootText;
    General.Caption = "Основные";
    Extended.Caption = "Дополнительные";
    Geometry.Caption = "Геометрия";
    Attributes.Caption = "Атрибуты";
    for (const char* g : {"Категорийные атрибуты", "Классовые атрибуты", "Параметры"}) Attributes.Add(g, "");
}

std::string TFormEInfo::Caption() const { return LocStrings().L(CaptionText); }

TPropertyRow* TFormEInfo::CatAttributes() { return &Attributes.Rows[0]; }
TPropertyRow* TFormEInfo::ClAttributes() { return &Attributes.Rows[1]; }
TPropertyRow* TFormEInfo::Parameters() { return &Attributes.Rows[2]; }

void TFormEInfo::FillElementNode(TElementRow& row, TPLElement* e, const std::string& kind) const {
    std::string text = "ID=" + std::to_string(e->ID());
    if (const auto* cell = dynamic_cast<const TPLCell*>(e))
        text = (cell->CellName().empty() ? kind : cell->CellName()) + ", " + text;
    row.Text = row.ID = text;
    row.Class = kind;
    row.Element = e;
    row.Icon = KindIcon(*e);
    row.Children.clear();
    if (const auto* c = dynamic_cast<const TPLComplexElement*>(e); c && c->Count() > 0) row.Children.push_back({});
}

namespace {
// Puts each element into a group row of its kind under parent, in order.
void GroupByKind(TElementRow& parent, const std::vector<TPLElement*>& elements) {
    for (TPLElement* e : elements) {
        const std::string kind = KindName(*e);
        auto g = std::find_if(parent.Children.begin(), parent.Children.end(),
                              [&](const TElementRow& r) { return r.Class == kind && !r.Element; });
        if (g == parent.Children.end()) {
            TElementRow group;
            group.Text = group.Class = kind;
            group.Icon = KindIcon(*e);
            parent.Children.push_back(std::move(group));
            g = parent.Children.end() - 1;
        }
        TElementRow row;
        row.Element = e;
        g->Children.push_back(std::move(row));
    }
}
}  // namespace

void TFormEInfo::RefreshElementsTree() {
    FRoot.Children.clear();
    FFocused = nullptr;
    SElements = App().ElementsManager().GetSelectedElements(-1, {}, false, false);
    GroupByKind(FRoot, SElements);
    for (TElementRow& g : FRoot.Children) {
        if (g.Children.size() == 1) {
            TElementRow one = std::move(g.Children.front());
            FillElementNode(one, one.Element, g.Class);
            g = std::move(one);
        } else {
            g.Text = g.Class + " (" + std::to_string(g.Children.size()) + ")";
        }
    }
    FRoot.Expanded = true;
    Focus(FRoot.Children.empty() ? &FRoot : &FRoot.Children.front());
}

void TFormEInfo::Expand(TElementRow& row) {
    row.Expanded = true;
    if (row.Element) {
        row.Children.clear();
        auto* c = dynamic_cast<TPLComplexElement*>(row.Element);
        if (c) {
            std::vector<TPLElement*> subs;
            for (int i = 0; i < c->Count(); ++i) subs.push_back(c->GetSubElement(i));
            GroupByKind(row, subs);
            for (TElementRow& g : row.Children) {
                for (TElementRow& r : g.Children) FillElementNode(r, r.Element, g.Class);
                if (g.Children.size() == 1) {
                    const TElementRow child = g.Children.front();
                    g.Text = child.Class;
                    g.ID = child.ID;
                    g.Element = child.Element;
                    g.Icon = child.Icon;
                    if (child.Children.empty()) g.Children.clear();
                } else {
                    g.Text = g.Class + " (" + std::to_string(g.Children.size()) + ")";
                }
            }
        }
    } else if (&row != &FRoot && !row.Children.empty()) {
        const std::string kind = row.Children.front().Element ? KindName(*row.Children.front().Element) : row.Class;
        for (TElementRow& r : row.Children)
            if (r.Element) FillElementNode(r, r.Element, kind);
    }
    Changed();
}

void TFormEInfo::Focus(TElementRow* row) {
    FFocused = row;
    ShowElementProperties();
}

void TFormEInfo::ShowElementProperties() {
    if (!FFocused) return;
    General.Rows.clear();
    Extended.Rows.clear();
    Geometry.Rows.clear();
    for (TPropertyRow& g : Attributes.Rows) g.Children.clear();
    if (FFocused->ID.empty() || !FFocused->Element) {
        FPagesVisible = false;
        General.Visible = Extended.Visible = Geometry.Visible = Attributes.Visible = false;
    } else {
        FPagesVisible = true;
        TPLElement& e = *FFocused->Element;
        auto& loc = LocStrings();
        std::string type = KindName(e);
        if (const auto* curve = dynamic_cast<const TPLCurve*>(&e)) {
            const bool closed = curve->Conic()->Closed();
            type = loc.L(closed ? (curve->IsCircle() ? "Круг" : "Эллипс") : "Дуга");
        }
        General.Add("Тип", type);
        std::string level;
        if (TPLFile* f = FileOf(e); f && e.Level() < f->LevelsInfo().Levels.size())
            level = f->LevelsInfo().Levels[e.Level()].Name;
        General.Add("Слой", level, rkLevel);
        General.Add("Цвет", Int(e.Color()), rkColor);
        General.Add("Стиль линии", LineStyleName(e.LineStyle()), rkLineStyle);
        General.Add("Толщина линии", Int(static_cast<int>(e.LineWidth()) - 1), rkLineWidth);
        General.Add("Прозрачность", Int(std::lround((1 - e.AlphaValue()) * 100)), rkTransparency);
        General.Add("Аспект", Int(e.Aspect()), rkAspect);
        const TRange3D& r = e.Range();
        TPropertyRow& range =
            General.Add("Координаты габаритов", "[" + Num(r.Xmin) + "," + Num(r.Ymin) + "," + Num(r.Zmin) + "] [" +
                                                    Num(r.Xmax) + "," + Num(r.Ymax) + "," + Num(r.Zmax) + "]");
        const std::pair<const char*, double> parts[] = {{"Xmin", r.Xmin}, {"Ymin", r.Ymin}, {"Zmin", r.Zmin},
                                                        {"Xmax", r.Xmax}, {"Ymax", r.Ymax}, {"Zmax", r.Zmax}};
        for (const auto& [n, v] : parts) AddTo(range.Children, n, Num(v), rkPlain);

        TPLFile* f = FileOf(e);
        Extended.Add("ID", Int(e.ID()));
        Extended.Add("ID элемента-владельца", Int(e.ComplexId()));
        Extended.Add("Имя файла", f ? f->FileName() : std::string());
        Extended.Add("Изменен", Bool(e.IsModified()));
        Extended.Add("Корректный", Bool(!e.IsInvalid()));
        if (dynamic_cast<const TPRegionElement*>(&e) || dynamic_cast<const TPLComplexShape*>(&e) ||
            dynamic_cast<const TP3DElement*>(&e) || dynamic_cast<const TP3DComplexElement*>(&e))
            General.Add("Площадь", Num(e.Area()));
        FillKindProperties(*this, e);
        General.Visible = !General.Rows.empty();
        Extended.Visible = !Extended.Rows.empty();
        Geometry.Visible = !Geometry.Rows.empty();
        Attributes.Visible = !CatAttributes()->Children.empty();
    }
    if (OnChangeNode) OnChangeNode();
    Changed();
}

bool TFormEInfo::FocusedColor(TVector4F& rgba) const {
    if (!FFocused || !FFocused->Element) return false;
    TPLFile* f = FileOf(*FFocused->Element);
    if (!f) return false;
    rgba = f->StylesManager().ColorOf(FFocused->Element->Color());
    return true;
}

// --- editing ---------------------------------------------------------------------------------------------

bool TFormEInfo::EditableKind(int kind) { return kind >= rkLevel && kind <= rkTransparency; }

TPLElement* TFormEInfo::EditedElement() const {
    if (!FFocused || !FFocused->Element) return nullptr;
    const TPLFile* active = App().ActiveFile();
    return active && FFocused->Element->FileId() == active->FileId() ? FFocused->Element : nullptr;
}

bool TFormEInfo::CanEdit() const { return EditedElement() != nullptr; }

std::vector<TFormEInfo::TLevelItem> TFormEInfo::LevelItems() const {
    std::vector<TLevelItem> items;
    TPLFile* active = App().ActiveFile();
    if (!active) return items;
    const auto& levels = active->LevelsInfo().Levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].Exist) items.push_back({levels[i].Name, static_cast<std::uint16_t>(i), levels[i].GlobalDisplay});
    return items;
}

void TFormEInfo::Apply(const std::string& operation, TElementOperationType type,
                       const std::function<void(TPLElement&)>& change, int rowKind, const std::string& rowText) {
    TPLElement* e = EditedElement();
    TPLFile* file = App().ActiveFile();
    if (!e || !file) return;
    TChangeScope scope(*file, operation);
    scope.Modify(e->ID(), type, [&] {
        change(*e);
        e->SetIsModified(true);
        file->SaveElement(*e, true);
    });
    scope.Commit();
    App().Listener().ChangeGraphicAttributesEvent();
    App().CommandManager().DrawAll();
    if (TPropertyRow* r = General.FindByKind(rowKind)) r->Value = rowText;
    Changed();
}

void TFormEInfo::ChooseLevel(std::size_t item) {
    const std::vector<TLevelItem> items = LevelItems();
    if (item >= items.size()) return;
    const TLevelItem l = items[item];
    Apply(
        "Изменение слоя", otModEHeader, [&](TPLElement& e) { e.SetLevel(l.Index); }, rkLevel, l.Name);
}

void TFormEInfo::ChooseColor(int index) {
    if (index < 0 || index > 255) return;
    Apply(
        "Изменение цвета", otFullModElement, [&](TPLElement& e) { e.SetColor(static_cast<std::uint8_t>(index)); },
        rkColor, Int(index));
}

void TFormEInfo::ChooseLineStyle(const std::string& name) {
    for (const TLineStyle& ls : App().AppStyles.LineStyles) {
        if (ls.Name != name) continue;
        const std::uint16_t pattern = ls.Pattern;
        Apply(
            "Изменение стиля линии", otFullModElement, [&](TPLElement& e) { e.SetLineStyle(pattern); }, rkLineStyle,
            name);
        return;
    }
}

void TFormEInfo::ChooseLineWidth(int k) {
    if (k < 0 || k > 15) return;
    Apply(
        "Изменение толщины линий", otFullModElement,
        [&](TPLElement& e) { e.SetLineWidth(static_cast<std::uint8_t>(k + 1)); }, rkLineWidth, Int(k));
}

void TFormEInfo::ChooseTransparency(int percent) {
    percent = std::clamp(percent, 0, 100);
    const float alpha = 1.0f - static_cast<float>(percent) / 100.0f;
    Apply(
        "Изменение прозрачности", otFullModElement, [&](TPLElement& e) { e.SetAlphaValue(alpha); }, rkTransparency,
        Int(std::lround((1 - alpha) * 100)));
}

void TFormEInfo::FillLineStyleList() {
    FLineStyles.clear();
    if (!App().ActiveFile()) return;
    for (const TLineStyle& ls : App().AppStyles.LineStyles) FLineStyles.push_back(ls.Name);
}

// --- rows by kind ------------------------------------------------------------------------------------------

namespace {

void LengthRow(TFormEInfo& f, const TPLElement& e) {
    if (const auto* l = dynamic_cast<const TPLinearElement*>(&e))
        f.Geometry.Add("Длина", Num(l->ELength()));
    else if (const auto* c = dynamic_cast<const TPComplexLinearElement*>(&e))
        f.Geometry.Add("Длина", Num(c->ELength()));
}

void FillRows(TFormEInfo& f, TFillType fill, std::uint8_t color) {
    switch (fill) {
        case TFillType::None: f.Geometry.Add("Заливка", "Нет"); break;
        case TFillType::Opaque:
            f.Geometry.Add("Заливка", "Сплошная");
            f.Geometry.Add("Цвет заливки", Int(color));
            break;
        case TFillType::Outline:
            f.Geometry.Add("Заливка", "С контуром");
            f.Geometry.Add("Цвет заливки", Int(color));
            break;
    }
}

void VertexRows(TFormEInfo& f, const TPLinearElement& e, int count) {
    TPropertyRow& v = f.Geometry.Add("Вершины", Int(count));
    for (int i = 0; i < count; ++i) AddVectorRow(v, "Вершина [" + std::to_string(i) + "]", e.GetVertex(i));
}

// The placement of a solid: TP3DElement and TP3DComplexElement offer the same values. The
// topology page stays hidden, so nothing is added for it.
template <class Solid>
void SolidRows(TFormEInfo& f, const Solid& e) {
    f.Geometry.Add("Тело", Bool(e.Solid()));
    f.Geometry.AddVector("Точка вставки", e.Origin());
    f.Geometry.AddVector("Ось X", e.X_Axe());
    f.Geometry.AddVector("Ось Y", e.Y_Axe());
    f.Geometry.AddVector("Ось Z", e.Z_Axe());
}

// Rows of a solid's own values after its placement, each written unrounded.
template <class Solid>
void SolidRows(TFormEInfo& f, const Solid& e, std::initializer_list<std::pair<const char*, double>> values) {
    SolidRows(f, e);
    for (const auto& [name, v] : values) f.Geometry.Add(name, Num(v));
}

void BSplineRows(TFormEInfo& f, const TPLBSpline& s) {
    FillRows(f, s.Fill(), s.FillColor());
    f.Geometry.Add("Замкнутая", Bool(s.Closure()));
    f.Geometry.Add("Степень", Int(s.Order() - 1));
    const bool interpolated = s.Interpolation();
    const int count = interpolated ? s.IPCount() : s.Count();
    TPropertyRow& points = f.Geometry.Add(interpolated ? "Точки интерполяции" : "Контрольные точки", Int(count));
    for (int i = 0; i < count; ++i)
        AddVectorRow(points, "Точка [" + std::to_string(i) + "]", interpolated ? s.GetPoint(i) : s.GetCPoint(i));
    const TSingleArray& knots = s.KnotVector();
    TPropertyRow& fragments = f.Geometry.Add("Фрагменты", Int(static_cast<long long>(knots.size())));
    for (std::size_t i = 0; i < knots.size(); ++i)
        AddTo(fragments.Children, "Фрагмент [" + std::to_string(i) + "]", Num(knots[i]), rkPlain);
}

// The mesh counts: of the one mesh, or summed over all of them.
void MeshRows(TFormEInfo& f, const TPLMesh& m) {
    SolidRows(f, m);
    const int count = m.MeshCount();
    f.Geometry.Add("Число сеток", Int(count));
    if (count == 0) return;
    long long vertices = 0, polygons = 0;
    for (int i = 0; i < count; ++i)
        if (const TPG_MeshData* d = m.Mesh()->GetMeshData(i)) {
            vertices += d->FVC;
            if (d->PCount > 0) polygons += std::lround(static_cast<double>(d->FIC) / d->PCount);
        }
    f.Geometry.Add("Количество вершин", Int(vertices));
    f.Geometry.Add("Количество полигонов", Int(polygons));
}

void TextRows(TFormEInfo& f, const TPLText& t) {
    f.General.Add("Строка", t.GetText());
    f.General.Add("Имя стиля", t.TextStyle() ? t.TextStyle()->Name() : std::string());
    f.General.Add("Количество строк", Int(t.RowsNumber()));
    f.General.Add("Ширина текста", Num(t.TextWidth()));
    f.General.Add("Высота текста", Num(t.AllStringsHeight()));
    f.General.Add("Угол поворота", Num(t.Angle()));
}

// The attribute's value as text, with its key in brackets when it has one.
std::string AttributeText(const TKM3TAttribute& a) {
    std::string text = VarToStr(a.Value());
    if (!a.Key().IsNull()) text += " (" + VarToStr(a.Key()) + ")";
    return text;
}

void PlantCellRows(TFormEInfo& f, const TKM3TCell& c) {
    f.Extended.Add("ID класса", Int(c.ClassId));
    f.Extended.Add("ID категории", Int(c.CategoryId));
    f.Extended.Add("ID модели", Int(c.ModelID));
    f.Extended.Add("Функция элемента", Int(c.FeatureType));
    f.Extended.Add("Созданный по скрипту", Bool(c.NonScript));
    f.Extended.Add("Зеркалирован", Bool(c.Mirrored));
    f.Extended.Add("Количество портов", Int(c.PortsCount()));
    // Attributes before the first separator are the category's, those after it the class's.
    bool classPart = false;
    const TKM3TAttrList& attrs = c.Attributes();
    for (int i = 0; i < attrs.Count(); ++i) {
        const TKM3TAttribute* a = attrs.GetAttribute(i);
        if (!a) continue;
        const std::string name = a->Name();
        if (!classPart && name.rfind("---------", 0) == 0) {
            classPart = true;
            continue;
        }
        TPropertyRow* group = classPart ? f.ClAttributes() : f.CatAttributes();
        AddTo(group->Children, name, AttributeText(*a), rkPlain);
    }
    const TKM3TAttrList& params = c.Params();
    for (int i = 0; i < params.Count(); ++i)
        if (const TKM3TAttribute* p = params.GetAttribute(i))
            AddTo(f.Parameters()->Children, p->Name(), VarToStr(p->Value()), rkPlain);
}

std::string DimensionKind(TDimensionType t) {
    switch (t) {
        case dtLinear:
        case dtLinearSegment: return "Линейный";
        case dtRadial: return "Радиус";
        case dtDiameter: return "Диаметр";
        case dtAngular:
        case dtAngleBetween: return "Угловой";
    }
    return {};
}

std::string PortKind(TPLPortType t) {
    switch (t) {
        case ptPoint: return "Точка";
        case ptVector: return "Вектор";
        case ptTurn: return "Поворот";
        case ptBranch: return "Ответвление";
        case ptAxial: return "На оси";
    }
    return {};
}

}  // namespace

void FillKindProperties(TFormEInfo& f, TPLElement& e) {
    switch (e.ElementType()) {
        case etPoint:
            if (const auto* p = dynamic_cast<const TPLPoint*>(&e)) f.Geometry.AddVector("Координаты", p->Vertex());
            break;
        case etLine:
            if (const auto* l = dynamic_cast<const TPLLine*>(&e)) {
                f.Geometry.AddVector("Начало", l->StartPoint());
                f.Geometry.AddVector("Конец", l->EndPoint());
            }
            LengthRow(f, e);
            break;
        case etLineString:
            if (const auto* l = dynamic_cast<const TPLLineString*>(&e))
                VertexRows(f, *l, l->PolylineGeometry()->VertsCount());
            LengthRow(f, e);
            break;
        case etShape:
            if (const auto* s = dynamic_cast<const TPLShape*>(&e)) {
                FillRows(f, s->Fill(), s->FillColor());
                const auto* g = dynamic_cast<const TP_LinearGeometry*>(s->Geometry());
                VertexRows(f, *s, g ? g->VertsCount() : 0);
            }
            LengthRow(f, e);
            break;
        case etArc:
        case etCurve:
            if (const auto* c = dynamic_cast<const TPLCurve*>(&e)) {
                FillRows(f, c->Fill(), c->FillColor());
                f.Geometry.Add("Замкнутая", Bool(c->Conic()->Closed()));
                f.Geometry.Add("Радиус 1", Num(c->Radius1()));
                f.Geometry.Add("Радиус 2", Num(c->Conic()->Radius2()));
                f.Geometry.Add("Начальный угол", Num(c->StartAngle()));
                f.Geometry.Add("Конечный угол", Num(c->EndAngle()));
                f.Geometry.AddVector("Центр", c->Center());
                f.Geometry.AddVector("Нормаль", c->Normal());
                f.Geometry.AddVector("Ось X", c->X_Axe());
                f.Geometry.AddVector("Ось Y", c->Y_Axe());
            }
            LengthRow(f, e);
            break;
        case etComplexChain: LengthRow(f, e); break;
        case etComplexShape:
            if (const auto* s = dynamic_cast<const TPLComplexShape*>(&e)) FillRows(f, s->Fill(), s->FillColor());
            LengthRow(f, e);
            break;
        case etText:
            if (const auto* t = dynamic_cast<const TPLText*>(&e)) {
                TextRows(f, *t);
                f.Geometry.AddVector("Точка вставки", t->Origin());
                f.Geometry.AddVector("Нормаль текста", t->Normal());
                f.Geometry.AddVector("Ось X", t->X_Axe());
            }
            break;
        case etTextNode:
            if (const auto* n = dynamic_cast<const TPLTextNode*>(&e)) {
                f.General.Add("Номер узла", Int(n->Number()));
                TextRows(f, n->Text());
                f.Geometry.AddVector("Точка вставки", n->Text().Origin());
                f.Geometry.AddVector("Нормаль текста", n->Text().Normal());
                f.Geometry.AddVector("Ось X", n->Text().X_Axe());
            }
            break;
        case etBSpline:
            if (const auto* s = dynamic_cast<const TPLBSpline*>(&e)) BSplineRows(f, *s);
            LengthRow(f, e);
            break;
        case etSphere:
            if (const auto* s = dynamic_cast<const TPLSphere*>(&e))
                SolidRows(f, *s,
                          {{"Радиус 1", s->Radius1()},
                           {"Радиус 2", s->Radius2()},
                           {"Радиус 3", s->Radius3()},
                           {"Широта 1", s->Latitude1()},
                           {"Широта 2", s->Latitude2()}});
            break;
        case etSlab:
            if (const auto* s = dynamic_cast<const TPLSlab*>(&e))
                SolidRows(f, *s, {{"Длина", s->Length()}, {"Ширина", s->Width()}, {"Высота", s->Height()}});
            break;
        case etConic:
            if (const auto* c = dynamic_cast<const TPLConicElement*>(&e))
                SolidRows(f, *c,
                          {{"Радиус 1", c->Radius1()},
                           {"Радиус 2", c->Radius2()},
                           {"Высота", c->Height()},
                           {"Смещение по Х", c->DeltaX()},
                           {"Смещение по Y", c->DeltaY()},
                           {"Угол сечения нижнего основания", c->BaseCutAngle()},
                           {"Угол сечения верхнего основания", c->TopCutAngle()}});
            break;
        case etTorus:
            if (const auto* t = dynamic_cast<const TPLTorus*>(&e))
                SolidRows(f, *t, {{"Радиус 1", t->Radius1()}, {"Радиус 2", t->Radius2()}, {"Угол", t->Angle()}});
            break;
        case etRectell:
            if (const auto* r = dynamic_cast<const TPLRectell*>(&e))
                SolidRows(f, *r,
                          {{"Радиус 1", r->Radius1()},
                           {"Радиус 2", r->Radius2()},
                           {"Высота", r->Height()},
                           {"Угол", r->Angle()}});
            break;
        case etPrism:
            if (const auto* p = dynamic_cast<const TPLPrism*>(&e)) {
                SolidRows(f, *p);
                f.Geometry.Add("Окружность", p->Inscribed() ? "Вписанная" : "Описанная");
                f.Geometry.Add("Радиус окружности", Num(p->Radius()));
                f.Geometry.Add("Количество граней", Int(p->EdgeCount()));
                f.Geometry.Add("Высота", Num(p->Height()));
                f.Geometry.Add("Угол поворота", Num(p->Angle()));
                f.Geometry.Add("Смещение по Х", Num(p->DeltaX()));
                f.Geometry.Add("Смещение по Y", Num(p->DeltaY()));
            }
            break;
        case etPyramid:
            if (const auto* p = dynamic_cast<const TPLRectPyramid*>(&e))
                SolidRows(f, *p,
                          {{"Длина нижнего основания", p->BaseLength()},
                           {"Ширина нижнего основания", p->BaseWidth()},
                           {"Длина верхнего основания", p->TopLength()},
                           {"Ширина верхнего основания", p->TopWidth()},
                           {"Высота", p->Height()},
                           {"Смещение по Х", p->DeltaX()},
                           {"Смещение по Y", p->DeltaY()}});
            break;
        case etTransitionElement:
            if (const auto* t = dynamic_cast<const TPLTransitionElement*>(&e))
                SolidRows(f, *t,
                          {{"Длина нижнего основания", t->BaseLength()},
                           {"Ширина нижнего основания", t->BaseWidth()},
                           {"Диаметр 1 верхнего основания", t->Diameter1()},
                           {"Диаметр 2 верхнего основания", t->Diameter2()},
                           {"Высота", t->Height()},
                           {"Смещение по Х", t->DeltaX()},
                           {"Смещение по Y", t->DeltaY()}});
            break;
        case etMesh:
            if (const auto* m = dynamic_cast<const TPLMesh*>(&e)) MeshRows(f, *m);
            break;
        case etExtrudedElement:
            if (const auto* x = dynamic_cast<const TPLExtrudedElement*>(&e))
                SolidRows(
                    f, *x,
                    {{"Расстояние", x->Distance()}, {"Смещение по Х", x->DeltaX()}, {"Смещение по Y", x->DeltaY()}});
            break;
        case etRevolvedElement:
            if (const auto* r = dynamic_cast<const TPLRevolvedElement*>(&e))
                SolidRows(f, *r, {{"Угол вращения", r->Angle()}});
            break;
        case etCell:
        case etKM3TCell:
        case etKR3TCell:
        case etKW3TCell:
            if (const auto* c = dynamic_cast<const TPLCell*>(&e)) {
                f.General.Add("Имя блока", c->CellName());
                f.General.Add("Описание блока", c->CellDesc());
                f.Geometry.AddVector("Точка вставки", c->GlobalOrigin());
                f.Geometry.AddVector("Ось X", c->AxeX());
                f.Geometry.AddVector("Ось Y", c->AxeY());
                f.Geometry.AddVector("Ось Z", c->AxeZ());
            }
            if (const auto* k = dynamic_cast<const TKM3TCell*>(&e)) PlantCellRows(f, *k);
            break;
        case etPort:
            if (const auto* p = dynamic_cast<const TPLPort*>(&e)) {
                f.General.Add("Имя", p->Name());
                f.Extended.Add("Тип порта", PortKind(p->PortType));
                f.Extended.Add("Соединительный", Bool(p->IsConnector));
                f.Extended.Add("Схема порта", Int(p->PortScheme));
                f.Geometry.AddVector("Точка вставки", p->Origin());
                f.Geometry.AddVector("Направление", p->Direction());
                f.Geometry.AddVector("Доп. направление", p->AuxDirection());
            }
            break;
        case etTable:
            if (const auto* t = dynamic_cast<const TPLTable*>(&e)) {
                f.General.Add("Название", t->Name());
                f.General.Add("Имя стиля", t->Style() ? t->Style()->Name() : std::string());
                f.General.Add("Количество строк", Int(t->RowsNumber()));
                f.General.Add("Количество столбцов", Int(t->ColumnsNumber()));
                f.General.Add("Высота", Num(t->Height()));
                f.General.Add("Ширина", Num(t->Width()));
                f.Geometry.AddVector("Точка вставки", t->Origin());
                f.Geometry.AddVector("Нормаль", t->Normal());
                f.Geometry.AddVector("Ось X", t->X_Axe());
            }
            break;
        case etDimension:
            if (const auto* d = dynamic_cast<const TPLDimension*>(&e)) {
                f.General.Add("Тип размера", DimensionKind(d->DimType()));
                f.General.Add("Имя стиля", d->Style() ? d->Style()->Name() : std::string());
                f.General.Add("Пользовательский текст", d->LabelText());
            }
            break;
        case etCallout:
            if (const auto* c = dynamic_cast<const TPLCallOut*>(&e)) {
                f.General.Add("Текст", c->Text());
                f.General.Add("Имя стиля", c->Style() ? c->Style()->Name() : std::string());
                f.Geometry.AddVector("Точка вставки", c->FrameCenter());
                f.Geometry.AddVector("Ось X", c->X_Axe());
                f.Geometry.AddVector("Ось Y", c->Y_Axe());
                f.Geometry.AddVector("Ось Z", c->Z_Axe());
            }
            break;
        default: break;  // the common pages only
    }
}

// --- the command -----------------------------------------------------------------------------------------------

TElementsInfoCommand::TElementsInfoCommand() {
    FPriority = cpLow;
    auto form = std::make_unique<TFormEInfo>();
    FForm = form.get();
    SetUserForm(std::move(form));
    TCADApplication& app = App();
    if (app.CommandManager().AddUserPanelProcedure)
        app.CommandManager().AddUserPanelProcedure(DockName, FForm->Caption(), FForm, true, false);
    FForm->FillLineStyleList();
    FForm->UpdateGeometry = true;
    Events().OnAfterPaint = [this](IView* v, bool&) { AfterPaint(v); };
    Events().OnChangeSelection = [this](std::int32_t) { SelectionChanged(); };
    Events().OnChangeActiveFile = [this](bool&) { FForm->FillLineStyleList(); };
    FForm->OnChangeNode = [this] { NodeChanged(); };
}

TElementsInfoCommand::~TElementsInfoCommand() {
    FForm->OnChangeNode = nullptr;
    // The panel goes with its model.
    if (TCADApplication* app = CADApplication(); app && app->CommandManager().CloseUserPanelProcedure)
        app->CommandManager().CloseUserPanelProcedure(DockName);
}

void TElementsInfoCommand::SelectionChanged() {
    if (PanelVisible) FForm->RefreshElementsTree();
}

void TElementsInfoCommand::PanelClosed() {
    PanelVisible = false;
    if (HLElements.empty()) return;
    HLElements.clear();
    App().CommandManager().DrawAll();
}

void TElementsInfoCommand::NodeChanged() {
    const std::size_t before = HLElements.size();
    HLElements.clear();
    const TElementRow* row = FForm->Focused();
    if (PanelVisible && row) {
        if (row->Element) {
            HLElements.push_back(row->Element);
        } else {
            for (const TElementRow& c : row->Children)
                if (c.Element) HLElements.push_back(c.Element);
        }
        App().CommandManager().DrawAll();
    } else if (before != HLElements.size()) {
        App().CommandManager().DrawAll();
    }
}

void TElementsInfoCommand::AfterPaint(IView* view) {
    if (!view || HLElements.empty()) return;
    GLApi& gl = CurrentGL();
    const TRenderSettings& rs = App().DrawRenderSettings();
    for (TPLElement* e : HLElements) {
        gl.PushMatrix();
        gl.MultMatrixd(e->RealMatrix3D(IdentityMatrix, 0).data());
        try {
            e->DrawConstruction(rs, view->ViewOptions(), true, false);
        } catch (const std::exception&) {}
        gl.PopMatrix();
    }
}

void ElementsInfoLaunch(const TStringArray&, TCommandDef& cd) {
    TCADApplication& app = App();
    TPLCommand* running = nullptr;
    if (app.Listener().isCommandExist("Elements Properties", running))
        if (auto* c = dynamic_cast<TElementsInfoCommand*>(running)) {
            c->PanelVisible = true;
            if (app.CommandManager().AddUserPanelProcedure)
                app.CommandManager().AddUserPanelProcedure(DockName, c->Form().Caption(), &c->Form(), true, false);
            c->Form().RefreshElementsTree();
            return;
        }
    auto cmd = std::make_unique<TElementsInfoCommand>();
    TElementsInfoCommand* c = cmd.get();
    app.Listener().AddCommand(std::move(cmd), &cd);
    c->Form().RefreshElementsTree();
}

void RegisterElementPropertiesCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TElementsInfoCommand>(), "Elements Properties",
                                            "Операции с элементами", LocStrings().L("Информация об элементах"), false);
    cd->CP = ElementsInfoLaunch;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
