#pragma once
// `TTableElementsFrame`: one element table of a TK variant — the group rows of one table of the
// variant's table manager with the element rows under them, the element attributes as columns,
// check boxes, sums per group and the waste flow as an editable column. Its builder
// (`TTableBuilder`) makes the columns and rows from the table manager; the column layout is kept
// per table in the settings file (section "Table.<key>"). UI thread only.
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.Common.TableFrame.h"
#include "platform/Exception.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemDelegate;
class QTreeWidgetItem;

namespace cvp {

class TCvPTKFlow;
class TCvPWasteFlow;
class TCustomFlowRow;
class TTableElementsFrame;
struct TCvPChapterReady;

// Bus messages of the element tables.
struct TTableElementSelected {
    TQsObject* Obj = nullptr;
    bool Selected = false;
};
struct TTableElementFocused {
    TQsObject* Obj = nullptr;
};
// A row's or group's waste flow was changed; `Table` is null after a change over several tables.
struct TTableWasteFlowChanged {
    TTableElementsFrame* Table = nullptr;
};

// Raised by the row builder after a duplicate element row was put in order.
CVP_DECLARE_EXCEPTION(EDuplicateRow, Exception);

enum TTableColumnType { tctInternal = 0, tctBase = 1, tctAdditional = 2 };

class TTableColumn {
public:
    TTableColumn(int col, TTableColumnType type, std::string attID, const TVisibleCol* visibleCol)
        : FCol(col), FType(type), FAttID(std::move(attID)), FVisibleCol(visibleCol) {}
    int Col() const { return FCol; }  // the grid's logical column
    TTableColumnType Type() const { return FType; }
    const std::string& AttID() const { return FAttID; }
    const TVisibleCol* VisibleCol() const { return FVisibleCol; }

private:
    int FCol;
    TTableColumnType FType;
    std::string FAttID;
    const TVisibleCol* FVisibleCol;
};

class TTableColumns : public std::vector<std::unique_ptr<TTableColumn>> {
public:
    // The column whose key equals the part of `key` before its first "|"; null for an empty key.
    TTableColumn* ColByAtt(const std::string& key) const;
    TTableColumn* TableCol(int col) const;
};

class TTableElementsFrame : public TCommonTableFrame, public IObjectTable {
    Q_OBJECT
public:
    // Node data roles of the grid's items.
    static constexpr int RowRole = Qt::UserRole + 20;  // the TCustomFlowRow* of the node
    // Column indexes of the internal columns.
    enum { ColCheck = 0, ColNumber = 1, ColCount = 2, ColName = 3 };

    explicit TTableElementsFrame(QWidget* parent = nullptr);
    ~TTableElementsFrame() override;

    // Shows the table of `classID` (a table section's GUID, "Unmounted" or "Selected") of the variant.
    void Build(TCvPTKFlow* flow, const std::string& classID);
    void Rebuild() override;
    void Save() override;
    void Load() override;
    std::string GetTableName() override { return FTableName; }
    TReportTableType GetTableType() override;
    // The running numbers ("1.10"), the names and the attributes that are not numbers.
    bool IsTextColumn(int column) const override;

    bool SelectObject(TQsObject* Obj) override;
    bool CheckObject(TQsObject* Obj) override;
    // Unticks the node of the row's element.
    virtual void UncheckRow(TFlowRow* row);

    TCvPTKFlow* TKFlow() const { return FTKFlow; }
    const std::string& ClassID() const { return FClassID; }
    TFlowTable* FlowTable() const { return FFlowTable; }
    TTableColumns& Columns() { return FColumns; }
    int FlowCol() const { return FFlowCol; }
    QTreeWidgetItem* NodeOf(TQsObject* obj) const;
    static TCustomFlowRow* RowOf(const QTreeWidgetItem* item);
    // The waste flows the waste-flow column offers ("<Поток отходов не назначен>" is null).
    std::vector<TCvPWasteFlow*> WasteFlowChoices() const;
    bool FlowColumnEditable() const { return FFlowEditable; }

    // The variant's waste flow that the row has (null: none, or one the variant does not list).
    TCvPWasteFlow* RowWasteFlow(const TCustomFlowRow* row) const;
    // The waste-flow combo's choice for the focused row (null: none).
    void ChooseWasteFlow(TCvPWasteFlow* flow);
    // Whether a press at a viewport point hits the ranges mark of a waste-flow cell (the right
    // 19 pixels); `flow` is the row's waste flow there (null when the row has none).
    bool RangesHit(const QPoint& point, TCvPWasteFlow*& flow) const;
    // The click of the grid at a viewport point; true when it hit the ranges mark (the ranges
    // dialog opens for a row with a waste flow, and the combo stays closed).
    bool ClickAt(const QPoint& point);

    std::function<void()> OnNeedActivate;
    std::function<void()> OnClear;
    // The node-check handler: a node's tick changed by the user or the program (not by a build).
    std::function<void(QTreeWidgetItem*, Qt::CheckState)> OnNodeCheckChanged;
    // Raised after the rows were built (by `Build` and `Rebuild`).
    std::function<void()> OnBuilt;

    static std::string SettingsSection(const std::string& classID) { return "Table." + classID; }

protected:
    // Registers the frame with the table manager (the "Selected" table leaves it out).
    virtual void RegisterTable();
    virtual bool HandlesUnchecked() const { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The columns spread over the frame's width are the frame's own sizing; the text columns grow
    // back to their texts.
    void resizeEvent(QResizeEvent* event) override;

private:
    class TTableBuilder;
    friend class TTableBuilder;
    void OnChapterReady(TMessageBus2&, const TCvPChapterReady& msg);
    void OnRowUnchecked(TMessageBus2&, const TMBFlowRowUnchecked& msg);
    void ItemChanged(QTreeWidgetItem* item, int column);
    // A comment typed into the comment column is stored on the row's element (every element of
    // a group row); a refusal is shown.
    void CommentEdited(QTreeWidgetItem* item, int column);
    // Ticked when every element of the group is, grey when some are.
    static Qt::CheckState GroupState(const QTreeWidgetItem* group);
    void CurrentChanged(QTreeWidgetItem* current);
    void SetFlowEditable(bool editable);
    // Widens the name and the comment columns to their longest texts (at most kTextMaxWidth
    // each), after every build, unless the user gave their widths (now or in the saved layout).
    void FitTextColumns();
    // A text column whose width the frame gives.
    bool FittedColumn(int col) const;
    // While it lives, the frame sizes the columns itself (no width of the user's).
    class TSizing {
    public:
        explicit TSizing(TTableElementsFrame& frame) : FFrame(frame), FWas(frame.FSizing) { frame.FSizing = true; }
        ~TSizing() { FFrame.FSizing = FWas; }
        TSizing(const TSizing&) = delete;
        TSizing& operator=(const TSizing&) = delete;

    private:
        TTableElementsFrame& FFrame;
        bool FWas;
    };

    static constexpr int kTextMaxWidth = 400;
    TCvPTKFlow* FTKFlow = nullptr;
    std::vector<int> FUserWidthCols;  // the columns whose widths the user gave (or the saved layout)
    bool FSizing = false;
    int FFlowCol = -1;
    bool FFlowEditable = false;
    TTableColumns FColumns;
    std::map<TQsObject*, QTreeWidgetItem*> FNodeObjects;
    TFlowTable* FFlowTable = nullptr;
    std::unique_ptr<TTableBuilder> FBuilder;
    QPoint FHitPoint;
    std::string FTableName;
    std::string FClassID;
    bool FModelFocused = false;
    bool FBuilding = false;
    std::vector<int> FEditableCols;  // the comment column
    QAbstractItemDelegate* FFlowDelegate = nullptr;
};

}  // namespace cvp
