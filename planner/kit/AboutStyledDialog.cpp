#include "planner/kit/AboutStyledDialog.h"

#include "planner/kit/KitStyle.h"
#include "platform/Format.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace cvp {

namespace {
std::string& VersionText() {
    static std::string text = "1.0.0";
    return text;
}
}  // namespace

void SetProductVersionText(const std::string& version) { VersionText() = version.empty() ? "1.0.0" : version; }

std::string ProductVersionText() { return VersionText(); }

TAboutStyledDialogForm::TAboutStyledDialogForm(const TStyledDialogAboutFormSettings& aboutFormSettings,
                                               const TStyledDialogAboutOptions& aboutOptions,
                                               const TStyledDialogFormSettings& styledFormSettings,
                                               const TStyledDialogOptions& styledOptions, QWidget* parent)
    : TBaseStyledDialogForm(styledFormSettings, styledOptions, parent),
      FAboutFormSettings(aboutFormSettings),
      FAboutOptions(aboutOptions) {
    FStyledOptions.Caption = "О программе";
    TextBox()->setFont(KitFont(15));
    FSmallLogo = new QLabel(this);
    FLblVersion = new QLabel(this);
    FLblVersion->setFont(KitFont(10));
    FLblInfo = new QLabel(QStringLiteral("Система Corvane"), this);
    FLblInfo->setFixedSize(369, 21);
    FLblInfo->setWordWrap(true);
    FLblInfo->setStyleSheet(QStringLiteral("color: rgb(196,196,196);"));
    FLblAutor = new QLabel(QStringLiteral("Разработано:"), this);
    FLblAutor->setFont(KitFont(10));
}

void TAboutStyledDialogForm::ApplyIcon() {
    QString name;
    switch (FStyledOptions.ApplicationType) {
        case sdatVexa: name = QStringLiteral("Logo_Vexa"); break;
        case sdatTalvir: name = QStringLiteral("Logo_Talvir"); break;
        case sdatQuorlin: name = QStringLiteral("Logo_Quorlin"); break;
        case sdatNone: break;
    }
    SetPicture(*IconImage(), name.isEmpty() ? QPixmap() : KitPicture(name));
}

void TAboutStyledDialogForm::ApplyMessages() {
    FStyledOptions.SetMessage(FAboutOptions.Title);
    TBaseStyledDialogForm::ApplyMessages();
}

void TAboutStyledDialogForm::InitCustomControls() {
    FLblVersion->setText(ToQString(Format("Версия продукта: %s", ProductVersionText())));
    FLblAutor->setText(ToQString(FAboutOptions.Autor));
    FLblVersion->adjustSize();
    FLblAutor->adjustSize();
    SetPicture(*FSmallLogo, KitPicture(QStringLiteral("SmallLogo")));
}

int TAboutStyledDialogForm::WidestLabelText() const {
    const QFont infoFont = FLblInfo->font();
    const QFont versionFont = FLblVersion->font();
    const QFont autorFont = FLblAutor->font();
    return std::max({MeasureTextWidth(FLblVersion->text(), &versionFont), MeasureTextWidth(FLblInfo->text(), &infoFont),
                     MeasureTextWidth(FLblAutor->text(), &autorFont)});
}

int TAboutStyledDialogForm::GetCustomMinWidth() const {
    return WidestLabelText() + 2 * FAboutFormSettings.InfoOuterIndent;
}

void TAboutStyledDialogForm::PlaceCustomControls() {
    const auto& s = FAboutFormSettings;
    const int left = (ClientWidth() - WidestLabelText()) / 2;
    const QFont versionFont = FLblVersion->font();
    const QFont infoFont = FLblInfo->font();
    const int top = GetIconBlockHeight() + GetTextBlockHeight() + s.InfoTopIndent;
    FLblVersion->move(left, top);
    const int infoTop = top + MeasureTextHeight(QStringLiteral("A"), &versionFont) + s.InfoInnerIndent;
    FLblInfo->move(left, infoTop);
    FLblAutor->move(left, infoTop + MeasureTextHeight(QStringLiteral("A"), &infoFont) + s.InfoInnerIndent);
}

int TAboutStyledDialogForm::GetRequiredHeight() const {
    const auto& s = FAboutFormSettings;
    const QFont versionFont = FLblVersion->font();
    const QFont infoFont = FLblInfo->font();
    const QFont autorFont = FLblAutor->font();
    return GetFixedBlocksHeight() + MeasureTextHeight(QStringLiteral("A"), &versionFont) +
           MeasureTextHeight(QStringLiteral("A"), &infoFont) + MeasureTextHeight(QStringLiteral("A"), &autorFont) +
           2 * s.InfoInnerIndent + s.InfoTopIndent + s.InfoBottomIndent;
}

void TAboutStyledDialogForm::resizeEvent(QResizeEvent* event) {
    TBaseStyledDialogForm::resizeEvent(event);
    // The small logo sits at the bottom left, above the button panel.
    FSmallLogo->move(10, ButtonPanel()->y() - FSmallLogo->height() - 10);
}

}  // namespace cvp
