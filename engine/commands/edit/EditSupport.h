#pragma once
// What the editing commands share: the refusal texts, the element lists they start from, the
// change of elements in place and the registration of changed copies, each as one undo operation
// of the active drawing, and the level a copy from another drawing takes.
#include "engine/app/application/ElementsManager.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cvp {

class TPLElement;
class TPLFile;

namespace edit {

inline constexpr const char* OperationsCategory = "Операции с элементами";
// The prompts of the commands that take a vector or a line by two points.
inline constexpr const char* StartPrompt = "Укажите начальную точку";
inline constexpr const char* EndPrompt = "Укажите конечную точку";
// The point a command by a vector or a line through two points waits for: the base point, then
// the end of the vector or the line.
enum class TVectorStep { BasePoint, EndPoint };

inline constexpr const char* NotInActiveFileText = "Изменения невозможны.Элемент не в активном файле.";
// "Элемент изменить нельзя. Приложение с кодом <code> не загружено."
std::string CodeNotLoadedText(const std::string& code);

// The selected elements of every open drawing, of every kind.
TElementsArray SelectedOfAllFiles();
// Elements of other drawings (check_file) and of unloaded application codes (check_codes) left
// out; the filter's message, if any, is returned.
std::string Filter(TElementsArray& list, bool check_file, bool check_codes);
// A list of elements by drawing and id: an undo or redo while a command runs may give an element
// a new object, so the list finds the drawings' current objects each time it is read.
class TElementRefs {
public:
    TElementRefs() = default;
    TElementRefs(const TElementsArray& list) { *this = list; }
    TElementRefs& operator=(const TElementsArray& list);
    operator TElementsArray() const { return Get(); }
    // The current objects; elements no longer in their drawing are left out.
    TElementsArray Get() const;
    bool empty() const { return FRefs.empty(); }
    std::size_t size() const { return FRefs.size(); }
    void clear() { FRefs.clear(); }
    // The first element's current object, or null.
    TPLElement* front() const;
    // Filters the list as Filter does and returns the message.
    std::string Filter(bool check_file, bool check_codes);

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> FRefs;  // drawing id, element id
};

// The refusal of a picked element: of another drawing (when the file must be the active one), or
// of an unloaded application code; "" when it may be changed.
std::string PickRefusal(const TPLElement& e, bool needActiveFile);

bool IsCell(const TPLElement& e);
// Cells are recorded by their own record, other elements by their full image.
TElementOperationType ModRecordType(const TPLElement& e);

// One undo operation of the active drawing that changes each element in place: before record,
// change, modified flag, save with sub-elements, after record. cellsAsMod: cells are recorded
// with otModElement (else every element with otFullModElement). False without an active drawing.
bool ChangeInPlace(const std::string& opName, const TElementsArray& list, bool cellsAsMod,
                   const std::function<void(TPLElement&, std::size_t index)>& change);

// The level a copy of e takes in the active drawing: the level of the same name (found without
// regard to case, made when missing) for an element of another drawing, "Level 0" when its level
// has no name there; e's own level for an element of the active drawing.
std::uint16_t CarriedLevel(TPLFile& active, const TPLElement& e);

// One undo operation of the active drawing that registers a changed copy of every element
// (make gives the copy from the source and its index; null skips it): the copy is made first,
// so a copy that fails leaves no record; then the before record, the registration and the after
// record. Returns the ids registered, in order. select: each new element is selected.
std::vector<std::int32_t> RegisterCopies(
    const std::string& opName, const TElementsArray& list, bool select,
    const std::function<std::unique_ptr<TPLElement>(const TPLElement&, std::size_t index)>& make);

// The elements of the active drawing with those ids (missing ones left out).
TElementsArray ElementsOf(TPLFile& f, const std::vector<std::int32_t>& ids);
// Clears the selection of every drawing and selects each element in its own drawing.
void SelectOnly(const TElementsArray& list);
// Fills the dynamic list with copies of the elements (owned by the list), after emptying it.
void PreviewCopies(const TElementsArray& list);
// Empties the dynamic list and frees what it owns.
void ClearPreview();
// The rubber band of a move or copy by a vector, from its first point on: the preview drawn
// displaced by the command manager's Origin, the rubber-band cursor and the prompt.
void StartVectorBand(commands::TCursorStack& cursors, const std::string& prompt);
// Its end: no displaced preview, no dynamic drawing, the preview freed.
void EndVectorBand();

// The drawing aid's Z axis when it is active, else the fallback.
TVector3F AidZOr(const TVector3F& fallback);
// The viewing direction of the view with that id; (0, 0, 1) without one.
TVector3D ViewVectorOf(std::int32_t viewId);

// A whole number from a panel's text; fallback for a text that is not one.
std::int32_t IntFromText(const std::string& text, std::int32_t fallback);

}  // namespace edit
}  // namespace cvp
