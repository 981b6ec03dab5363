/*
 * Shows the selected elements as a tree grouped by kind, shows the properties of the focused node
 * on four pages, and lets some of them be changed. A selection change reaches the form through the
 * command: RefreshElementsTree rebuilds the tree and focuses a row, and ShowElementProperties
 * fills the pages and calls OnChangeNode. NodeChanged then collects the elements to highlight, and
 * AfterPaint draws them over each painted view. Edits take the other way, through Apply, which
 * changes and saves the element and then updates the one row shown. The tree and the highlight
 * list hold plain pointers to elements they do not own.
 */
#include "engine/commands/view/ElementProperties.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/view/InspectionFormat.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/KindProperties.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLinearElement.h"
#include "infrastructure/uloc.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <variant>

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

// The returned reference holds only until the next row is added to the same vector; adding to its
// Children leaves it valid.
TPropertyRow& AddTo(std::vector<TPropertyRow>& rows, const std::string& name, const std::string& value, int kind) {
    rows.push_back({name, value, kind, {}});
    return rows.back();
}

template <class V>
TPropertyRow& AddVectorTo(std::vector<TPropertyRow>& rows, const std::string& name, const V& v) {
    // The summary line uses the shorter number format, while the three child rows carry the exact
    // values. A template serves both the double and the float vectors.
    const std::string text = InspectionNumber(v.x) + "," + InspectionNumber(v.y) + "," + InspectionNumber(v.z);
    TPropertyRow& r = AddTo(rows, name, text, rkVector);
    AddTo(r.Children, "X", Num(v.x), rkVectorPart);
    AddTo(r.Children, "Y", Num(v.y), rkVectorPart);
    AddTo(r.Children, "Z", Num(v.z), rkVectorPart);
    return r;
}

// Searches depth first and returns the first match, a parent before its children, or null.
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

// Matches the whole 16-bit pattern. An unlisted one is shown as a decimal number, for example
// 0xF0F0 as 61680.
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

// Gives the number of the picture for a tree row, or -1 for a kind that has none. A curve gets 6
// when closed and 5 when open, and three of the cell kinds share one picture.
int KindIcon(const TPLElement& e) {
    switch (e.ElementType()) {
        case etPoint: return 1;
        case etLine: return 2;
        case etLineString: return 3;
        case etShape: return 4;
        case etCurve: {
            const TPLinearElement* c = e.AsLinear();
            return c && c->isClosed() ? 6 : 5;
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
    // These three groups are made once and stay: CatAttributes, ClAttributes and Parameters find
    // them by the positions 0, 1 and 2, and a refill clears only their children. Keep the order
    // here in step with those accessors.
    for (const char* g : {"Категорийные атрибуты", "Классовые атрибуты", "Параметры"}) Attributes.Add(g, "");
}

std::string TFormEInfo::Caption() const { return LocStrings().L(CaptionText); }

TPropertyRow* TFormEInfo::CatAttributes() { return &Attributes.Rows[0]; }
TPropertyRow* TFormEInfo::ClAttributes() { return &Attributes.Rows[1]; }
TPropertyRow* TFormEInfo::Parameters() { return &Attributes.Rows[2]; }

// A plain element with ID 12 reads "ID=12". A cell puts its name in front, as in "Pump, ID=12", or
// its kind when the name is empty.
void TFormEInfo::FillElementNode(TElementRow& row, TPLElement* e, const std::string& kind) const {
    std::string text = "ID=" + std::to_string(e->ID());
    if (const auto* cell = dynamic_cast<const TPLCell*>(e))
        text = (cell->CellName().empty() ? kind : cell->CellName()) + ", " + text;
    row.Text = row.ID = text;
    row.Class = kind;
    row.Element = e;
    row.Icon = KindIcon(*e);
    row.Children.clear();
    // One blank child makes the node expandable without reading the sub-elements yet; Expand
    // replaces it with the real rows.
    if (e->IsComplex() && static_cast<const TPLComplexElement*>(e)->Count() > 0) row.Children.push_back({});
}

namespace {
// Puts each element into a group row of its kind under parent, in order.
void GroupByKind(TElementRow& parent, const std::vector<TPLElement*>& elements) {
    for (TPLElement* e : elements) {
        const std::string kind = KindName(*e);
        // A group is a row of the same kind without an element, so an element row of that kind is
        // not taken for one. Groups keep the order in which their kinds first appear.
        auto g = std::find_if(parent.Children.begin(), parent.Children.end(),
                              [&](const TElementRow& r) { return r.Class == kind && !r.Element; });
        if (g == parent.Children.end()) {
            TElementRow group;
            group.Text = group.Class = kind;
            group.Icon = KindIcon(*e);
            parent.Children.push_back(std::move(group));
            // The push_back may have moved the rows, so the iterator is taken again.
            g = parent.Children.end() - 1;
        }
        // The row gets just the pointer for now; its text, picture and children come from
        // FillElementNode, in Expand or RefreshElementsTree.
        TElementRow row;
        row.Element = e;
        g->Children.push_back(std::move(row));
    }
}
}  // namespace

void TFormEInfo::RefreshElementsTree() {
    FRoot.Children.clear();
    // The focused row may have been among the children just destroyed, so the pointer is dropped
    // before anything can use it.
    FFocused = nullptr;
    SElements = App().ElementsManager().GetSelectedElements(-1, {}, false, false);
    GroupByKind(FRoot, SElements);
    for (TElementRow& g : FRoot.Children) {
        // A kind with a single element is shown as that element, without a group above it. With
        // three lines and one text selected, the tree has a group ending in "(3)" and the text's
        // own node. The row is moved out first because it lives inside the group it replaces.
        if (g.Children.size() == 1) {
            TElementRow one = std::move(g.Children.front());
            FillElementNode(one, one.Element, g.Class);
            g = std::move(one);
        } else {
            g.Text = g.Class + " (" + std::to_string(g.Children.size()) + ")";
        }
    }
    FRoot.Expanded = true;
    // With nothing selected the root takes the focus; it has no element, so the pages are hidden.
    Focus(FRoot.Children.empty() ? &FRoot : &FRoot.Children.front());
}

void TFormEInfo::Expand(TElementRow& row) {
    row.Expanded = true;
    // There are three cases: an element node gets its children made anew from its sub-elements, a
    // group gets the text of its rows filled in, and the root only opens, as its groups are ready
    // already.
    if (row.Element) {
        row.Children.clear();
        if (row.Element->IsComplex()) {
            auto* c = static_cast<TPLComplexElement*>(row.Element);
            std::vector<TPLElement*> subs;
            for (int i = 0; i < c->Count(); ++i) subs.push_back(c->GetSubElement(i));
            GroupByKind(row, subs);
            for (TElementRow& g : row.Children) {
                for (TElementRow& r : g.Children) FillElementNode(r, r.Element, g.Class);
                // A group of one takes over the text, ID, element and picture of its child, and so
                // becomes the element node itself.
                if (g.Children.size() == 1) {
                    const TElementRow child = g.Children.front();
                    g.Text = child.Class;
                    g.ID = child.ID;
                    g.Element = child.Element;
                    g.Icon = child.Icon;
                    // A child that can be opened is left in place, so that the merged node stays
                    // expandable; opening the node replaces it with the sub-elements. Otherwise
                    // the node becomes a leaf.
                    if (child.Children.empty()) g.Children.clear();
                } else {
                    g.Text = g.Class + " (" + std::to_string(g.Children.size()) + ")";
                }
            }
        }
    } else if (&row != &FRoot && !row.Children.empty()) {
        // The rows of a group held only their element until now. Filling them at opening spares
        // the work for groups that stay closed in a large selection.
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
    // Only the children go: the three group rows must survive, since the accessors index them
    // without a check.
    for (TPropertyRow& g : Attributes.Rows) g.Children.clear();
    // Groups and the root have no element of their own, so there is nothing to show and the pages
    // are hidden rather than left empty.
    if (FFocused->ID.empty() || !FFocused->Element) {
        FPagesVisible = false;
        General.Visible = Extended.Visible = Geometry.Visible = Attributes.Visible = false;
    } else {
        FPagesVisible = true;
        TPLElement& e = *FFocused->Element;
        TKindProperties kind;
        e.FillKindProperties(kind);
        General.Add("Тип", kind.Type.empty() ? KindName(e) : LocStrings().L(kind.Type));
        // The name stays empty when the element's file is not found or its level number lies
        // beyond the file's table.
        std::string level;
        if (TPLFile* f = FileOf(e); f && e.Level() < f->LevelsInfo().Levels.size())
            level = f->LevelsInfo().Levels[e.Level()].Name;
        General.Add("Слой", level, rkLevel);
        General.Add("Цвет", Int(e.Color()), rkColor);
        General.Add("Стиль линии", LineStyleName(e.LineStyle()), rkLineStyle);
        // The stored width is one more than the number shown: 3 reads as 2. ChooseLineWidth adds
        // the one back.
        General.Add("Толщина линии", Int(static_cast<int>(e.LineWidth()) - 1), rkLineWidth);
        // Opacity turned into a percentage of transparency: an alpha of 0.75 gives 25.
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
        // The rows of the particular kind follow the common ones. This must come before the
        // visibility below, which depends on whether the pages hold rows.
        FillKindProperties(*this, kind);
        General.Visible = !General.Rows.empty();
        Extended.Visible = !Extended.Rows.empty();
        Geometry.Visible = !Geometry.Rows.empty();
        Attributes.Visible = !CatAttributes()->Children.empty();
    }
    // Called for hidden pages too, because focusing a group must still change the highlighted
    // elements.
    if (OnChangeNode) OnChangeNode();
    Changed();
}

// Returns false and leaves rgba untouched when no element is focused or its file is not found.
bool TFormEInfo::FocusedColor(TVector4F& rgba) const {
    if (!FFocused || !FFocused->Element) return false;
    TPLFile* f = FileOf(*FFocused->Element);
    if (!f) return false;
    rgba = f->StylesManager().ColorOf(FFocused->Element->Color());
    return true;
}

// --- editing ---------------------------------------------------------------------------------------------

bool TFormEInfo::EditableKind(int kind) { return kind >= rkLevel && kind <= rkTransparency; }

// Only an element of the active file can be edited. One from another file has its properties
// shown, but this returns null and Apply does nothing.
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
    // Each item keeps the level's place in the file's table, not its place in this list. If level
    // 1 of three does not exist, the list has two items with the indexes 0 and 2.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].Exist) items.push_back({levels[i].Name, static_cast<std::uint16_t>(i), levels[i].GlobalDisplay});
    return items;
}

// The common path of all edits. The callers check their values first, and this method checks that
// the element may be edited.
void TFormEInfo::Apply(const std::string& operation, TElementOperationType type,
                       const std::function<void(TPLElement&)>& change, int rowKind, const std::string& rowText) {
    TPLElement* e = EditedElement();
    TPLFile* file = App().ActiveFile();
    if (!e || !file) return;
    TChangeScope scope(*file, operation);
    // The change, the modified mark and the save all run inside the callback, so they belong to
    // the one named operation that Commit then closes. The event and the redraw come after it and
    // meet the finished state.
    scope.Modify(e->ID(), type, [&] {
        change(*e);
        e->SetIsModified(true);
        file->SaveElement(*e, true);
    });
    scope.Commit();
    App().Listener().ChangeGraphicAttributesEvent();
    App().CommandManager().DrawAll();
    // Only the edited row is rewritten, without refilling the pages. The callers therefore have to
    // pass the same text that ShowElementProperties would produce.
    if (TPropertyRow* r = General.FindByKind(rowKind)) r->Value = rowText;
    Changed();
}

// The item is a position in the list from LevelItems, which is built again here; one beyond its
// end is ignored.
void TFormEInfo::ChooseLevel(std::size_t item) {
    const std::vector<TLevelItem> items = LevelItems();
    if (item >= items.size()) return;
    const TLevelItem l = items[item];
    Apply(
        "Изменение слоя", otModEHeader, [&](TPLElement& e) { e.SetLevel(l.Index); }, rkLevel, l.Name);
}

void TFormEInfo::ChooseColor(int index) {
    // The index is narrowed to a byte below, where 256 would turn into 0, so values outside the
    // range are refused.
    if (index < 0 || index > 255) return;
    Apply(
        "Изменение цвета", otFullModElement, [&](TPLElement& e) { e.SetColor(static_cast<std::uint8_t>(index)); },
        rkColor, Int(index));
}

void TFormEInfo::ChooseLineStyle(const std::string& name) {
    // The first style with that name is used, and an unknown name changes nothing.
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
    // The widths 0 to 15 offered to the user are stored as 1 to 16.
    if (k < 0 || k > 15) return;
    Apply(
        "Изменение толщины линий", otFullModElement,
        [&](TPLElement& e) { e.SetLineWidth(static_cast<std::uint8_t>(k + 1)); }, rkLineWidth, Int(k));
}

void TFormEInfo::ChooseTransparency(int percent) {
    // Out-of-range input is pulled to the nearest limit instead of refused: 130 becomes 100, which
    // gives an alpha of 0.
    percent = std::clamp(percent, 0, 100);
    const float alpha = 1.0f - static_cast<float>(percent) / 100.0f;
    // The text is worked out from the float alpha, just as the page does it, and rounded because
    // the result can fall slightly short of a whole number.
    Apply(
        "Изменение прозрачности", otFullModElement, [&](TPLElement& e) { e.SetAlphaValue(alpha); }, rkTransparency,
        Int(std::lround((1 - alpha) * 100)));
}

void TFormEInfo::FillLineStyleList() {
    // The list stays empty without an active file, which is why the command fills it again at each
    // change of that file.
    FLineStyles.clear();
    if (!App().ActiveFile()) return;
    for (const TLineStyle& ls : App().AppStyles.LineStyles) FLineStyles.push_back(ls.Name);
}

// --- rows by kind ------------------------------------------------------------------------------------------

namespace {

std::string ValueText(const TKindValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The last branch is left for a vector. AddKindRows handles vectors before it comes
            // here, so their text is not made in this function.
            if constexpr (std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, double>)
                return Num(x);
            else if constexpr (std::is_same_v<T, long long>)
                return Int(x);
            else if constexpr (std::is_same_v<T, bool>)
                return Bool(x);
            else
                return {};
        },
        v);
}

// A vector as a vector row (its co-ordinates under it), any other value as a plain row.
void AddKindRows(std::vector<TPropertyRow>& rows, const std::vector<TKindRow>& kind) {
    // Rows may nest to any depth. The recursion adds only to the children of r, so the reference
    // stays valid; a vector's own sub-rows come after its X, Y and Z.
    for (const TKindRow& k : kind) {
        const auto* v = std::get_if<TVector3D>(&k.Value);
        TPropertyRow& r = v ? AddVectorTo(rows, k.Name, *v) : AddTo(rows, k.Name, ValueText(k.Value), rkPlain);
        AddKindRows(r.Children, k.Rows);
    }
}

}  // namespace

// Appends without clearing, so the pages must have been emptied first, as ShowElementProperties
// does. The three attribute sections go under the fixed group rows.
void FillKindProperties(TFormEInfo& f, const TKindProperties& kind) {
    AddKindRows(f.General.Rows, kind.General.Rows);
    AddKindRows(f.Extended.Rows, kind.Extended.Rows);
    AddKindRows(f.Geometry.Rows, kind.Geometry.Rows);
    AddKindRows(f.CatAttributes()->Children, kind.CategoryAttributes.Rows);
    AddKindRows(f.ClAttributes()->Children, kind.ClassAttributes.Rows);
    AddKindRows(f.Parameters()->Children, kind.Parameters.Rows);
}

// --- the command -----------------------------------------------------------------------------------------------

TElementsInfoCommand::TElementsInfoCommand() {
    FPriority = cpLow;
    auto form = std::make_unique<TFormEInfo>();
    // Ownership of the form moves on in the next line; the plain pointer is kept for the calls
    // that follow.
    FForm = form.get();
    SetUserForm(std::move(form));
    TCADApplication& app = App();
    // The hook that docks panels may be unset, and the command then runs without a panel.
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
    // The callback captures this command and changes its highlight list, so it is detached before
    // the panel closes and the members go.
    FForm->OnChangeNode = nullptr;
    // The panel goes with its model.
    if (TCADApplication* app = CADApplication(); app && app->CommandManager().CloseUserPanelProcedure)
        app->CommandManager().CloseUserPanelProcedure(DockName);
}

void TElementsInfoCommand::SelectionChanged() {
    // While the panel is hidden no tree is built; ElementsInfoLaunch catches up when the panel is
    // shown again.
    if (PanelVisible) FForm->RefreshElementsTree();
}

void TElementsInfoCommand::PanelClosed() {
    // The command itself goes on running. The views are redrawn only if something was highlighted.
    PanelVisible = false;
    if (HLElements.empty()) return;
    HLElements.clear();
    App().CommandManager().DrawAll();
}

void TElementsInfoCommand::NodeChanged() {
    // The old count shows whether a highlight has just vanished. If three elements were
    // highlighted and the panel is now hidden, 3 differs from 0 and one redraw wipes them; from 0
    // to 0 nothing is drawn.
    const std::size_t before = HLElements.size();
    HLElements.clear();
    const TElementRow* row = FForm->Focused();
    if (PanelVisible && row) {
        if (row->Element) {
            HLElements.push_back(row->Element);
        } else {
            // A focused group highlights all the elements directly under it.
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
        // The element is drawn under its own placement matrix, and the push and pop keep that from
        // reaching the next element.
        gl.MultMatrixd(e->RealMatrix3D(IdentityMatrix, 0).data());
        // A standard exception from one element is swallowed, so PopMatrix still runs and the
        // remaining elements are drawn.
        try {
            e->DrawConstruction(rs, view->ViewOptions(), true, false);
        } catch (const std::exception&) {}
        gl.PopMatrix();
    }
}

void ElementsInfoLaunch(const TStringArray&, TCommandDef& cd) {
    TCADApplication& app = App();
    TPLCommand* running = nullptr;
    // At most one such command is wanted: a second launch shows the panel of the running one again
    // and creates no other.
    if (app.Listener().isCommandExist("Elements Properties", running))
        if (auto* c = dynamic_cast<TElementsInfoCommand*>(running)) {
            // Set before the tree is refreshed, since NodeChanged highlights nothing while the
            // panel counts as hidden.
            c->PanelVisible = true;
            if (app.CommandManager().AddUserPanelProcedure)
                app.CommandManager().AddUserPanelProcedure(DockName, c->Form().Caption(), &c->Form(), true, false);
            c->Form().RefreshElementsTree();
            return;
        }
    auto cmd = std::make_unique<TElementsInfoCommand>();
    // The listener takes ownership in the next line, so the pointer is saved for the refresh. That
    // refresh is needed because elements selected before the launch cause no selection event.
    TElementsInfoCommand* c = cmd.get();
    app.Listener().AddCommand(std::move(cmd), &cd);
    c->Form().RefreshElementsTree();
}

void RegisterElementPropertiesCommand(TCommandManager& cm) {
    // The name must stay equal to the one ElementsInfoLaunch searches for, or the running command
    // would not be found.
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TElementsInfoCommand>(), "Elements Properties",
                                            "Операции с элементами", LocStrings().L("Информация об элементах"), false);
    cd->CP = ElementsInfoLaunch;
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
