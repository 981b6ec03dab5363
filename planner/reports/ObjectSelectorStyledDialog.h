#pragma once
// `TObjectSelectorStyledDialogForm`: a styled dialog in which the user picks one object of the
// information system from a tree that starts at a root object and is read one level at a time,
// when a node is expanded; it can open a path of captions on showing and gives the GUID text of the
// chosen object. Deeper levels are read on the shared pool; rows are added on the UI thread.
#include "platform/TaskGuard.h"
#include "planner/kit/BaseStyledDialog.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

struct TRelationshipInfo;

struct TStyledDialogObjectSelectorOptions {
    std::string RootObjectGuid;  // empty: the nil GUID
    std::string InitialPath;     // captions separated by "\"
    bool HighlightItem = true;
    uint32_t HighlightColor = 16489023;  // 0x00BBGGRR
    int HighlightCornerRadius = 7;
    void SetDefaultValues() { *this = TStyledDialogObjectSelectorOptions{}; }
};

class TObjectSelectorStyledDialogForm : public TBaseStyledDialogForm {
public:
    // The rest of a path of captions still to open.
    class TTreePath {
    public:
        explicit TTreePath(std::string APath) : FPath(std::move(APath)) {}
        // Takes the first segment and focuses the node's child of that caption (expanding it, or
        // going on inside it when it is expanded already); false when the path is used up or the
        // segment is missing.
        bool Next(TObjectSelectorStyledDialogForm& dialog, QTreeWidgetItem* node);
        const std::string& Path() const { return FPath; }

    private:
        std::string FPath;
    };

    TObjectSelectorStyledDialogForm(const TStyledDialogObjectSelectorOptions& selectorOptions,
                                    const TStyledDialogFormSettings& styledFormSettings,
                                    const TStyledDialogOptions& styledOptions, QWidget* parent = nullptr);
    ~TObjectSelectorStyledDialogForm() override;

    const std::string& SelectedObjectGUID() const { return FSelectedObjectGUID; }
    QTreeWidget* ObjectTreeList() const { return FTree; }
    QLabel* WaitLabel() const { return FWaitLabel; }
    // The object GUID of a row ("" for none).
    std::string GuidOf(QTreeWidgetItem* node) const;
    // True while a level is being read.
    bool Loading() const { return FLoading; }

    // Reads the first level on the UI thread, then opens the initial path (what showing does).
    void FormShow();
    void ObjectTreeListDblClick(QTreeWidgetItem* node);

protected:
    void InitCustomControls() override;
    void PlaceCustomControls() override;
    void ApplyCaption() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TTreePath;
    void LoadRoot();
    // Wait state on the UI thread, the read on the pool (or here for the first level), the rows and
    // the end message on the UI thread.
    void FillChildren(QTreeWidgetItem* node, const std::string& guid, bool onPool);
    void AddRows(QTreeWidgetItem* node, const std::vector<TRelationshipInfo>& children);
    void EndFill(bool failed);
    void Expanding(QTreeWidgetItem* node);
    void Collapsing(QTreeWidgetItem* node);
    void FocusedNodeChanged();
    void UpdateOkButton();
    void ShowWait(bool wait);
    QTreeWidgetItem* Root() const;

    TStyledDialogObjectSelectorOptions FOptions;
    std::unique_ptr<TTreePath> FLocate;
    std::string FSelectedObjectGUID;
    std::string FLastErrorStr;
    std::map<QTreeWidgetItem*, std::string> FTreeGuids;
    QTreeWidget* FTree = nullptr;
    QLabel* FWaitImage = nullptr;
    QLabel* FWaitLabel = nullptr;
    bool FLoading = false;
    bool FShown = false;
    TTaskGuard FTasks;  // last: the reads of a node's children, which fill this tree end before the window goes
};

// The dialog shown modally; the pressed button's index and the focused object's GUID. Without a
// connection the error message and -1.
int ShowObjectSelector(std::string& guid, const TStyledDialogObjectSelectorOptions& selectorOptions,
                       const TStyledDialogFormSettings& styledFormSettings, const TStyledDialogOptions& styledOptions);

// True exactly when the first button was pressed; only then guid is set.
bool SelectObject(std::string& guid, const std::string& rootGuid, const std::string& initialPath,
                  const std::string& caption, const std::string& okCaption, const std::string& cancelCaption,
                  bool okHighlighted, bool cancelHighlighted, TStyledDialogApplicationType applicationType);

}  // namespace cvp
