#pragma once
// `TFormTextDialog`, the text editor ("Редактор текста"): the one tool window in which the user
// types a text's lines and sets its look. It always edits the active style of the active
// drawing's text styles: a named style, whose edits stay pending in it, or the unnamed default
// style, which carries the settings of texts with a private style. The editor is plain text:
// only its font face and bold, italic and underline follow the style.
//
// It is the program's `TTextEditor` (TextEditor.h), through which the commands hook and release
// it. UI thread only.
#include "engine/commands/annotate/TextEditor.h"
#include "engine/views/AppChildForm.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace cvp {

class TColorField;
class TCADApplication;
class TPLText;
class TStylesManager;
class TTxtStyle;

// Where a window of the frame goes so that it keeps the area clear, within the screen: beside it on
// the right, left, below or above, the first side with room; with room on none, where it covers
// least of it. The frame's new top left.
QPoint PlaceBeside(const QRect& frame, const QRect& keepClear, const QRect& screen);
// The same for several areas kept clear; with room beside none of them, where it covers least of
// them and then least of the spare areas (which it also goes beside).
QPoint PlaceBeside(const QRect& frame, const std::vector<QRect>& keepClear, const std::vector<QRect>& spare,
                   const QRect& screen);

class TFormTextDialog : public TAppChildForm, public TTextEditor {
public:
    explicit TFormTextDialog(QWidget* parentForm = nullptr);
    ~TFormTextDialog() override;

    // The dialog through the application's lookup (made when needed); null when the program's
    // tool windows are not Qt windows of this class.
    static TFormTextDialog* Of(TCADApplication& app);

    void UpdateForm(TPLText* Text, bool EditMode) override;
    void ApplyToElement(TPLText* Text) override;
    void ShowEditor() override { Show(); }
    void HideEditor() override { hide(); }
    // Refills the style list and every control from the active style.
    void UpdateStylesList();
    // Writes the controls into the active style and into the live text.
    void ApplyToStyle();
    // The active graphic attributes changed.
    void UpdateColor();

    // The handlers of the controls.
    void StyleChosen(int index);
    void FontChosen(const std::string& face);
    void HeightChanged();
    void WidthChanged();
    void EqualToggled(bool down);
    void BoldToggled();
    void ItalicToggled();
    void UnderlineToggled();
    void AlignmentChosen(int alignment);
    void RemoveStyleClick();
    void ColorPicked(int index);
    void EditorChanged();

    // The editor's lines joined by CR LF, as a drawing keeps them: a character that Windows-1251
    // cannot hold is "?" (lblCodePage names them while they are typed).
    std::string EditorText() const override;
    void SetEditorText(const std::string& text) override;
    int CurrentAlignment() const { return FAlignment; }
    std::uint8_t TextColor() const { return txt_color; }
    bool StyleChoiceEnabled() const { return ch_st_enabled; }
    TPLText* LiveText() const override { return te; }
    void Retarget(TPLText* Text) override { te = Text; }

    QLabel* TxtStyle;
    QComboBox* cbxStyle;
    QToolButton *btnTxtStyles, *btnRemoveStyle;
    QFontComboBox* cbxTextFont;
    QDoubleSpinBox *seHeight, *seWidth;
    QToolButton *btnEqual, *btnBold, *btnItalic, *btnUnderline;
    QToolButton* icbJustification;
    QWidget* AlignmentPad;
    QButtonGroup* PadButtons;
    TColorField* ccbTextColor;
    QPlainTextEdit* reTextEditor;
    QLabel* lblCodePage;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Shown over the view it edits, its command's panel or the key-in line, it moves beside them;
    // so too when the panel changes its place or size while the editor shows.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Empties the editor and hides the window.
    void Released() override;

private:
    // The view the user works in: the one last under the mouse, or the first one shown.
    QWidget* EditedView() const;
    // Moves the window clear of what it must not cover (when it covers any of it).
    void PlaceClear();
    TStylesManager* Manager() const;
    std::shared_ptr<TTxtStyle> ActiveStyle() const;
    void LockChangeEvents(bool Lock);
    void ShowColor();
    void ShowAlignment(int alignment);
    void SetActiveStyle(const std::string& name);
    void ShowUnstorable();

    TPLText* te = nullptr;  // not owned
    bool read_mode = false;
    bool ch_st_enabled = true;
    bool FLocked = false;
    bool FListRefilled = false;
    std::uint8_t txt_color = 0;
    int FAlignment = 0;
};

}  // namespace cvp
