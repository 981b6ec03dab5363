#pragma once
// `TBrowserSelectorStyledDialogForm`: the styled dialog that offers the installed web
// browsers as radio buttons; `SelectedBrowser` starts as the given name.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/Utils.WebBrowsers.h"

class QRadioButton;

namespace cvp {

struct TStyledDialogBrowserSelectorFormSettings {
    int GroupOuterIndent = 20;
    int GroupInnerIndent = 15;
    int GroupTopIndent = 20;
    int GroupBottomIndent = 40;
    void SetDefaultValues() { *this = TStyledDialogBrowserSelectorFormSettings{}; }
};

class TBrowserSelectorStyledDialogForm : public TBaseStyledDialogForm {
public:
    // Reads the installed browsers.
    TBrowserSelectorStyledDialogForm(const std::string& browserName,
                                     const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
                                     const TStyledDialogFormSettings& styledFormSettings,
                                     const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);
    // Offers the browsers of the given list.
    TBrowserSelectorStyledDialogForm(std::unique_ptr<Utils::TWebBrowserList> browsers, const std::string& browserName,
                                     const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
                                     const TStyledDialogFormSettings& styledFormSettings,
                                     const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    const std::string& SelectedBrowser() const { return FSelectedBrowser; }
    int RadioButtonCount() const { return static_cast<int>(FRadioButtons.size()); }
    QRadioButton* RadioButton(int index) const;

protected:
    void InitCustomControls() override;
    int GetCustomMinWidth() const override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;

private:
    std::unique_ptr<Utils::TWebBrowserList> FBrowsers;
    TStyledDialogBrowserSelectorFormSettings FSettings;
    std::string FSelectedBrowser;
    std::vector<QRadioButton*> FRadioButtons;  // owned by the form
};

int ExecuteBrowserSelectorStyledDialog(std::string& browserName,
                                       const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
                                       const TStyledDialogFormSettings& styledFormSettings,
                                       const TStyledDialogOptions& styledOptions);
// "Настройки браузера"; true for the first button, and only then Browser is the selection.
bool StyledBrowserSelector(std::string& browser, const std::string& btn1, const std::string& btn2, bool hl1, bool hl2,
                           TStyledDialogApplicationType applicationType);
bool StyledBrowserChoice(std::string& browser, TStyledDialogApplicationType applicationType);

}  // namespace cvp
