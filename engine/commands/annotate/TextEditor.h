#pragma once
// `TTextEditor`, the text editor ("Редактор текста") as the commands reach it without its Qt
// class: one editor for the whole program, handed over between the commands. A command hooks it
// when it is activated (Hook, then OnEdit and On_Close) and releases it when it goes: a release by
// the command that holds it clears both hooks and empties and hides the editor, a release by any
// other does nothing, so that a command ending after its successor took the editor over leaves it
// alone. The Qt dialog (FormTextEditor.h) is the editor; without it (a headless run) there is none.
#include <cstdint>
#include <functional>
#include <string>

namespace cvp {

class TCADApplication;
class TPLText;
class TTxtStyle;

// The rules the editor follows, without its window:
// The style name a text shows: its style's, or the name it keeps.
std::string StyleNameOf(const TPLText& text);
// Whether the editor may give the text another style: not the label of a dimension or callout
// whose style names a text style, nor the text of a table cell with a text style of its own.
bool TextStyleChoosable(const TPLText& text);
// Writes the typed content into the text and the element owning it: a free text and a node's
// label take it (the node the label's style), a dimension and a callout take it as their label
// (with the label's text style in their own copy of their style where it differs), a table the
// value of the text's cell.
void WriteTextContent(TPLText& text, const std::string& content);
// A typed text as a drawing keeps it: "?" for each character Windows-1251 cannot hold.
std::string StorableText(const std::string& typed);
// What the editor says of a typed text with characters a drawing cannot keep (empty: none).
std::string UnstorableNotice(const std::string& typed);

// What the editor's controls take for the active style: a style's own look (font, height and
// width, bold, italic, underline, alignment) is edited only in the unnamed default style; the
// text colour where the style does not fix it and the text may take another style (or always in
// the default style); removing the style's name only from a named style of a text that may take
// another. The colour shown is the style's fixed one, else the active graphic attributes'.
struct TEditorControls {
    bool Look = true, Color = true, RemoveStyle = false;
    std::uint8_t TextColor = 0;
};
TEditorControls EditorControls(const TTxtStyle& active, bool styleChoosable, std::uint8_t activeTextColor);

class TTextEditor {
public:
    TTextEditor() = default;
    TTextEditor(const TTextEditor&) = delete;
    TTextEditor& operator=(const TTextEditor&) = delete;
    virtual ~TTextEditor() = default;

    // The editor through the application's lookup (made when needed); null without one.
    static TTextEditor* Of(TCADApplication& app);

    void Hook(const void* holder) { FHolder = holder; }
    void Release(const void* holder);
    std::function<void(TTxtStyle& style)> OnEdit;
    std::function<void()> On_Close;

    // Prepares the editor for a text: with editMode the text is edited off-line (it changes only
    // through ApplyToElement), without it the text follows every change at once.
    virtual void UpdateForm(TPLText* text, bool editMode) = 0;
    // Writes the editor's content and the active style into the text and the element owning it.
    virtual void ApplyToElement(TPLText* text) = 0;
    // The editor's lines joined by CR LF, as a drawing keeps them.
    virtual std::string EditorText() const = 0;
    // Puts a text's lines (joined by CR LF) into the editor, as if typed.
    virtual void SetEditorText(const std::string& text) = 0;
    virtual TPLText* LiveText() const = 0;
    // The live text again, after its owner made a new one (a callout's label).
    virtual void Retarget(TPLText* text) = 0;
    virtual void ShowEditor() = 0;
    virtual void HideEditor() = 0;

protected:
    // The holder released the editor: it empties and hides.
    virtual void Released() = 0;

private:
    const void* FHolder = nullptr;
};

}  // namespace cvp
