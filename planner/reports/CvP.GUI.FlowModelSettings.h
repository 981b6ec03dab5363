#pragma once
// `TFlowModelSettingsForm`: the tool window "Визуализация на 3D" of the chapter-3 frame. It decides
// how the room's 3D model is painted for one TK variant: which waste flows colour their elements
// and in which colours, which of the five planner layers are shown, and which engineering systems
// or system types are highlighted (the other elements shaded or hidden). The frame asks it for the
// paint options whenever it repaints; the window asks for a repaint by sending
// `TTableWasteFlowChanged` without a table.
//
// One window per process at most; every operation runs on the UI thread.
#include "planner/kit/CvP.Common.BaseForm.h"
#include "planner/model/CvP.APP.h"
#include "planner/views/CvP.Commands.Workspace.h"

#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TUnmountSystemFrame;

// What the model is painted with.
struct TFlowModelPaintOptions {
    TCvPWorkspaceLayers Layers = AllCvPWorkspaceLayers;
    std::unique_ptr<TPLSuits> Suits;  // a new list the receiver takes over; null for none
};

// The window was closed by the user.
struct TFlowModelSettingsNotify {};

class TFlowModelSettingsForm : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    struct TState {
        std::array<bool, CvPWorkspaceLayerCount> Dismount{};
    };

    // Makes the window when there is none, shows it with the TK variant.
    static void Open(TCvPTKFlow* AFlow);
    // Frees the window without a message.
    static void Hide();
    // The window's options; all layers and no sets while there is no window.
    static TFlowModelPaintOptions PaintOptions(TCvPTKFlow* AFlow);
    // Shows another TK variant when the window shows one.
    static void Update(TCvPTKFlow* AFlow);
    // Lists the room's flows again while "В помещении" is chosen.
    static void UpdateFlows();
    // The window, or null.
    static TFlowModelSettingsForm* Instance();

    ~TFlowModelSettingsForm() override;

    TCvPTKFlow* Flow() const { return FFlow; }
    TCvPWorkspaceLayers DismountLayers() const;
    // The ticked flows the TK variant's tables use, in row order; none with "Не отображать".
    std::vector<TCvPWasteFlow*> TickedFlows() const;
    std::unique_ptr<TPLSuits> BuildSuits();
    TUnmountSystemFrame* SystemsFrame() const { return FSystemsFrame; }

    QTabWidget* pgcMain = nullptr;
    QWidget* tsFlows = nullptr;
    QWidget* tsDismount = nullptr;
    QWidget* tsSystems = nullptr;
    QLineEdit* edSearch = nullptr;
    QRadioButton* rbAllFlows = nullptr;
    QRadioButton* rbFlowRoom = nullptr;
    QRadioButton* rbNoFlows = nullptr;
    QTreeWidget* Tree = nullptr;
    QTreeWidget* TreeDismount = nullptr;
    QRadioButton* rbSystemView = nullptr;
    QRadioButton* rbSystemShadow = nullptr;
    QRadioButton* rbSystemHide = nullptr;
    QWidget* pnlSelectColor = nullptr;
    QLabel* pbColor = nullptr;
    QLabel* lbColor = nullptr;
    QCheckBox* chkHideWithFlow = nullptr;
    QCheckBox* chkSystemShowFlows = nullptr;
    QTimer* tmrEdit = nullptr;

    // A press on a flow row's colour mark (the first 20 pixels of its cell) opens the palette.
    void TreeMouseDown(QTreeWidgetItem* row, int column, int xInCell);
    void SystemColorMouseDown();
    // What the palette reports.
    void FlowColorSelected(TColor AColor);
    void SelectionColorSelected(TColor AColor);
    // The open palette, or null.
    QWidget* ColorPopup() const;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TFlowModelSettingsForm(QWidget* owner);
    void PlaceForm();
    void SetFlow(TCvPTKFlow* AFlow);
    void FillFlows(bool AAllFlows);
    void TickChanged(QTreeWidget* ATree, QTreeWidgetItem* ARow);
    void ApplySearch();
    void FlowsModeClick();
    void SystemsViewClick();
    void PageChanging(int AFrom, int ATo);
    void CreateSystemsFrame();
    void SaveDismountState();
    void RestoreDismountState();
    void CheckAllDismount();
    void PaintColorMark();
    void OpenColorPopup(const QPoint& AScreenPos, bool AForFlow);
    bool IsUsed(const TCvPWasteFlow& AFlow) const;

    TCvPTKFlow* FFlow = nullptr;
    QTreeWidgetItem* FColorNode = nullptr;
    TUnmountSystemFrame* FSystemsFrame = nullptr;
    TTKUnmountProperties FSystemsProps;
    TState FState;
    int FPage = 0;
    bool FUpdating = false;
    // The colour popup while it is open.
    QPointer<QWidget> FPopup;
};

}  // namespace cvp
