#pragma once
// `TLinkStyledDialog`: the styled dialog that shows a web link under "Ссылка на объект:";
// a click opens it in the named browser and the dialog stays open.
#include "planner/kit/BaseStyledDialog.h"
#include "planner/kit/CvP.Util.WebBrowsers.h"  // IsWebUrl

namespace cvp {

// Opens a web address (browser name, address). The default is `Utils::OpenUrlWithBrowser`
// (http and https only, never through a shell); tests put their own in its place.
using TUrlOpener = std::function<bool(const std::string&, const std::string&)>;
TUrlOpener SetStyledLinkUrlOpener(TUrlOpener opener);
bool OpenStyledLinkUrl(const std::string& browserName, const std::string& url);

class TLinkStyledDialog : public TBaseStyledDialogForm {
public:
    TLinkStyledDialog(const TStyledDialogLinkFormSettings& linkFormSettings,
                      const TStyledDialogLinkOptions& linkOptions, const TStyledDialogFormSettings& styledFormSettings,
                      const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    QLabel* LinkCaptionLabel() const { return FLinkCaptionLabel; }
    QLabel* LinkLabel() const { return FLinkLabel; }
    void LinkLabelClick();

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;

private:
    TStyledDialogLinkFormSettings FLinkFormSettings;
    TStyledDialogLinkOptions FLinkOptions;
    QLabel* FLinkCaptionLabel = nullptr;
    QLabel* FLinkLabel = nullptr;
};

}  // namespace cvp
