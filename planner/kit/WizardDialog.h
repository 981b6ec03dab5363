#pragma once
// `TCommonWizardDialog`: base of the planner's wizards: the step list on the left, the current page on
// the right, "Назад", "Далее" and "Отмена" at the bottom. A derived dialog registers its pages in
// `AddPages` with `AddFrame`; pages are made on their first visit, saved on every leave and loaded on
// every visit. "Далее" asks the page's `CanNext`, every close asks its `CanCloseWizard`; the step list
// never navigates. The first page appears once the dialog runs (`Prepare` then the event loop).
#include "planner/kit/WizardIntf.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace cvp {

class TCommonWizardFrame;
class TWizardBox;

class TCommonWizardDialog : public QDialog, public IWizardDialog {
    Q_OBJECT
public:
    using TFrameFactory = std::function<TCommonWizardFrame*(QWidget* parent)>;

    // A page of the wizard; its frame is made on the first visit.
    struct TFrameInfo {
        TFrameFactory FrameClass;
        std::string Caption;
        TCommonWizardDialog* FOwner = nullptr;
        TCommonWizardFrame* Frame = nullptr;  // owned by the dialog as a child widget
    };

    explicit TCommonWizardDialog(QWidget* parent = nullptr);
    ~TCommonWizardDialog() override;

    // Builds the dialog: step list, pages of `AddPages`, and the first page once events are processed.
    // `Execute` and showing call it when it has not run.
    void Prepare();
    // Runs the dialog modally; true when it closed with mrOk.
    bool Execute();

    void AddFrame(TFrameFactory frameClass, const std::string& caption);
    template <class TFrame>
    void AddFrame(const std::string& caption) {
        AddFrame([](QWidget* parent) -> TCommonWizardFrame* { return new TFrame(parent); }, caption);
    }

    // Shows page n (ignored outside the pages): saves and hides the current page, then loads and shows n.
    void GoToPage(int n);
    int PageIndex() const { return FPageIndex; }
    int PageCount() const { return static_cast<int>(FFrames.size()); }
    const TFrameInfo& Page(int n) const { return *FFrames.at(static_cast<std::size_t>(n)); }
    bool CancelAction() const { return FCanceled; }
    TWizardBox* Box() const { return FBox; }

    // IWizardDialog
    void CloseWiazard() override;
    void ShowButtons(TWizardButtons, bool, bool) override {}
    std::shared_ptr<IWizardButton> AddButton(const std::string&) override { return nullptr; }
    std::shared_ptr<IWizardButton> GetButton(TWizardButton button) override;
    void ShowFrame(IWizardFrame*) override {}
    IWizardFrame* CurrentFrame() override;
    bool GetCanceled() const override { return FCanceled; }
    void SetCanceled(bool canceled) override { FCanceled = canceled; }

    void done(int result) override;

    QWidget* pnlButtons = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* pnlBkgnd = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlFrames = nullptr;
    QLabel* imgLogo1 = nullptr;
    QLabel* imgLogo2 = nullptr;

protected:
    virtual void AddPages() = 0;
    virtual void PageChanged() {}
    virtual void UpdateNavigationButtons();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ButtonClicked(QPushButton* button);
    void PlaceLogos();
    std::vector<std::unique_ptr<TFrameInfo>> FFrames;
    TWizardBox* FBox = nullptr;
    int FPageIndex = -1;
    bool FCanceled = false;
    bool FPrepared = false;
};

}  // namespace cvp
