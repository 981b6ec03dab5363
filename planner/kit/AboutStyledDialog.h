#pragma once
// `TAboutStyledDialogForm`: the about box: the application's logo as its icon, the title as
// its text, the product version, the system's name and the author.
#include "planner/kit/BaseStyledDialog.h"

namespace cvp {

// The version shown by the about box: the program's version as "%d.%d.%d", "1.0.0" when
// none was set.
void SetProductVersionText(const std::string& version);
std::string ProductVersionText();

class TAboutStyledDialogForm : public TBaseStyledDialogForm {
public:
    TAboutStyledDialogForm(const TStyledDialogAboutFormSettings& aboutFormSettings,
                           const TStyledDialogAboutOptions& aboutOptions,
                           const TStyledDialogFormSettings& styledFormSettings,
                           const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    QLabel* LblVersion() const { return FLblVersion; }
    QLabel* LblInfo() const { return FLblInfo; }
    QLabel* LblAutor() const { return FLblAutor; }

protected:
    void ApplyIcon() override;
    void ApplyMessages() override;
    void InitCustomControls() override;
    int GetCustomMinWidth() const override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int WidestLabelText() const;

    TStyledDialogAboutFormSettings FAboutFormSettings;
    TStyledDialogAboutOptions FAboutOptions;
    QLabel* FSmallLogo = nullptr;
    QLabel* FLblVersion = nullptr;
    QLabel* FLblInfo = nullptr;
    QLabel* FLblAutor = nullptr;
};

}  // namespace cvp
