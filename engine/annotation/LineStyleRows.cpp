/*
 * Keeps an editable copy of the user's line styles beside the application's list. Focusing a row
 * copies it into the edited style, edits change that copy, and Save writes it back to both lists.
 * The two lists are tied by style name, so names need to be unique.
 */
#include "engine/annotation/LineStyleRows.h"

namespace cvp {

void TLineStyleRows::Build(const TLineStylesCollection& all) {
    // The size test keeps begin() + 8 from passing the end of a shorter list; ten styles give two
    // rows.
    FRows.assign(all.size() > BuiltIn ? all.begin() + BuiltIn : all.end(), all.end());
    if (!Focus(0)) {
        FFocused = -1;
        FEdited.Name.clear();
        FCanSave = false;
    }
}

const TLineStyle& TLineStyleRows::Row(int row) const {
    // Static because a reference to it is returned.
    static const TLineStyle none;
    return row >= 0 && row < Count() ? FRows[static_cast<std::size_t>(row)] : none;
}

bool TLineStyleRows::Focus(int row) {
    if (row < 0 || row >= Count()) return false;
    // The copy replaces the edited style, so unsaved edits are lost.
    FFocused = row;
    FEdited = FRows[static_cast<std::size_t>(row)];
    FCanSave = false;
    return true;
}

void TLineStyleRows::PressPattern(int x) {
    if (FFocused < 0) return;
    const int i = x / 16;
    // A press at x = 35 hits step 2 and turns 0xFFFF into 0xFFFB.
    if (i >= 0 && i < 16) FEdited.Pattern = static_cast<std::uint16_t>(FEdited.Pattern ^ (1u << i));
    FCanSave = true;
}

void TLineStyleRows::SetPattern(std::uint16_t pattern) {
    FEdited.Pattern = pattern;
    FCanSave = true;
}

void TLineStyleRows::Describe(const std::string& text) {
    FCanSave = text != FEdited.Description;
    if (FCanSave) FEdited.Description = text;
}

void TLineStyleRows::Add(TLineStylesCollection& all, const std::string& descriptionBase) {
    int n = 1;
    // Ends because the rows are finite: with Style1 and Style3 present it stops at Style2.
    for (;; ++n) {
        const std::string name = "Style" + std::to_string(n);
        bool used = false;
        for (const TLineStyle& r : FRows) used = used || r.Name == name;
        if (!used) break;
    }
    TLineStyle ls;
    ls.Name = "Style" + std::to_string(n);
    ls.Description = descriptionBase + std::to_string(n);
    ls.Pattern = 0xFFFF;
    ls.AltPattern = 0xFFFF;
    ls.ScaleFactor = 1;
    all.push_back(ls);
    FRows.push_back(ls);
    Focus(Count() - 1);
}

void TLineStyleRows::Save(TLineStylesCollection& all, const std::string& description) {
    for (TLineStyle& s : all)
        if (s.Name == FEdited.Name) {
            s.Description = description;
            s.Pattern = FEdited.Pattern;
            break;
        }
    FEdited.Description = description;
    if (FFocused >= 0) {
        FRows[static_cast<std::size_t>(FFocused)].Description = description;
        FRows[static_cast<std::size_t>(FFocused)].Pattern = FEdited.Pattern;
    }
    FCanSave = false;
}

void TLineStyleRows::Delete(TLineStylesCollection& all) {
    // Starting after the built-in styles keeps them from being erased, even under the same name.
    for (std::size_t i = BuiltIn; i < all.size(); ++i)
        if (all[i].Name == FEdited.Name) {
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Build(all);
}

}  // namespace cvp
