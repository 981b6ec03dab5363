/*
 * Turns a caption, a text and a few choices into a modal dialog and hands back what the user
 * decided. The convenience routines fill a `TMessageSetup`, add buttons in the order of their
 * indexes and pass the records on to an `Execute...` function, which builds the matching form.
 * Every run started here goes through `RunStyledDialog` and so through one replaceable runner,
 * whose state is shared by the whole program. Callers of the Boolean routines see only whether
 * button 0 was pressed, so the order of the `AddButton` calls decides what true means.
 */
#include "planner/kit/StyledDialogs.h"

#include "planner/kit/AboutStyledDialog.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/ComboBoxStyledDialog.h"
#include "planner/kit/InputStyledDialog.h"
#include "planner/kit/LinkStyledDialog.h"

namespace cvp {

namespace {

const char* const kOk = "ОК";
const char* const kCancel = "Отмена";

// The value of `exec()` is dropped on purpose: the answer is the button index kept by the form,
// which can be read only after the modal loop has ended.
int DefaultRunner(TBaseStyledDialogForm& dialog) {
    dialog.exec();
    return dialog.ResultButton();
}

// Holds the one runner for all dialogs. Being a local static, it is created on first use, so it is
// ready even when another global's initialisation asks for it. It is returned by reference because
// `SetStyledDialogRunner` replaces it in place.
TStyledDialogRunner& Runner() {
    static TStyledDialogRunner runner = DefaultRunner;
    return runner;
}

// The records of a message or question with their defaults and the given text.
struct TMessageSetup {
    TStyledDialogFormSettings Settings;
    TStyledDialogOptions Options;

    TMessageSetup(const std::string& caption, const std::string& text, TStyledDialogApplicationType app) {
        // Defaults come first: both calls reset the whole record, so any field set before them
        // would be lost. Callers likewise change `Settings` and `Options` only after construction.
        Settings.SetDefaultValues();
        Options.SetDefaultValues();
        Options.Caption = caption;
        // With an empty text `Messages` stays empty after the reset above, so the dialog gets no
        // message line at all; `StyledAbout` relies on this.
        Options.SetMessage(text);
        Options.ApplicationType = app;
    }
    // Builds a plain base dialog from the records as they stand now. Routines that need an edit, a
    // list or a link pass `Settings` and `Options` to their own `Execute...` function instead.
    int Run() const { return ExecuteStyledDialog(Settings, Options); }
};

}  // namespace

// Resets everything, including buttons and messages already added, so it belongs before
// `AddButton` and `SetMessage`.
void TStyledDialogOptions::SetDefaultValues() { *this = TStyledDialogOptions{}; }

// The new button's index is the count of buttons before the call: the first gets 0, the second 1.
// Highlighting is recorded by caption and not by index, so two buttons with the same caption
// cannot be highlighted separately.
void TStyledDialogOptions::AddButton(const std::string& btnCaption, bool highLighted) {
    ButtonCaptions.push_back(btnCaption);
    if (highLighted) HighlightedButtons.push_back(btnCaption);
}

void TStyledDialogOptions::AddMessage(const std::string& msg) { Messages.push_back(msg); }

// Replaces all earlier lines with one, whereas `AddMessage` appends to them.
void TStyledDialogOptions::SetMessage(const std::string& text) {
    if (!text.empty()) Messages = {text};
}

// Fields are reset one by one, unlike in the other records, because assigning a fresh record would
// also empty `Items`.
void TStyledDialogComboBoxOptions::SetDefaultValues() {
    InitialText.clear();
    ReadOnly = false;
    DropDownCount = 10;
    HaveEmptyItem = false;
}

// Appends, so calling it twice with the same list gives every item twice. The argument must not be
// this record's own `Items`, since a vector cannot insert a range of itself.
void TStyledDialogComboBoxOptions::CopyItemsFrom(const std::vector<std::string>& items) {
    Items.insert(Items.end(), items.begin(), items.end());
}

TStyledDialogRunner SetStyledDialogRunner(TStyledDialogRunner runner) {
    TStyledDialogRunner previous = std::move(Runner());
    // An empty function is swapped for the default here, so the stored runner can be called
    // without a check in `RunStyledDialog`. The old runner has already been moved out, and passing
    // it back in later restores it.
    Runner() = runner ? std::move(runner) : TStyledDialogRunner(DefaultRunner);
    return previous;
}

int RunStyledDialog(TBaseStyledDialogForm& dialog) { return Runner()(dialog); }

int ExecuteStyledDialog(const TStyledDialogFormSettings& styledFormSettings,
                        const TStyledDialogOptions& styledOptions) {
    // The dialog is owned by this function and lives until the runner has returned the index.
    auto dialog = CreateStyledDialog<TBaseStyledDialogForm>(styledFormSettings, styledOptions);
    return RunStyledDialog(*dialog);
}

// Passes `text` in as the starting entry and overwrites it with the edited one whichever button
// ended the dialog, even on -1. A caller that must keep the old value on cancel passes a copy, as
// `StyledInput` does.
int ExecuteInputStyledDialog(std::string& text, const TStyledDialogInputFormSettings& inputFormSettings,
                             const TStyledDialogFormSettings& styledFormSettings,
                             const TStyledDialogOptions& styledOptions) {
    auto dialog =
        CreateStyledDialog<TInputStyledDialogForm>(text, inputFormSettings, styledFormSettings, styledOptions);
    const int result = RunStyledDialog(*dialog);
    // The entry is read after the run and before the form is destroyed at the end of the function.
    text = dialog->EditMessage();
    return result;
}

// Here `text` is output only: the starting choice comes from `comboBoxOptions.InitialText`. As
// with the input dialog, it is overwritten whatever the result.
int ExecuteComboBoxStyledDialog(std::string& text, const TStyledDialogComboBoxFormSettings& comboBoxFormSettings,
                                const TStyledDialogComboBoxOptions& comboBoxOptions,
                                const TStyledDialogFormSettings& styledFormSettings,
                                const TStyledDialogOptions& styledOptions) {
    auto dialog = CreateStyledDialog<TComboBoxStyledDialogForm>(comboBoxFormSettings, comboBoxOptions,
                                                                styledFormSettings, styledOptions);
    const int result = RunStyledDialog(*dialog);
    text = dialog->EditMessage();
    return result;
}

int ExecuteLinkStyledDialog(const TStyledDialogLinkFormSettings& linkFormSettings,
                            const TStyledDialogLinkOptions& linkOptions,
                            const TStyledDialogFormSettings& styledFormSettings,
                            const TStyledDialogOptions& styledOptions) {
    auto dialog =
        CreateStyledDialog<TLinkStyledDialog>(linkFormSettings, linkOptions, styledFormSettings, styledOptions);
    return RunStyledDialog(*dialog);
}

// Returns nothing, as the pressed button carries no decision here.
void ExecuteAboutStyledDialog(const TStyledDialogAboutFormSettings& aboutFormSettings,
                              const TStyledDialogAboutOptions& aboutOptions,
                              const TStyledDialogFormSettings& styledFormSettings,
                              const TStyledDialogOptions& styledOptions) {
    auto dialog =
        CreateStyledDialog<TAboutStyledDialogForm>(aboutFormSettings, aboutOptions, styledFormSettings, styledOptions);
    RunStyledDialog(*dialog);
}

// The overloads differ in what they change from the defaults. With a `bool` in this place the
// width stays 400 and the text box setting varies; with an `int` it is the width that varies. The
// argument's type alone picks between them, so passing 1 for true would ask for a form one pixel
// wide.
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   bool textBoxAutoSize, TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, text, applicationType);
    m.Settings.TextBoxAutoSize = textBoxAutoSize;
    m.Options.AddButton(btn, hl);
    m.Run();
}

void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl, int formWidth,
                   TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, text, applicationType);
    m.Settings.FormWidth = formWidth;
    m.Options.AddButton(btn, hl);
    m.Run();
}

// Keeps the default width and text box setting and changes only the icon.
void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, text, applicationType);
    m.Options.IconType = iconType;
    m.Options.AddButton(btn, hl);
    m.Run();
}

void StyledMessage(const std::string& caption, const std::string& text, const std::string& btn, bool hl,
                   bool textBoxAutoSize, TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, text, applicationType);
    m.Settings.TextBoxAutoSize = textBoxAutoSize;
    m.Options.IconType = iconType;
    m.Options.AddButton(btn, hl);
    m.Run();
}

void StyledMessageOk(const std::string& caption, const std::string& text, bool textBoxAutoSize,
                     TStyledDialogApplicationType applicationType) {
    // `textBoxAutoSize` must stay a `bool` up to this call, or the overload taking a width would
    // be chosen.
    StyledMessage(caption, text, kOk, true, textBoxAutoSize, applicationType);
}

void StyledMessageOk(const std::string& caption, const std::string& text, int formWidth,
                     TStyledDialogApplicationType applicationType) {
    StyledMessage(caption, text, kOk, true, formWidth, applicationType);
}

void StyledMessageOk(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                     TStyledDialogApplicationType applicationType) {
    StyledMessage(caption, text, kOk, true, iconType, applicationType);
}

void StyledMessageOk(const std::string& caption, const std::string& text, bool textBoxAutoSize,
                     TStyledDialogIconType iconType, TStyledDialogApplicationType applicationType) {
    StyledMessage(caption, text, kOk, true, textBoxAutoSize, iconType, applicationType);
}

// The button order fixes the meaning of the result: index 0 is `btn1`, index 1 is `btn2`. The
// caller owns the form and runs it through `RunStyledDialog`, so that a replaced runner applies to
// it too.
std::unique_ptr<TBaseStyledDialogForm> CreateStyledQuestion(const std::string& caption, const std::string& text,
                                                            const std::string& btn1, const std::string& btn2, bool hl1,
                                                            bool hl2, TStyledDialogIconType iconType,
                                                            bool textBoxAutoSize,
                                                            TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, text, applicationType);
    m.Settings.TextBoxAutoSize = textBoxAutoSize;
    m.Options.IconType = iconType;
    m.Options.AddButton(btn1, hl1);
    m.Options.AddButton(btn2, hl2);
    return CreateStyledDialog<TBaseStyledDialogForm>(m.Settings, m.Options);
}

bool StyledQuestion(const std::string& caption, const std::string& text, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, TStyledDialogIconType iconType, bool textBoxAutoSize,
                    TStyledDialogApplicationType applicationType) {
    // The temporary owner lives to the end of the whole expression, so the form exists throughout
    // the run. Pressing `btn1` gives 0 and true; `btn2` gives 1, and closing without a button
    // gives -1, both false.
    return RunStyledDialog(*CreateStyledQuestion(caption, text, btn1, btn2, hl1, hl2, iconType, textBoxAutoSize,
                                                 applicationType)) == 0;
}

bool StyledQuestion(const std::string& caption, const std::string& text, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, TStyledDialogIconType iconType, int formWidth,
                    TStyledDialogApplicationType applicationType) {
    // Sets up the question itself because `CreateStyledQuestion` has no width parameter; the text
    // box setting stays at its default of false.
    TMessageSetup m(caption, text, applicationType);
    m.Settings.FormWidth = formWidth;
    m.Options.IconType = iconType;
    m.Options.AddButton(btn1, hl1);
    m.Options.AddButton(btn2, hl2);
    return m.Run() == 0;
}

bool StyledConfirmOkCancel(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                           bool textBoxAutoSize, TStyledDialogApplicationType applicationType) {
    // Only the first button is highlighted, and it is the one that gives true.
    return StyledQuestion(caption, text, kOk, kCancel, true, false, iconType, textBoxAutoSize, applicationType);
}

bool StyledConfirmOkCancel(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                           int formWidth, TStyledDialogApplicationType applicationType) {
    return StyledQuestion(caption, text, kOk, kCancel, true, false, iconType, formWidth, applicationType);
}

bool StyledConfirmYesNo(const std::string& caption, const std::string& text, TStyledDialogIconType iconType,
                        bool textBoxAutoSize, TStyledDialogApplicationType applicationType) {
    return StyledQuestion(caption, text, "Да", "Нет", true, false, iconType, textBoxAutoSize, applicationType);
}

bool StyledInput(std::string& text, const std::string& caption, const std::string& message, const std::string& btn1,
                 const std::string& btn2, bool hl1, bool hl2, TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, message, applicationType);
    m.Options.AddButton(btn1, hl1);
    m.Options.AddButton(btn2, hl2);
    TStyledDialogInputFormSettings input;
    input.SetDefaultValues();
    // The dialog works on a copy, because `ExecuteInputStyledDialog` writes back even after a
    // cancel. With "a" changed to "b", the second button leaves `text` as "a" and the first makes
    // it "b".
    std::string entry = text;
    if (ExecuteInputStyledDialog(entry, input, m.Settings, m.Options) != 0) return false;
    text = entry;
    return true;
}

bool StyledInputOkCancel(std::string& text, const std::string& caption, const std::string& message,
                         TStyledDialogApplicationType applicationType) {
    return StyledInput(text, caption, message, kOk, kCancel, true, false, applicationType);
}

// Offers a choice from `items` and changes `text` only when the first button ended the dialog.
bool StyledComboBox(std::string& text, const std::vector<std::string>& items, const std::string& caption,
                    const std::string& message, const std::string& btn1, const std::string& btn2, bool hl1, bool hl2,
                    TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, message, applicationType);
    m.Options.AddButton(btn1, hl1);
    m.Options.AddButton(btn2, hl2);
    TStyledDialogComboBoxFormSettings comboSettings;
    comboSettings.SetDefaultValues();
    TStyledDialogComboBoxOptions combo;
    combo.SetDefaultValues();
    // Set after the defaults, which would turn it back to false.
    combo.ReadOnly = true;
    // This is how the current value reaches the dialog; `choice` below only receives the result
    // and protects `text` from a cancelled run.
    combo.InitialText = text;
    combo.Items = items;
    std::string choice = text;
    if (ExecuteComboBoxStyledDialog(choice, comboSettings, combo, m.Settings, m.Options) != 0) return false;
    text = choice;
    return true;
}

bool StyledComboBoxOkCancel(std::string& text, const std::vector<std::string>& items, const std::string& caption,
                            const std::string& message, TStyledDialogApplicationType applicationType) {
    return StyledComboBox(text, items, caption, message, kOk, kCancel, true, false, applicationType);
}

bool ShowStyledLink(const std::string& urlCaption, const std::string& urlLink, const std::string& browserName,
                    const std::string& caption, const std::string& message, const std::string& btn1,
                    const std::string& btn2, bool hl1, bool hl2, int formWidth, TStyledDialogIconType iconType,
                    TStyledDialogApplicationType applicationType) {
    TMessageSetup m(caption, message, applicationType);
    m.Settings.FormWidth = formWidth;
    m.Options.IconType = iconType;
    m.Options.AddButton(btn1, hl1);
    m.Options.AddButton(btn2, hl2);
    TStyledDialogLinkFormSettings linkSettings;
    linkSettings.SetDefaultValues();
    TStyledDialogLinkOptions link;
    link.SetDefaultValues();
    // All three fields replace the record's defaults, even with empty strings, so the default link
    // and browser name never show through here.
    link.UrlCaption = urlCaption;
    link.UrlLink = urlLink;
    link.BrowserName = browserName;
    return ExecuteLinkStyledDialog(linkSettings, link, m.Settings, m.Options) == 0;
}

void StyledAbout(const std::string& title, const std::string& autor, TStyledDialogApplicationType applicationType) {
    // The empty text leaves the message lines out; the title and author travel in the about record
    // instead.
    TMessageSetup m("О программе", std::string(), applicationType);
    m.Settings.FormWidth = 550;
    m.Options.AddButton(kOk, true);
    TStyledDialogAboutFormSettings aboutSettings;
    aboutSettings.SetDefaultValues();
    TStyledDialogAboutOptions about;
    about.SetDefaultValues();
    about.Title = title;
    about.Autor = autor;
    ExecuteAboutStyledDialog(aboutSettings, about, m.Settings, m.Options);
}

bool OpenUrlOrTell(const std::string& url) {
    // The address is examined only after opening has failed, to choose which of the two reasons to
    // give.
    if (OpenUrlInBrowser(url)) return true;
    const std::string why = IsWebUrl(url) ? "не удалось запустить браузер: ни выбранный в меню «Настройки браузера», "
                                            "ни программу открытия ссылок xdg-open. Установите браузер или выберите "
                                            "его в «Настройки браузера»."
                                          : "это не адрес http или https.";
    // This overload takes an icon, so the message keeps the default width. The application type is
    // fixed, as the function has no parameter for it. The call returns once the message has been
    // dismissed, and only then does the caller get false.
    StyledMessageOk("Переход по ссылке", "Не удалось открыть ссылку \"" + url + "\": " + why, sditWarning, sdatTalvir);
    return false;
}

}  // namespace cvp
