#pragma once
// `TCommonWizardFrame`: base of a wizard page: a caption panel at the top, the dialog it belongs to
// (`Wizard`), and the hooks the dialog calls: `Init` once, `Load` on every visit, `Save` on every leave,
// `CanNext` before going on, `CanCloseWizard` before the dialog closes.
#include "planner/kit/WizardIntf.h"

#include <QFrame>

class QLabel;

namespace cvp {

class TCommonWizardFrame : public QFrame, public IWizardFrame {
    Q_OBJECT
public:
    explicit TCommonWizardFrame(QWidget* parent = nullptr);

    bool CanNext() override { return true; }
    bool CanCloseWizard() override { return true; }
    virtual void Init(IWizardDialog* wizard) { FWizard = wizard; }
    virtual void Load() {}
    virtual void Save() {}

    IWizardDialog* Wizard() const { return FWizard; }

    QFrame* pnlCaption = nullptr;
    QLabel* lbCaption = nullptr;

private:
    IWizardDialog* FWizard = nullptr;  // the dialog owns the frame
};

}  // namespace cvp
