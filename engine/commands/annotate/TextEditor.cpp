/*
 * Decides what the text editor may change and where typed content ends up, and lets go of the
 * editor when its holder leaves. The choice of style and the writing of content both branch on the
 * element owning the text, so a new kind of owner has to be considered in both: one unknown here
 * may take any style but gets no content written.
 */
#include "engine/commands/annotate/TextEditor.h"

#include "engine/annotation/CalloutStyle.h"
#include "engine/annotation/DimensionStyle.h"
#include "engine/annotation/PLCallOut.h"
#include "engine/annotation/PLDimension.h"
#include "engine/annotation/PLText.h"
#include "engine/annotation/PLTextNode.h"
#include "engine/annotation/TxtStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/ToolWindows.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "infrastructure/uloc.h"
#include "platform/Codepage.h"

namespace cvp {

std::string StyleNameOf(const TPLText& t) { return t.TextStyle() ? t.TextStyle()->Name() : t.StyleName(); }

bool TextStyleChoosable(const TPLText& text) {
    TPLElement* owner = text.Owner();
    if (!owner) return true;
    if (auto* d = dynamic_cast<TPLDimension*>(owner)) return !(d->Style() && !d->Style()->Settings().TextStyle.empty());
    if (auto* c = dynamic_cast<TPLCallOut*>(owner)) return !(c->Style() && !c->Style()->Settings().TextStyle.empty());
    if (auto* t = dynamic_cast<TPLTable*>(owner)) {
        int r = 0, c = 0;
        // A text found in no cell falls through to the final return and counts as free to take a
        // style.
        if (t->FindCell(&text, r, c))
            if (TPLTableCell* cell = t->GetCell(r, c)) return cell->TextStyle().empty();
    }
    return true;
}

// Content goes through the owner's own setter where there is one, so the owner and its label stay
// in step. The style is settled before the content in each branch that handles it.
void WriteTextContent(TPLText& text, const std::string& content) {
    TPLElement* owner = text.Owner();
    if (!owner) {
        text.SetText(content);
    } else if (owner->ElementType() == etTextNode) {
        auto* node = static_cast<TPLTextNode*>(owner);
        node->SetTextStyle(text.TextStyle());
        text.SetText(content);
    } else if (auto* d = dynamic_cast<TPLDimension*>(owner)) {
        // The label's text style goes into the dimension's own copy of its style, so that other
        // dimensions of a shared named style keep theirs.
        if (d->Style() && d->Style()->Settings().TextStyle != StyleNameOf(text)) {
            // Detach first, then ask for Style() again: the setter has to reach the dimension's
            // own copy, not the shared style tested above.
            d->DetachStyle();
            d->Style()->SetTextStyle(StyleNameOf(text));
        }
        d->SetLabelText(content);
    } else if (auto* c = dynamic_cast<TPLCallOut*>(owner)) {
        if (c->Style() && c->Style()->Settings().TextStyle != StyleNameOf(text)) {
            c->DetachStyle();
            c->Style()->SetTextStyle(StyleNameOf(text));
        }
        // The callout may make a new label here, so `text` is not read after this call; its style
        // name was taken before.
        c->SetText(content);
    } else if (auto* t = dynamic_cast<TPLTable*>(owner)) {
        int r = 0, c = 0;
        if (t->FindCell(&text, r, c)) t->SetCellValue(r, c, TVariant(content));
    }
}

std::string StorableText(const std::string& typed) { return Cp1251ToUtf8(Utf8ToCp1251(typed)); }

std::string UnstorableNotice(const std::string& typed) {
    const std::string chars = Cp1251Unstorable(typed);
    if (chars.empty()) return {};
    // The list separates characters with ", ", so "漢" gets the singular wording and "漢, 字" the
    // plural. A typed comma cannot mislead the test, as Windows-1251 holds it and it is never
    // listed.
    const bool one = chars.find(", ") == std::string::npos;
    TLocStrings& loc = LocStrings();
    return (one ? loc.L("Символ") : loc.L("Символы")) + " «" + chars + "» " +
           loc.L("нельзя сохранить в чертеже: его тексты хранятся в кодировке Windows-1251,") + " " +
           (one ? loc.L("в тексте он заменится на «?».") : loc.L("в тексте они заменятся на «?»."));
}

// For example, a named style with fixed colour 3 on a text that may change style gives Look false,
// Color false, RemoveStyle true and TextColor 3, whatever the active colour is.
TEditorControls EditorControls(const TTxtStyle& active, bool styleChoosable, std::uint8_t activeTextColor) {
    const bool own = active.Name().empty();
    TEditorControls c;
    c.Look = own;
    c.Color = own || (styleChoosable && !active.FixedColor());
    c.RemoveStyle = styleChoosable && !own;
    c.TextColor = active.FixedColor() ? active.TextColor() : activeTextColor;
    return c;
}

TTextEditor* TTextEditor::Of(TCADApplication& app) {
    return dynamic_cast<TTextEditor*>(app.GetDialogForm("TFormTextDialog", true));
}

void TTextEditor::Release(const void* holder) {
    if (holder != FHolder) return;
    // The holder and hooks go before Released(), so that emptying and hiding the editor cannot
    // call back into a command that is leaving.
    FHolder = nullptr;
    OnEdit = nullptr;
    On_Close = nullptr;
    Released();
}

}  // namespace cvp
