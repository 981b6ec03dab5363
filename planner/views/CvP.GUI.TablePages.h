#pragma once
// `TTablePagesFrame`: every element table of one TK variant as a tab page — one page per table
// section of the variant's table manager, "Unmounted" and "Selected" (the rows ticked on all
// pages). It keeps the ticked element rows across the pages, acts on them (make them
// non-dismantled, set their waste flow), exports the current page to Excel, links the ticks to
// the selection of the planner's 3D workspace, and gives its tables to the report generator as
// `IReportTables`. UI thread only.
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/model/CvP.Util.ReportInterface.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

namespace cvp {

class TCommonTableFrame;
class TCvPTKFlow;
class TCvPWasteFlow;
class TQsObject;
class TTableElementsFrame;
class TTableSelectedFrame;
struct TCvPChapterReady;
struct TCvPFlowFillStart;
struct TCvPProjectRelease;
struct TProjectTreeRefresh;

// What the pages ask of the planner's 3D workspace (set by the program; nothing happens without).
struct TTablePagesWorkspace {
    std::function<void()> SelectionChanged;  // the workspace reports its own selection again
    std::function<void()> ClearSelection;
    std::function<void(TQsObject*)> SelectObject;
    std::function<void()> Repaint;
};

class TTablePagesFrame : public TCommonCvPFrame, public IReportTables {
    Q_OBJECT
public:
    explicit TTablePagesFrame(QWidget* parent = nullptr);
    ~TTablePagesFrame() override;

    // Builds the pages when the variant differs from the current one or `force` is set.
    void Build(TCvPTKFlow* flow, bool force);
    // Saves every page's column layout, removes the pages and forgets the variant (also when the
    // project model is released).
    void Clear();

    // IReportTables: the pages' report tables in page order ("Selected" gives none).
    std::vector<std::shared_ptr<IReportTable>> Get() override;
    TCvPTKFlow* TKFlow() override { return FTKFlow; }
    // The frame as the generator takes it (not owning: the frame outlives the report's start).
    std::shared_ptr<IReportTables> ReportTables();

    TCommonTableFrame* CurrentFrame() const;
    bool HasSelected() const { return !FSelected.empty(); }
    int SelectedCount() const { return static_cast<int>(FSelected.size()); }
    void BeginCheck();
    void EndCheck();
    void ClearSelected();
    void SetButtons();
    bool Multiselect() const;

    // The actions on the ticked rows; the waste flow is asked for first by `miSetWasteFlowClick`.
    void miMakeUnmountClick();
    void miSetWasteFlowClick();
    void SetWasteFlowOfSelected(TCvPWasteFlow* flow);
    void btnExcelClick();
    void cbCheckOnSelectClick();

    QTabWidget* Pages() const { return pgcTables; }
    QPushButton* SelectedButton() const { return btnSelected; }
    QCheckBox* CheckOnSelect() const { return cbCheckOnSelect; }
    QMenu* SelectedMenu() const { return pmSelected; }
    QMenu* PagesMenu() const { return pmPages; }
    TTableElementsFrame* UnmountedFrame() const { return FUnmountedElementsFrame; }
    TTableSelectedFrame* SelectedFrame() const { return FSelectedElementsFrame; }
    // The table frame of the page of `key`, or null.
    TTableElementsFrame* FrameOf(const std::string& key) const;
    // Shows or hides a page's tab (what its button in the pages menu does).
    void SetPageShown(int index, bool shown);

    std::function<void()> OnWasteFlowChanged;
    static TTablePagesWorkspace& Workspace();

private:
    void AddPage(const std::string& key, const std::string& caption);
    void NodeCheckChanged(TTableElementsFrame* frame, QTreeWidgetItem* item, int state);
    void Rebuilt(TTableElementsFrame* frame);
    void RefreshCount();
    void OnChapterReady(TMessageBus2&, const TCvPChapterReady& msg);
    void OnFlowFillStart(TMessageBus2&, const TCvPFlowFillStart&);
    void OnProjectTreeRefresh(TMessageBus2&, const TProjectTreeRefresh&);
    void OnProjectRelease(TMessageBus2&, const TCvPProjectRelease&);
    // The frames that hold ticked rows, the ticked rows, in tick order.
    std::vector<TTableElementsFrame*> SelectedFrames() const;

    QTabWidget* pgcTables;
    QPushButton* btnExcel;
    QPushButton* btnSelected;
    QCheckBox* cbCheckOnSelect;
    QLineEdit* edSearch;
    QMenu* pmSelected;
    QMenu* pmPages;
    QAction* bbTableSetUnmount;
    QAction* bbTableSetWasteFlow;
    QAction* bbTableSetComment;

    TCvPTKFlow* FTKFlow = nullptr;
    // The ticked element nodes of all pages, with their frames.
    std::map<QTreeWidgetItem*, TTableElementsFrame*> FSelected;
    bool FUpdating = false;
    bool FChecking = false;
    TTableElementsFrame* FSendingFrame = nullptr;  // its check changes are ignored meanwhile
    TTableElementsFrame* FUnmountedElementsFrame = nullptr;
    TTableSelectedFrame* FSelectedElementsFrame = nullptr;
    std::vector<TTableElementsFrame*> FFrames;  // the page frames in page order
    std::vector<QAction*> FPageItems;
};

}  // namespace cvp
