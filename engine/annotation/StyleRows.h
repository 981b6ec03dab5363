#pragma once
// The list of a style window without Qt: a row for each style of a collection in its order,
// keyed by the name the style had when the row was made, row 0 standing for the unnamed default
// style where the kind has one. It says what a row shows and how it is marked (blue for a new or
// changed style or a rename waiting for Save, bold for the active style), which of Save, Delete
// and Restore the selected style allows, the name of a new style, and what a rename does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TNamedObject;
class TNamedObjectsCollection;

struct TStyleRowRules {
    bool DefaultRow = true;          // row 0 is the unnamed default style, shown as the "no style" text
    bool PendingRename = false;      // a rename waits in the row until Save
    bool SaveNeedsModified = false;  // a merely new style is neither blue nor can be saved
};

class TStyleRows {
public:
    struct TRow {
        std::string Key;   // the style's name when the row was made (or last took a name)
        std::string Text;  // what the row shows
    };
    struct TButtons {
        bool Save = false, Delete = false, Restore = false;
    };
    enum class TRename : std::uint8_t { Refused, Waiting, Renamed };

    // collection: the kind's collection of the active drawing, null without one.
    TStyleRows(TStyleRowRules rules, std::function<TNamedObjectsCollection*()> collection);

    // Rebuilds the rows when they no longer stand for the collection's styles in order (no rows
    // without a collection), keeping them otherwise with a rename that waits for Save. noStyle is
    // the default row's text. True when the rows were rebuilt.
    bool Fill(const std::string& noStyle);
    int Count() const { return static_cast<int>(FRows.size()); }
    // Empty for a row out of range.
    const std::string& Text(int row) const;
    // The default row keeps its name.
    bool IsDefault(int row) const { return FRules.DefaultRow && row == 0; }
    // The style of the row (by its place when the name there is still its key, else by its key);
    // null out of range or without a collection.
    std::shared_ptr<TNamedObject> StyleOf(int row) const;
    // The last row that stands for the style; -1 when none does.
    int RowOf(const TNamedObject* style) const;
    bool PendingRename(int row) const;
    bool Blue(int row) const;
    bool Bold(int row) const;
    // What the selected style allows, the rename waiting in the focused row counting as a change.
    TButtons Buttons(const TNamedObject* selected, int focused) const;

    // The base followed by the smallest number that no style's name holds (in any case).
    std::string NewName(const std::string& base) const;
    // The row of a style just added to the collection under that name; answers the row.
    int Append(const std::string& name);
    // The text typed into a row: refused (the row shows the style's name again) when empty or the
    // name of another style in any case; else it waits in the row, or names the style and keys
    // the row.
    TRename Rename(int row, const std::string& text);
    // Save: a rename waiting in the row names the style; true when one did.
    bool ApplyPendingRename(int row, TNamedObject& style);
    // The row shows and is keyed by that name (after Restore).
    void ShowName(int row, const std::string& name);

private:
    TStyleRowRules FRules;
    std::function<TNamedObjectsCollection*()> FCollection;
    std::vector<TRow> FRows;
};

}  // namespace cvp
