#pragma once
// The user's line styles as the line styles window lists and edits them, without Qt: the
// application's line styles from the ninth on (the eight built-in ones are never listed), the
// one being edited (its name, description and 16-step pattern), and whether Save has something
// to store.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class TLineStyleRows {
public:
    static constexpr std::size_t BuiltIn = 8;

    // The rows of the application's list; the first row, if any, is focused.
    void Build(const TLineStylesCollection& all);
    int Count() const { return static_cast<int>(FRows.size()); }
    // An empty style for a row out of range.
    const TLineStyle& Row(int row) const;
    int Focused() const { return FFocused; }
    // The style being edited: the focused row's, with the edits not yet saved.
    const TLineStyle& Edited() const { return FEdited; }
    bool CanSave() const { return FCanSave; }

    // Makes the row's description and pattern the edited ones; false for a row out of range.
    bool Focus(int row);
    // A press at x in the pattern box toggles step x / 16 (none at or past 256); nothing without a
    // focused row.
    void PressPattern(int x);
    void SetPattern(std::uint16_t pattern);
    // The description typed: Save turns on when it differs from the one typed before, off otherwise.
    void Describe(const std::string& text);
    // A new style "Style<n>" (the smallest n no row's name holds) described as the base and n,
    // solid, appended to the application's list and to the rows, and focused.
    void Add(TLineStylesCollection& all, const std::string& descriptionBase);
    // Stores the description and the edited pattern in the application's style of the edited name.
    void Save(TLineStylesCollection& all, const std::string& description);
    // Takes the edited style out of the application's list, then rebuilds the rows.
    void Delete(TLineStylesCollection& all);

private:
    std::vector<TLineStyle> FRows;
    TLineStyle FEdited;
    int FFocused = -1;
    bool FCanSave = false;
};

}  // namespace cvp
