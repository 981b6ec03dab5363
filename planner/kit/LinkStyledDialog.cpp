/*
 * Builds the dialog's link row and sends its clicks to a replaceable opener. The constructor
 * creates the labels, `InitCustomControls` gives the link its text and sizes both,
 * `PlaceCustomControls` positions them and `GetRequiredHeight` adds the row to the dialog's
 * height. The last two read label sizes, so they count on `InitCustomControls` having run. A click
 * passes through `LinkLabelClick` and `OpenStyledLinkUrl` to the opener.
 */
#include "planner/kit/LinkStyledDialog.h"

#include "planner/kit/KitStyle.h"
#include "planner/kit/Utils.WebBrowsers.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cctype>

namespace cvp {

namespace {

bool DefaultOpener(const std::string& browserName, const std::string& url) {
    return Utils::OpenUrlWithBrowser(browserName, url);
}

// One opener for the whole process, built on first use. It is looked up at each click, so a
// replacement also affects dialogs already open.
TUrlOpener& Opener() {
    static TUrlOpener opener = DefaultOpener;
    return opener;
}

// A label that reports clicks.
class TClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnClick) OnClick();
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace

TUrlOpener SetStyledLinkUrlOpener(TUrlOpener opener) {
    TUrlOpener previous = std::move(Opener());
    // An empty argument puts the default back, so the stored function can be called without a
    // check; calling an empty `std::function` would throw.
    Opener() = opener ? std::move(opener) : TUrlOpener(DefaultOpener);
    return previous;
}

bool OpenStyledLinkUrl(const std::string& browserName, const std::string& url) { return Opener()(browserName, url); }

TLinkStyledDialog::TLinkStyledDialog(const TStyledDialogLinkFormSettings& linkFormSettings,
                                     const TStyledDialogLinkOptions& linkOptions,
                                     const TStyledDialogFormSettings& styledFormSettings,
                                     const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FLinkFormSettings(linkFormSettings),
      FLinkOptions(linkOptions) {
    FLinkCaptionLabel = new QLabel(QStringLiteral("Ссылка на объект:"), this);
    auto* link = new TClickLabel(this);
    link->setCursor(Qt::PointingHandCursor);
    // Plain text keeps a caption containing markup characters as typed; automatic detection could
    // render it as rich text.
    link->setTextFormat(Qt::PlainText);
    link->setStyleSheet(QStringLiteral("color: rgb(63,154,255); text-decoration: underline;"));
    link->OnClick = [this] { LinkLabelClick(); };
    FLinkLabel = link;
}

void TLinkStyledDialog::LinkLabelClick() { OpenStyledLinkUrl(FLinkOptions.BrowserName, FLinkOptions.UrlLink); }

void TLinkStyledDialog::InitCustomControls() {
    FLinkLabel->setText(ToQString(FLinkOptions.UrlCaption));
    FLinkLabel->setToolTip(ToQString(FLinkOptions.UrlLink));
    FLinkCaptionLabel->adjustSize();
    FLinkLabel->adjustSize();
}

void TLinkStyledDialog::PlaceCustomControls() {
    const int top = GetIconBlockHeight() + GetTextBlockHeight() + FLinkFormSettings.UrlTopIndent;
    FLinkCaptionLabel->move(TextBox()->x(), top);
    // With the caption at x = 20, 110 wide, and an inner indent of 5, the link starts at 135.
    FLinkLabel->move(FLinkCaptionLabel->x() + FLinkCaptionLabel->width() + FLinkFormSettings.UrlInnerIndent, top);
}

int TLinkStyledDialog::GetRequiredHeight() const {
    return GetFixedBlocksHeight() + FLinkLabel->height() + FLinkFormSettings.UrlTopIndent +
           FLinkFormSettings.UrlBottomIndent;
}

}  // namespace cvp
