#pragma once
// "Elements Properties" (`TElementsInfoCommand`) and its panel `TFormEInfo` ("Информация об
// элементах") as a model: the tree of the selected elements of every open drawing grouped by kind,
// the property pages of the focused element ("Основные", "Дополнительные", "Геометрия", "Атрибуты"),
// the five properties that can be changed in place (level, colour, line style, line width,
// transparency), each change one undo operation of the active drawing, and the highlight of the
// focused element or kind group after every repaint. The rows that depend on the element's kind
// are the kind's own (TPLElement::FillKindProperties).
#include "engine/app/commands/PCommand.h"
#include "engine/app/application/ElementPlace.h"
#include "engine/foundation/Types3D.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TCommandManager;
class TPLElement;
struct TKindProperties;

// Row kinds of the property pages: 1 plain, 2 level, 3 colour, 4 line width, 5 line style,
// 6 transparency, 7 aspect, 8 a vector, 9 a vector's component. Kinds 2 to 6 can be edited.
enum TPropertyRowKind : int {
    rkPlain = 1,
    rkLevel,
    rkColor,
    rkLineWidth,
    rkLineStyle,
    rkTransparency,
    rkAspect,
    rkVector,
    rkVectorPart
};

struct TPropertyRow {
    std::string Name, Value;
    int Kind = rkPlain;
    std::vector<TPropertyRow> Children;
};

struct TPropertyPage {
    std::string Caption;
    std::vector<TPropertyRow> Rows;
    bool Visible = false;
    bool Collapsed = true;  // as the user left it in the view; collapsed at start

    TPropertyRow& Add(const std::string& name, const std::string& value, int kind = rkPlain);
    // A vector row: the three co-ordinates rounded to 4 decimals joined by ",", with "X", "Y", "Z".
    TPropertyRow& AddVector(const std::string& name, const TVector3D& v);
    TPropertyRow& AddVector(const std::string& name, const TVector3F& v);
    // The first row of the kind, in depth-first order; null when none.
    TPropertyRow* FindByKind(int kind);
    const TPropertyRow* Find(const std::string& name) const;
};
// Adds a vector row under a row.
TPropertyRow& AddVectorRow(TPropertyRow& parent, const std::string& name, const TVector3D& v);

struct TElementRow {
    std::string Text, ID, Class;
    // The panel holds places, not objects (ElementPlace.h); none on the root and on kind groups.
    std::optional<TElementPlace> Place;
    TPLElement* Element() const { return Place ? Place->Resolve() : nullptr; }
    int Icon = -1;
    bool Expanded = false;
    std::vector<TElementRow> Children;
};

class TFormEInfo final : public TUserForm {
public:
    static constexpr const char* CaptionText = "Информация об элементах";
    static constexpr const char* RootText = "Выделенные элементы";

    TFormEInfo();
    std::string Caption() const override;

    // --- the elements tree ---
    const TElementRow& Root() const { return FRoot; }
    TElementRow& Root() { return FRoot; }
    void RefreshElementsTree();
    // Expands a row: an element row lists its sub-elements by kind, a group fills its rows.
    void Expand(TElementRow& row);
    // Focuses a row (null: none) and refreshes the pages.
    void Focus(TElementRow* row);
    TElementRow* Focused() const { return FFocused; }
    // The selection the tree was built from, as it is now (elements gone since are left out).
    std::vector<TPLElement*> Selection() const;

    // --- the pages ---
    TPropertyPage General, Extended, Geometry, Attributes;
    TPropertyRow* CatAttributes();
    TPropertyRow* ClAttributes();
    TPropertyRow* Parameters();
    bool PagesVisible() const { return FPagesVisible; }
    void ShowElementProperties();
    // The colour the focused element's colour index stands for in its drawing's colour table;
    // false without a focused element or drawing.
    bool FocusedColor(TVector4F& rgba) const;

    // --- editing ---
    // Whether a row of the kind may be edited, and whether the focused element may be (it belongs
    // to the active drawing).
    static bool EditableKind(int kind);
    bool CanEdit() const;
    // The levels a level edit offers: the existing levels of the active drawing, in table order.
    struct TLevelItem {
        std::string Name;
        std::uint16_t Index;
        bool Shown;
    };
    std::vector<TLevelItem> LevelItems() const;
    void ChooseLevel(std::size_t item);
    void ChooseColor(int index);
    void ChooseLineStyle(const std::string& name);
    void ChooseLineWidth(int k);
    void ChooseTransparency(int percent);
    // The application's line styles by name (empty without an active drawing).
    void FillLineStyleList();
    const std::vector<std::string>& LineStyleNames() const { return FLineStyles; }

    bool UpdateGeometry = false;
    std::function<void()> OnChangeNode;
    std::function<void()> OnChanged;

private:
    TPLElement* EditedElement() const;
    // One undo operation on the active drawing around the change.
    void Apply(const std::string& operation, TElementOperationType type, const std::function<void(TPLElement&)>& change,
               int rowKind, const std::string& rowText);
    void FillElementNode(TElementRow& row, const TPLElement& e, const std::string& kind) const;
    void Changed() {
        if (OnChanged) OnChanged();
    }

    TElementRow FRoot;
    TElementRow* FFocused = nullptr;
    std::vector<TElementPlace> SElements;
    bool FPagesVisible = false;
    bool FCatAttExp = false, FClAttExp = false, FParamExp = false;
    std::vector<std::string> FLineStyles;
};

// The rows a kind gives of itself (TPLElement::FillKindProperties) on the pages of the form.
void FillKindProperties(TFormEInfo& form, const TKindProperties& kind);
// The name of a line-style pattern ("Solid", "Dashed", ...) or its decimal number.
std::string LineStyleName(std::uint16_t pattern);
// The icon of a row of that element, -1 for none.
int KindIcon(const TPLElement& e);

class TElementsInfoCommand final : public TPLCommand {
public:
    TElementsInfoCommand();
    ~TElementsInfoCommand() override;
    TFormEInfo& Form() { return *FForm; }
    // The highlighted elements as they are now.
    std::vector<TPLElement*> Highlighted() const;
    // The host panel was closed.
    void PanelClosed();
    bool PanelVisible = true;

private:
    void SelectionChanged();
    void NodeChanged();
    void AfterPaint(IView* view);
    std::vector<TElementPlace> HLElements;
    TFormEInfo* FForm = nullptr;
};

// The key-in "Elements Properties": starts the command, or shows the panel of the running one again.
void ElementsInfoLaunch(const TStringArray& pars, TCommandDef& cd);
void RegisterElementPropertiesCommand(TCommandManager& cm);

}  // namespace cvp
