// The drawing document and its named styles: the styles of registered elements, text-node
// numbers, and the updates of the elements after a named style was changed, deleted or renamed.
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLTable.h"

namespace cvp {

namespace {

// The kinds whose parts ApplyRule descends into; other complex elements get the rule on themselves
// only.
bool IsCellKind(TElementType t) { return t == etCell || t == etKM3TCell || t == etKR3TCell || t == etKW3TCell; }

// The rule on e and, for a cell, on every part below it; true when anything was touched.
bool ApplyRule(TPLElement& e, const std::function<bool(TPLElement&)>& rule) {
    bool touched = rule(e);
    // The recursive call stands left of || so that it runs for each part even when touched is
    // already true; the other way round, the parts after the first match would be skipped. A match
    // deep in nested cells marks the cells above it as modified too, while untouched siblings stay
    // unmarked.
    if (IsCellKind(e.ElementType()))
        if (auto* c = dynamic_cast<TPLComplexElement*>(&e))
            for (int i = 0; i < c->Count(); ++i) touched = ApplyRule(*c->GetSubElement(i), rule) || touched;
    if (touched) e.SetIsModified(true);
    return touched;
}

// An element without a style never matches. The comparison is exact, case included.
bool Named(const std::shared_ptr<TTxtStyle>& s, const std::string& name) { return s && s->Name() == name; }

}  // namespace

// Connects the style lists to the update methods below. The two flags arrive as IsDelete and
// IsRename; both false means that the style's content changed. The lambdas hold the document by
// its raw this pointer, so they may be called only while the document lives.
void TPLFile::BindStyleUpdates() {
    TStylesManager& sm = *FStylesManager;
    sm.TextStyles.OnChangeObject = [this](const std::string& n, bool d, bool r) { UpdateTextElements(n, d, r); };
    sm.DimensionStyles.OnChangeObject = [this](const std::string& n, bool d, bool r) {
        UpdateDimensionElements(n, d, r);
    };
    sm.CalloutStyles.OnChangeObject = [this](const std::string& n, bool d, bool r) { UpdateCalloutElements(n, d, r); };
    sm.TableStyles.OnChangeObject = [this](const std::string& n, bool d, bool r) { UpdateTableElements(n, d, r); };
    sm.TableCellStyles.OnChangeObject = [this](const std::string& n, bool d, bool r) { UpdateTableElements2(n, d, r); };
}

// Gives an element the document's styles according to its kind; kinds not listed are left as they
// are. The type tag chooses the case and the cast then confirms the class, so an object whose
// class does not fit its tag is skipped.
void TPLFile::UseDocumentStyles(TPLElement& e) {
    TStylesManager& sm = *FStylesManager;
    switch (e.ElementType()) {
        case etText:
            if (auto* t = dynamic_cast<TPLText*>(&e)) t->UseDocumentStyles(sm);
            break;
        case etTextNode:
            if (auto* n = dynamic_cast<TPLTextNode*>(&e)) {
                // The counter is moved on first and the node takes the number read back from
                // FTextNodeNum. Each call for a text node asks for a new number, so a second call
                // on the same node would number it again.
                SetTxtNodeCounter(FTextNodeNum + 1);
                n->SetNodeNumber(FTextNodeNum);
                n->UseDocumentStyles(sm);
            }
            break;
        case etDimension:
            if (auto* d = dynamic_cast<TPLDimension*>(&e)) d->UseDocumentStyles(sm);
            break;
        case etCallout:
            if (auto* c = dynamic_cast<TPLCallOut*>(&e)) {
                // Of the kinds handled here, only a callout is assembled before it takes its
                // styles.
                c->AssembleElement();
                c->UseDocumentStyles(sm);
            }
            break;
        case etTable:
            if (auto* t = dynamic_cast<TPLTable*>(&e)) t->UseDocumentStyles(sm);
            break;
        default: break;
    }
}

// Tells whether a top-level text node already carries the number, by walking the elements up to
// the first match; there is no index of numbers to keep in step.
bool TPLFile::CheckTxtNodeNumber(std::int32_t Number) {
    std::int32_t id = 0;
    for (bool more = FirstElement(id, false); more; more = NextElement(id, false)) {
        TPLElement* e = GetElement(id);
        if (!e) break;
        if (auto* n = dynamic_cast<TPLTextNode*>(e); n && n->Number() == Number) return true;
    }
    return false;
}

// The shared walk behind the Update methods. The rule changes an element in place and answers
// whether it touched it; a false answer means that the element is not stored again, so a rule must
// return true for whatever it changed.
void TPLFile::UpdateStyledElements(const std::function<bool(TPLElement&)>& rule) {
    std::int32_t id = 0;
    for (bool more = FirstElement(id, false); more; more = NextElement(id, false)) {
        TPLElement* e = GetElement(id);
        if (!e) break;
        if (!ApplyRule(*e, rule)) continue;
        {
            // The lock is taken for one element at a time and is released before the walk goes on.
            std::lock_guard<std::recursive_mutex> g(FLock);
            StoreElement(*e, true);
        }
        FHaveUnsavedElements = true;
    }
}

// In this and the other Update methods a deleted style is detached, a changed one has the graphics
// made again, and a renamed one only makes the rule answer true, so that the element is stored
// again with its look unchanged.
void TPLFile::UpdateTextElements(const std::string& style_name, bool IsDelete, bool IsRename) {
    UpdateStyledElements([&](TPLElement& e) {
        // The type check matters beside the cast: an object that is a TPLText by class but reports
        // another type goes on to the branches below.
        if (auto* t = dynamic_cast<TPLText*>(&e); t && e.ElementType() == etText) {
            if (!Named(t->TextStyle(), style_name)) return false;
            if (IsDelete)
                t->DetachStyle();
            else if (!IsRename)
                t->GenerateGraphics();
            return true;
        }
        if (auto* n = dynamic_cast<TPLTextNode*>(&e)) {
            if (!Named(n->TextStyle(), style_name)) return false;
            if (IsDelete)
                n->DetachStyle();
            else if (!IsRename)
                n->GenerateGraphics();
            return true;
        }
        // A dimension is matched by its label's text style. After a change the whole dimension is
        // rebuilt, not just the label.
        if (auto* d = dynamic_cast<TPLDimension*>(&e)) {
            TPLText* label = d->LabelTextObj();
            if (!label || !Named(label->TextStyle(), style_name)) return false;
            if (IsDelete)
                label->DetachStyle();
            else if (IsRename)
                label->SetIsModified(true);
            else
                d->Rebuild(true, true);
            // A callout label is stored with its text.
            if (TPLCallOut* c = d->LabelCallOut()) c->SetIsModified(true);
            return true;
        }
        if (auto* tb = dynamic_cast<TPLTable*>(&e)) {
            bool touched = false;
            // One table may have many matching cells. Each text is handled by itself and the table
            // is laid out once after the loop, so five matching cells cost one EndUpdate. A cell
            // without a text is passed over even when its style names the text style.
            for (TPLTableCell* cell : tb->CellList()) {
                TPLText* text = cell->Text();
                // By the text's style too: the cell style names its text style as it was named.
                const bool uses = (cell->CellStyle() && cell->CellStyle()->TextStyle() == style_name) ||
                                  (text && Named(text->TextStyle(), style_name));
                if (!uses || !text) continue;
                touched = true;
                if (IsDelete)
                    text->DetachStyle();
                else if (IsRename)
                    text->SetIsModified(true);
                else {
                    text->GenerateGraphics();
                    text->SetIsModified(true);
                }
            }
            if (touched && !IsDelete && !IsRename) tb->EndUpdate();
            return touched;
        }
        if (auto* c = dynamic_cast<TPLCallOut*>(&e)) {
            TPLText* label = c->LabelObj();
            // By the label's style too: the callout style names its text style as it was named.
            const bool uses = (c->Style() && c->Style()->Settings().TextStyle == style_name) ||
                              (label && Named(label->TextStyle(), style_name));
            // From here on the callout counts as touched even when it has no label or no leaders,
            // so it is stored again although nothing was rebuilt.
            if (!uses) return false;
            if (IsDelete) {
                if (label) label->DetachStyle();
            } else if (IsRename) {
                if (label) label->SetIsModified(true);
            } else if (c->LeadersCount() > 0) {
                c->Rebuild();
            }
            return true;
        }
        return false;
    });
}

// Matches on the dimension's own style; the style of its label's text is the business of
// UpdateTextElements.
void TPLFile::UpdateDimensionElements(const std::string& style_name, bool IsDelete, bool IsRename) {
    UpdateStyledElements([&](TPLElement& e) {
        auto* d = dynamic_cast<TPLDimension*>(&e);
        if (!d || !d->Style() || d->Style()->Name() != style_name) return false;
        if (IsDelete)
            d->DetachStyle();
        else if (!IsRename)
            d->Rebuild(true, true);
        return true;
    });
}

// Callouts, and dimensions whose label is a callout of the style.
void TPLFile::UpdateCalloutElements(const std::string& style_name, bool IsDelete, bool IsRename) {
    UpdateStyledElements([&](TPLElement& e) {
        // Dimensions come first because their callout is reached through LabelCallOut and is not
        // the element being walked. A change therefore rebuilds the dimension that holds it.
        if (auto* d = dynamic_cast<TPLDimension*>(&e)) {
            TPLCallOut* c = d->LabelCallOut();
            if (!c || !c->Style() || c->Style()->Name() != style_name) return false;
            if (IsDelete)
                c->DetachStyle();
            else if (!IsRename)
                d->Rebuild(true, true);
            // ApplyRule marks only the dimension as modified, so the callout inside it has to be
            // marked here.
            c->SetIsModified(true);
            return true;
        }
        auto* c = dynamic_cast<TPLCallOut*>(&e);
        if (!c || !c->Style() || c->Style()->Name() != style_name) return false;
        // A callout without leaders is not rebuilt after a change, but it is still stored.
        if (IsDelete)
            c->DetachStyle();
        else if (!IsRename && c->LeadersCount() > 0)
            c->Rebuild();
        return true;
    });
}

// Matches the style of the table as a whole and rebuilds the table after a change; styles of
// single cells go through UpdateTableElements2.
void TPLFile::UpdateTableElements(const std::string& style_name, bool IsDelete, bool IsRename) {
    UpdateStyledElements([&](TPLElement& e) {
        auto* t = dynamic_cast<TPLTable*>(&e);
        if (!t || !t->Style() || t->Style()->Name() != style_name) return false;
        if (IsDelete)
            t->DetachStyle();
        else if (!IsRename)
            t->Rebuild(false);
        return true;
    });
}

// Only the tables that hold a cell of the style are touched; a change lays them out again with
// every cell keeping its own style (a rebuild from the row styles would drop the looks given
// to single cells).
void TPLFile::UpdateTableElements2(const std::string& style_name, bool IsDelete, bool IsRename) {
    UpdateStyledElements([&](TPLElement& e) {
        auto* t = dynamic_cast<TPLTable*>(&e);
        if (!t) return false;
        bool touched = false;
        for (TPLTableCell* cell : t->CellList()) {
            const std::shared_ptr<TTableCellStyle> cs = cell->CellStyle();
            // A cell style without a name never matches, even if style_name is empty.
            if (!cs || cs->Name().empty() || cs->Name() != style_name) continue;
            touched = true;
            if (IsDelete)
                cell->DetachStyle();
            else if (!IsRename)
                cell->SetCellStyle(cs);
        }
        // The cells got their own style again in the loop, so one layout at the end serves them
        // together. Deleting or renaming a style needs no layout.
        if (touched && !IsDelete && !IsRename) t->EndUpdate();
        return touched;
    });
}

}  // namespace cvp
