#pragma once
// `TBaseStyledDialogForm`: the dark, fixed-size modal dialog every styled dialog of the
// planner derives from. It builds itself from `TStyledDialogOptions` and
// `TStyledDialogFormSettings`, lays out its blocks top to bottom (icon, text, the
// controls of a kind, button panel) and reports the index of the pressed button in
// `ResultButton` (-1 when closed without one). Kinds add their controls through the
// virtual layout steps; build a dialog with `CreateStyledDialog`, which runs
// `Initialize` once the object is complete.
// The dialog fits the free area of the screen it shows on: it is never wider, its text wraps
// within it (a word longer than a line breaks where it must) and it opens inside it. Return
// presses its default button (`DefaultButton`), or the button the user has moved the focus to.
#include "planner/kit/StyledDialogs.h"

#include <QDialog>
#include <QFont>

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QRect;
class QScrollArea;
class QWidget;

namespace cvp {

class TBaseStyledDialogForm : public QDialog {
public:
    TBaseStyledDialogForm(const TStyledDialogFormSettings& styledFormSettings,
                          const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);
    ~TBaseStyledDialogForm() override;

    // BuildControls, then ArrangeControls. Run once, after construction.
    void Initialize();

    int ResultButton() const { return FResultButton; }
    // The click of every button: the result becomes its index and the dialog closes.
    void HandlerButtonClick(int index);
    // Sets a button's caption, widens it as needed and places the row again; an index
    // out of range does nothing.
    void ChangeButtonCaption(const std::string& caption, int index);
    void SetButtonEnabled(bool enabled, int index);

    int ButtonCount() const { return static_cast<int>(FButtonList.size()); }
    QPushButton* Button(int index) const;  // nullptr out of range
    // The button Return presses: the first highlighted one, else the only one; nullptr without.
    QPushButton* DefaultButton() const;
    // The free area (without panels) of the screen the dialog shows on: that of the window it is
    // centred over (its parent's, else the active window), else the screen under the mouse, else
    // the primary one.
    QRect ScreenArea() const;
    // The widest and the highest client size that fit that area with the window's frame.
    int MaxClientWidth() const;
    int MaxClientHeight() const;
    // The scroll area that holds the text box when its text is higher than the screen leaves it
    // room for; nullptr while the text fits.
    QScrollArea* TextScroll() const { return FTextScroll; }
    QLabel* TextBox() const { return FTextBox; }
    QLabel* IconImage() const { return FIconImage; }
    QLabel* BGImage() const { return FBGImage; }
    QWidget* ButtonPanel() const { return FButtonPanel; }
    const TStyledDialogOptions& StyledOptions() const { return FStyledOptions; }
    const TStyledDialogFormSettings& StyledFormSettings() const { return FStyledFormSettings; }

    // Closing by Esc or the close box; refused with FormDenyClose.
    void reject() override;

    // Measuring on the font (the form's font when none is given).
    int MeasureTextWidth(const QString& text, const QFont* font = nullptr) const;
    int MeasureTextHeight(const QString& text, const QFont* font = nullptr) const;
    int GetIconBlockHeight() const;
    int GetTextBlockHeight() const;
    int GetButtonBlockHeight() const;
    int GetFixedBlocksHeight() const;
    int GetButtonsWidth() const;

protected:
    virtual void SetHighlightedStyle(QPushButton& button);
    virtual void UpdateButtonWidth(QPushButton& button, bool keepMinWidth);
    virtual void BuildControls();
    virtual void ArrangeControls();
    virtual void ApplyCaption();
    virtual void ApplyIcon();
    virtual void ApplyMessages();
    virtual void CreateButtons();
    virtual void ApplyBackground();
    virtual void UpdateFormWidth();
    virtual void PlaceIcon();
    virtual void PlaceTextBox();
    virtual void PlaceButtonPanel();
    virtual void PlaceButtons();
    virtual void UpdateFormHeight();
    virtual void PlaceBackground();
    virtual void InitCustomControls() {}
    virtual void PlaceCustomControls() {}
    virtual int GetCustomMinWidth() const { return 0; }
    virtual int GetRequiredHeight() const { return 0; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Client size of the form.
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    // A sizeable dialog takes its computed size as its size, not as a fixed one.
    void SetSizeable(bool sizeable) { FSizeable = sizeable; }
    bool Initialized() const { return FInitialized; }
    // The text box counts as shown when it has lines (the form itself may not be shown).
    bool TextBoxVisible() const;
    bool IconVisible() const;
    void SetResultButton(int index) { FResultButton = index; }
    // Sets a picture on an image label and sizes it to the picture; hides it without one.
    static void SetPicture(QLabel& image, const QPixmap& picture);

    TStyledDialogOptions FStyledOptions;
    TStyledDialogFormSettings FStyledFormSettings;

private:
    void AlignEdges();

    int FResultButton = -1;
    bool FInitialized = false;
    bool FClosingByButton = false;
    bool FSizeable = false;
    std::vector<QPushButton*> FButtonList;  // owned by the button panel
    QLabel* FBGImage = nullptr;
    QWidget* FButtonPanel = nullptr;
    QLabel* FTextBox = nullptr;
    QScrollArea* FTextScroll = nullptr;
    QLabel* FIconImage = nullptr;
};

// Builds a dialog of kind T and lays it out.
template <class T, class... Args>
std::unique_ptr<T> CreateStyledDialog(Args&&... args) {
    auto dialog = std::make_unique<T>(std::forward<Args>(args)...);
    dialog->Initialize();
    return dialog;
}

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);
// A message line as the dialog's text box shows it: its line breaks plain line feeds, no other
// control characters.
QString MessageDisplayText(const std::string& text);
// The height of a text wrapped at width as the styled dialogs' text box shows it: its line breaks
// kept, lines broken between words, a word longer than the width wherever it must.
int WrappedMessageHeight(const QFont& font, const QString& text, int width);

}  // namespace cvp
