#pragma once
// `TCommonAccordionStyledDialogForm`: a sizeable styled dialog whose scroll box stacks
// collapsible sections (`TCommonAccordionStyleFrame`). The caller sets `FormHeight`, adds
// the sections with `Add`, shows the dialog and frees it.
#include "planner/kit/BaseStyledDialog.h"

class QScrollArea;
class QVBoxLayout;

namespace cvp {

class TCommonAccordionStyleFrame;

class TCommonAccordionStyledDialogForm : public TBaseStyledDialogForm {
public:
    TCommonAccordionStyledDialogForm(const TStyledDialogAccordionFormSettings& accordionFormSettings,
                                     const TStyledDialogFormSettings& styledFormSettings,
                                     const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);

    // Puts a section (the dialog takes it) below the others; the dialog grows to the section's
    // content width, as far as its screen allows.
    void Add(TCommonAccordionStyleFrame* frame);
    // Scrolls by 20 against the sign of the wheel's delta.
    void BoxMouseWheel(int delta);
    QScrollArea* ScrollBox() const { return FScrollBox; }
    QWidget* PnlBottomBorder() const { return FPnlBottomBorder; }
    // The sections in order.
    std::vector<TCommonAccordionStyleFrame*> Sections() const;

protected:
    void ApplyCaption() override;
    void PlaceCustomControls() override;
    int GetRequiredHeight() const override;
    void UpdateFormHeight() override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStyledDialogAccordionFormSettings FAccordionFormSettings;
    QScrollArea* FScrollBox = nullptr;
    QWidget* FContent = nullptr;
    QVBoxLayout* FContentLayout = nullptr;
    QWidget* FPnlBottomBorder = nullptr;
    bool FAnchored = false;
    int FBottomGap = 0;
};

}  // namespace cvp
