#pragma once
// The user-interface seam of the CAD engine: message boxes, questions, file dialogs, the
// progress window and the message loop, as the application object, the documents and the
// command framework use them. The program installs the Qt implementation; tests install a
// recording one, so the engine runs without a window. Texts arrive already translated.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

// How a save dialog makes the name typed end in its default extension: added to a name without an
// extension, or put in place of any other extension.
enum class TDefaultExtension : std::uint8_t { AddWhenMissing, Force };

// The name a save dialog answers for the name typed (a path or a file name) and its default
// extension (without the dot; empty: the name as typed).
std::string WithDefaultExtension(const std::string& typed, const std::string& defaultExt,
                                 TDefaultExtension rule = TDefaultExtension::AddWhenMissing);

enum class TMessageKind : std::uint8_t { Information, Warning, Error, Confirmation };
enum class TMessageAnswer : std::uint8_t { Ok, Yes, No, Cancel };

class IAppUi {
public:
    virtual ~IAppUi() = default;

    // A box with the text and an OK button, centred; returns when the user closed it.
    virtual void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) = 0;
    // A question with Yes and No (and Cancel when withCancel); closing the box answers Cancel, or No
    // without a Cancel button.
    virtual TMessageAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) = 0;

    // The chosen file's full path; none when the user cancelled. filter is "Описание (*.ext)|*.ext|...".
    virtual std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                                      const std::string& initialPath) = 0;
    // Several files at once; none when the user cancelled. A user interface that offers one file at
    // a time answers that one.
    virtual std::vector<std::string> OpenFilesDialog(const std::string& title, const std::string& filter,
                                                     const std::string& initialPath) {
        std::vector<std::string> out;
        if (auto one = OpenFileDialog(title, filter, initialPath)) out.push_back(std::move(*one));
        return out;
    }
    // A save dialog: the chosen file's full path, the one to write as it stands; none when the user
    // cancelled. defaultExt (without the dot; none: empty) is added to a name typed without an
    // extension before the dialog asks whether an existing file of the name is to be replaced.
    virtual std::optional<std::string> SaveFileDialog(const std::string& title, const std::string& filter,
                                                      const std::string& initialPath,
                                                      const std::string& defaultExt) = 0;

    // The modeless progress window: shown with a text and the bar's range, its text the percentage
    // or the position; moved; hidden.
    virtual void ShowProgress(const std::string& text, double minimum, double maximum, bool showPercent) = 0;
    virtual void SetProgress(double position) = 0;
    virtual void HideProgress() = 0;

    // Lets the message loop run pending events (a no-op without a loop).
    virtual void ProcessEvents() = 0;
};

}  // namespace cvp
