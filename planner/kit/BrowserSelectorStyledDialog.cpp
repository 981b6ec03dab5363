#include "planner/kit/BrowserSelectorStyledDialog.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace cvp {

TBrowserSelectorStyledDialogForm::TBrowserSelectorStyledDialogForm(
    const std::string& browserName, const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
    const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBrowserSelectorStyledDialogForm(std::make_unique<Utils::TWebBrowserList>(), browserName,
                                       browserSelectorFormSettings, styledFormSettings, styledOptions, parent) {}

TBrowserSelectorStyledDialogForm::TBrowserSelectorStyledDialogForm(
    std::unique_ptr<Utils::TWebBrowserList> browsers, const std::string& browserName,
    const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
    const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FBrowsers(std::move(browsers)),
      FSettings(browserSelectorFormSettings),
      FSelectedBrowser(browserName) {
    if (!FBrowsers) FBrowsers = std::make_unique<Utils::TWebBrowserList>();
}

QRadioButton* TBrowserSelectorStyledDialogForm::RadioButton(int index) const {
    if (index < 0 || index >= RadioButtonCount()) return nullptr;
    return FRadioButtons[static_cast<size_t>(index)];
}

void TBrowserSelectorStyledDialogForm::InitCustomControls() {
    auto* group = new QButtonGroup(this);
    const auto& items = FBrowsers->Items();
    bool anyChecked = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string name = items[i]->Name;
        QString caption = ToQString(name);
        if (name == "Internet Explorer") caption += QStringLiteral(" (Рекомендуется)");
        auto* radio = new QRadioButton(caption, this);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setProperty("tag", static_cast<int>(i));
        group->addButton(radio, static_cast<int>(i));
        radio->adjustSize();
        radio->resize(MeasureTextWidth(caption, &radio->font()) + 20, radio->height());
        if (name == FSelectedBrowser) {
            radio->setChecked(true);
            anyChecked = true;
        }
        connect(radio, &QRadioButton::clicked, this, [this, name] { FSelectedBrowser = name; });
        FRadioButtons.push_back(radio);
    }
    if (!anyChecked && !FRadioButtons.empty()) {
        FRadioButtons.front()->setChecked(true);
        FSelectedBrowser = items.front()->Name;
    }
}

int TBrowserSelectorStyledDialogForm::GetCustomMinWidth() const {
    int widest = 0;
    for (const QRadioButton* radio : FRadioButtons) widest = std::max(widest, radio->width());
    return widest + 2 * FSettings.GroupOuterIndent;
}

void TBrowserSelectorStyledDialogForm::PlaceCustomControls() {
    const int left = (ClientWidth() - GetCustomMinWidth()) / 2;
    const int line = MeasureTextHeight(QStringLiteral("A"));
    int top = GetIconBlockHeight() + GetTextBlockHeight() + FSettings.GroupTopIndent;
    for (QRadioButton* radio : FRadioButtons) {
        radio->move(left, top);
        top += line + FSettings.GroupInnerIndent;
    }
}

int TBrowserSelectorStyledDialogForm::GetRequiredHeight() const {
    const int n = RadioButtonCount();
    if (n == 0) return GetFixedBlocksHeight();
    return GetFixedBlocksHeight() + n * MeasureTextHeight(QStringLiteral("A")) + (n - 1) * FSettings.GroupInnerIndent +
           FSettings.GroupTopIndent + FSettings.GroupBottomIndent;
}

int ExecuteBrowserSelectorStyledDialog(std::string& browserName,
                                       const TStyledDialogBrowserSelectorFormSettings& browserSelectorFormSettings,
                                       const TStyledDialogFormSettings& styledFormSettings,
                                       const TStyledDialogOptions& styledOptions) {
    auto dialog = CreateStyledDialog<TBrowserSelectorStyledDialogForm>(browserName, browserSelectorFormSettings,
                                                                       styledFormSettings, styledOptions);
    const int result = RunStyledDialog(*dialog);
    browserName = dialog->SelectedBrowser();
    return result;
}

bool StyledBrowserSelector(std::string& browser, const std::string& btn1, const std::string& btn2, bool hl1, bool hl2,
                           TStyledDialogApplicationType applicationType) {
    TStyledDialogFormSettings settings;
    settings.SetDefaultValues();
    settings.FormWidth = 600;
    settings.FormHeight = 300;
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = "Настройки браузера";
    options.SetMessage("Выберите браузер для работы с проектом в ЦИМ:");
    options.AddButton(btn1, hl1);
    options.AddButton(btn2, hl2);
    options.ApplicationType = applicationType;
    TStyledDialogBrowserSelectorFormSettings selector;
    selector.SetDefaultValues();
    std::string selection = browser;
    if (ExecuteBrowserSelectorStyledDialog(selection, selector, settings, options) != 0) return false;
    browser = selection;
    return true;
}

bool StyledBrowserChoice(std::string& browser, TStyledDialogApplicationType applicationType) {
    return StyledBrowserSelector(browser, "ОК", "Отмена", true, false, applicationType);
}

}  // namespace cvp
