#pragma once
// The interfaces through which wizard pages and the wizard dialog talk: the dialog's buttons
// (`IWizardButton`), a page (`IWizardFrame`) and the dialog (`IWizardDialog`).
#include <cstdint>
#include <memory>
#include <string>

namespace cvp {

enum class TWizardButton : uint8_t { wbCancel, wbBack, wbNext, wbStart };

// A set of wizard buttons.
class TWizardButtons {
public:
    TWizardButtons() = default;
    TWizardButtons(std::initializer_list<TWizardButton> buttons) {
        for (auto b : buttons) Include(b);
    }
    void Include(TWizardButton b) { FBits |= Bit(b); }
    bool Contains(TWizardButton b) const { return (FBits & Bit(b)) != 0; }

private:
    static uint8_t Bit(TWizardButton b) { return static_cast<uint8_t>(1u << static_cast<unsigned>(b)); }
    uint8_t FBits = 0;
};

// Results with which a dialog closes.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class IWizardButton {
public:
    virtual ~IWizardButton() = default;
    virtual std::string GetCaption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual int GetModalResult() const = 0;
    virtual void SetModalResult(int modalResult) = 0;
};

class IWizardFrame {
public:
    virtual ~IWizardFrame() = default;
    // The page allows going on.
    virtual bool CanNext() = 0;
    // The page allows the dialog to close.
    virtual bool CanCloseWizard() = 0;
};

class IWizardDialog {
public:
    virtual ~IWizardDialog() = default;
    virtual void CloseWiazard() = 0;
    virtual void ShowButtons(TWizardButtons buttons, bool visible, bool enabled) = 0;
    virtual std::shared_ptr<IWizardButton> AddButton(const std::string& caption) = 0;
    virtual std::shared_ptr<IWizardButton> GetButton(TWizardButton button) = 0;
    virtual void ShowFrame(IWizardFrame* frame) = 0;
    // The current page, null while there is none.
    virtual IWizardFrame* CurrentFrame() = 0;
    virtual bool GetCanceled() const = 0;
    virtual void SetCanceled(bool canceled) = 0;
};

}  // namespace cvp
