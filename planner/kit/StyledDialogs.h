#pragma once
// The styled dialogs through which the planner asks the user everything: the options and
// settings records of the base dialog and of its kinds, and the front end that fills them
// with their defaults, runs a dialog modally and turns the pressed button into a result.
// Runners return the index of the pressed button (-1 when the dialog was closed without
// one); the Boolean routines return true for the first button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TBaseStyledDialogForm;

enum class TStyledDialogIconType { sditNone, sditOK, sditWarning, sditError, sditDeny, sditConfirmation };
enum class TStyledDialogApplicationType { sdatNone, sdatVexa, sdatTalvir, sdatQuorlin };
enum class TStyledDialogHorizontalAlign { sdhaLeft, sdhaCenter, sdhaRight };

using enum TStyledDialogIconType;
using enum TStyledDialogApplicationType;
using enum TStyledDialogHorizontalAlign;

// What a dialog says and which buttons it offers; a button's index is its position.
struct TStyledDialogOptions {
    std::string Caption;
    std::vector<std::string> ButtonCaptions;
    std::vector<std::string> HighlightedButtons;  // compared without regard to letter case
    std::vector<std::string> Messages;            // lines of the text
    TStyledDialogIconType IconType = sditNone;
    TStyledDialogApplicationType ApplicationType = sdatNone;

    void SetDefaultValues();
    void AddButton(const std::string& btnCaption, bool highLighted);
    void AddMessage(const std::string& msg);
    // One line holding text; an empty text leaves the lines as they are.
    void SetMessage(const std::string& text);
};

// Metrics and alignment of a dialog (pixels).
struct TStyledDialogFormSettings {
    int FormWidth = 400;
    int FormHeight = 0;
    bool FormDenyClose = false;
    int IconTopIndent = 20;
    TStyledDialogHorizontalAlign TextAlign = sdhaCenter;
    bool TextBoxAutoSize = false;
    int TextBoxTopIndent = 20;
    int TextBoxBottomIndent = 20;
    int TextBoxOuterIndent = 30;
    TStyledDialogHorizontalAlign ButtonAlign = sdhaCenter;
    bool ButtonAutoWidth = true;
    bool ButtonKeepMinWidth = true;
    int ButtonWidth = 150;
    int ButtonHeight = 30;
    int ButtonTextOuterIndent = 20;
    int ButtonInnerIndent = 10;
    int ButtonOuterIndent = 10;
    int PanelHeight = 50;

    void SetDefaultValues() { *this = TStyledDialogFormSettings{}; }
};

struct TStyledDialogInputFormSettings {
    int EditTopIndent = 0;
    int EditBottomIndent = 25;
    void SetDefaultValues() { *this = TStyledDialogInputFormSettings{}; }
};

struct TStyledDialogComboBoxFormSettings {
    int EditTopIndent = 0;
    int EditBottomIndent = 25;
    void SetDefaultValues() { *this = TStyledDialogComboBoxFormSettings{}; }
};

struct TStyledDialogComboBoxOptions {
    std::vector<std::string> Items;
    std::string InitialText;
    bool ReadOnly = false;
    int DropDownCount = 10;  // carried; the dialog does not apply it
    bool HaveEmptyItem = false;

    // Leaves Items as they are.
    void SetDefaultValues();
    void AddItem(const std::string& item) { Items.push_back(item); }
    void CopyItemsFrom(const std::vector<std::string>& items);
};

struct TStyledDialogLinkFormSettings {
    int UrlTopIndent = 10;
    int UrlBottomIndent = 35;
    int UrlInnerIndent = 5;
    void SetDefaultValues() { *this = TStyledDialogLinkFormSettings{}; }
};

struct TStyledDialogLinkOptions {
    std::string UrlCaption;
    std::string UrlLink = "http://";
    std::string BrowserName = "Internet Explorer";
    void SetDefaultValues() { *this = TStyledDialogLinkOptions{}; }
};

struct TStyledDialogAboutOptions {
    std::string Title;
    std::string Autor;
    void SetDefaultValues() { *this = TStyledDialogAboutOptions{}; }
};

struct TStyledDialogAboutFormSettings {
    int InfoTopIndent = 0;
    int InfoBottomIndent = 40;
    int InfoInnerIndent = 15;
    int InfoOuterIndent = 40;
    void SetDefaultValues() { *this = TStyledDialogAboutFormSettings{}; }
};

struct TStyledDialogAccordionFormSettings {
    int ScrollBoxTopIndent = 10;
    int ScrollBoxBottomIndent = 30;
    int ScrollBoxOuterIndent = 30;
    void SetDefaultValues() { *this = TStyledDialogAccordionFormSettings{}; }
};

// Runs a built dialog modally and returns its `ResultButton`. The default shows it with
// exec(); tests put a function in its place that presses buttons instead. Returns the
// previous runner; an empty function restores the default.
using TStyledDialogRunner = std::function<int(TBaseStyledDialogForm&)>;
TStyledDialogRunner SetStyledDialogRunner(TStyledDialogRunner runner);
// Runs a dialog through the current runner.
int RunStyledDialog(TBaseStyledDialogForm& dialog);

// Runners.
int ExecuteStyledDialog(const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions);
int ExecuteInputStyledDialog(std::string& text, const TStyledDialogInputFormSettings& inputFormSettings,
                             const TStyledDialogFormSettings& styledFormSettings,
                             const TStyledDialogOptions& styledOptions);
int ExecuteComboBoxStyledDialog(std::string& text, const TStyledDialogComboBoxFormSettings& comboBoxFormSettings,
                                const TStyledDialogComboBoxOptions& comboBoxOptions,
                                const TStyledDialogFormSettings& styledFormSettings,
                                const TStyledDialogOptions& styledOptions);
int ExecuteLinkStyledDialog(const TStyledDialogLinkFormSettings& linkFormSettings,
                            const TStyledDialogLinkOptions& linkOptions,
                            const TStyledDialogFormSettings& styledFormSettings,
                            const TStyledDialogOptions& styledOptions);
void ExecuteAboutStyledDialog(const TStyledDialogAboutFormSettings& aboutFormSettings,
                              const TStyledDialogAboutOptions& aboutOptions,
                              const TStyledDialogFormSettings& styledFormSettings,
                              const TStyledDialogOptions& styledOptions);

// Convenience routines.
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   bool textBoxAutoSize, TStyledDialogApplicationType applicationType);
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl, int formWidth,
                   TStyledDialogApplicationType applicationType);
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType);
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   bool textBoxAutoSize, TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType);
void StyledMessageOk(const std::string& caption, const std::string& text, bool textBoxAutoSize,
                     TStyledDialogApplicationType applicationType);
void StyledMessageOk(const std::string& caption, const std::string& text, int formWidth,
                     TStyledDialogApplicationType applicationType);
void StyledMessageOk(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                     TStyledDialogApplicationType applicationType);
void StyledMessageOk(const std::string& caption, const std::string& text, bool textBoxAutoSize,
                     TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType);
bool StyledQuestion(const std::string& caption, const std::string& text, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, TStyledDialogIconType iconType, bool textBoxAutoSize,
                    TStyledDialogApplicationType applicationType);
// That question built and not yet run, for a caller that may withdraw it while it is shown.
std::unique_ptr<TBaseStyledDialogForm> CreateStyledQuestion(const std::string& caption, const std::string& text,
                                                            const std::string& btn1, const std::string& btn2, bool hl1,
                                                            bool hl2, TStyledDialogIconType iconType,
                                                            bool textBoxAutoSize,
                                                            TStyledDialogApplicationType applicationType);
bool StyledQuestion(const std::string& caption, const std::string& text, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, TStyledDialogIconType iconType, int formWidth,
                    TStyledDialogApplicationType applicationType);
bool StyledConfirmOkCancel(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                           bool textBoxAutoSize, TStyledDialogApplicationType applicationType);
bool StyledConfirmOkCancel(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                           int formWidth, TStyledDialogApplicationType applicationType);
bool StyledConfirmYesNo(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                        bool textBoxAutoSize, TStyledDialogApplicationType applicationType);
bool StyledInput(std::string& text, const std::string& caption, const std::string& message, const std::string& btn1,
                 const std::string& btn2, bool hl1, bool hl2, TStyledDialogApplicationType applicationType);
bool StyledInputOkCancel(std::string& text, const std::string& caption, const std::string& message,
                         TStyledDialogApplicationType applicationType);
bool StyledComboBox(std::string& text, const std::vector<std::string>& items, const std::string& caption,
                    const std::string& message, const std::string& btn1, const std::string& btn2, bool hl1, bool hl2,
                    TStyledDialogApplicationType applicationType);
bool StyledComboBoxOkCancel(std::string& text, const std::vector<std::string>& items, const std::string& caption,
                            const std::string& message, TStyledDialogApplicationType applicationType);
bool ShowStyledLink(const std::string& urlCaption, const std::string& urlLink, const std::string& browserName,
                    const std::string& caption, const std::string& message, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, int formWidth, TStyledDialogIconType iconType,
                    TStyledDialogApplicationType applicationType);
void StyledAbout(const std::string& title, const std::string& autor, TStyledDialogApplicationType applicationType);

// Opens a web address in the user's browser (`OpenUrlInBrowser`); when nothing could be started,
// says so in a styled message that names the address. False when it failed.
bool OpenUrlOrTell(const std::string& url);

}  // namespace cvp
