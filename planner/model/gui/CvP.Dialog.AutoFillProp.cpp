/*
 * Asks how the elements of a room are spread over waste flows and writes the answer into the
 * caller's fill properties. The two free functions supply the base dialog's settings and texts,
 * InitCustomControls makes two radio buttons, and the other overrides place them and widen and
 * heighten the form to fit. PrepareResult copies the choice into the properties and has to be
 * called after the dialog was confirmed.
 */
#include "planner/model/gui/CvP.Dialog.AutoFillProp.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace cvp {
namespace {

TStyledDialogFormSettings FormSettings() {
    TStyledDialogFormSettings settings;
    settings.SetDefaultValues();
    return settings;
}

TStyledDialogOptions Options() {
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = "Выберите варианты";
    options.SetMessage("Выберите вариант автоматического отнесения элемента ОИАЭ к потоку отходов:");
    options.AddButton("Продолжить", true);
    options.AddButton("Отмена", false);
    options.IconType = sditConfirmation;
    options.ApplicationType = sdatTalvir;
    return options;
}

}  // namespace

// FProperties is a reference, so the caller's object must outlive the dialog. The base is built
// before FSettings exists, hence its arguments come from free functions.
TCvPAutoFillPropDialog::TCvPAutoFillPropDialog(TCvPTKFlowFillProperties& Properties, QWidget* parent)
    : TBaseStyledDialogForm(FormSettings(), Options(), parent), FProperties(Properties) {}

void TCvPAutoFillPropDialog::InitCustomControls() {
    auto* group = new QButtonGroup(this);
    auto make = [this, group](const char* caption, int id) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
        radio->setCursor(Qt::PointingHandCursor);
        group->addButton(radio, id);
        radio->adjustSize();
        return radio;
    };
    FKIRO = make("На основании классификации ТРО по ОСПОРБ99/2010 - рекомендованный", 0);
    FRad = make("На основании других радиационных критериев", 1);
    FKIRO->setChecked(true);
    // The second button is shown but cannot be picked by the user.
    FRad->setEnabled(false);
}

void TCvPAutoFillPropDialog::PlaceCustomControls() {
    const int top = GetIconBlockHeight() + GetTextBlockHeight() + FSettings.TopIndent;
    FKIRO->move(FSettings.OuterIndent, top);
    FRad->move(FSettings.OuterIndent, top + MeasureTextHeight(QStringLiteral("A")) + FSettings.InnerIndent);
}

void TCvPAutoFillPropDialog::UpdateFormWidth() {
    TBaseStyledDialogForm::UpdateFormWidth();
    // With a longer caption of 500 pixels the client width becomes at least 500 + 22 + 2 * 40 =
    // 602.
    const int captions = std::max(MeasureTextWidth(FKIRO->text()), MeasureTextWidth(FRad->text())) + 22;
    SetClientWidth(std::max(ClientWidth(), captions + 2 * FSettings.OuterIndent));
}

void TCvPAutoFillPropDialog::UpdateFormHeight() {
    // Mirrors PlaceCustomControls: with a text height of 20 the two rows add 40 + 15 + 10 + 40 =
    // 105 to the fixed blocks. Change both together.
    SetClientHeight(GetFixedBlocksHeight() + 2 * MeasureTextHeight(QStringLiteral("A")) + FSettings.InnerIndent +
                    FSettings.TopIndent + FSettings.BottomIndent);
}

void TCvPAutoFillPropDialog::PrepareResult() { FProperties.Mode = FKIRO->isChecked() ? ffmKIRO : ffmRadiation; }

}  // namespace cvp
