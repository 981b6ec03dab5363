#pragma once
// `TCvPCommonWorkFrame`: the base of every frame of the main window's work area. It remembers the
// project-tree node, its node data and the planner object the frame works on, and runs one life
// cycle of four guarded steps (activate, show, after show, hide): a step that raises shows a styled
// error message and the cycle goes on. `TCvPCommonWorkFrameImage` adds the picture at the top right.
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/model/CvP.App.ProjectTypes.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTreeWidgetItem;

namespace cvp {

class TCvPObject;
class TMainFormHold;
struct TCvPProjectRelease;

class TCvPCommonWorkFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    explicit TCvPCommonWorkFrame(QWidget* parent = nullptr);
    ~TCvPCommonWorkFrame() override;

    // Keeps the node. No node: the node data becomes empty, the planner object stays. A node with
    // data: the data and its object are taken; a node without data keeps both as they were.
    void SetTreeNode(QTreeWidgetItem* node, PProjectNodeData data);
    QTreeWidgetItem* TreeNode() const { return FTreeNode; }
    // The tree deletes the node (and the object it owned, when not nullptr): the frame lets them go.
    void ForgetTreeNode(QTreeWidgetItem* node, TCvPObject* ownObject);
    PProjectNodeData NodeData() const { return FPNodeData; }
    TCvPObject* CvPObject() const { return FCvPObject; }

    // Runs `OnActivate`, guarded.
    void Init();

    // Holds the application's main form disabled around a step that must not be interrupted, and
    // lets it go: the frame's hold is one of the window's holds, which is enabled when the last goes.
    void DisableMainForm();
    void EnableMainForm();

    // Runs step with the guard of the life cycle: an exception becomes the styled error message
    // text (its "%s" replaced by the exception's message) and goes no further. False when it raised.
    static bool Guarded(const char* text, const std::function<void()>& step);

protected:
    virtual void OnActivate() {}
    virtual void OnShow() {}
    // Forgets the tree node, the node data and the planner object.
    virtual void OnHide();
    virtual void OnAfterShow() {}
    // The project model is about to be freed: forgets the node, its data and the planner object;
    // a derived frame lets go of whatever else it holds of the model.
    virtual void OnProjectRelease();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QTreeWidgetItem* FTreeNode = nullptr;
    PProjectNodeData FPNodeData = nullptr;
    TCvPObject* FCvPObject = nullptr;

private:
    void ProjectRelease(TMessageBus2&, const TCvPProjectRelease&);
    void ShowingChanged(bool showing);
    void AfterShowMessage();
    bool FShowing = false;
    std::unique_ptr<TMainFormHold> FMainFormHold;
};

class TCvPCommonWorkFrameImage : public TCvPCommonWorkFrame {
    Q_OBJECT
public:
    explicit TCvPCommonWorkFrameImage(QWidget* parent = nullptr);
    QLabel* imgRight = nullptr;

protected:
    // The top of the frame's free area, below what a derived frame docks at its top (a tool bar):
    // the picture's top is 28 pixels above it.
    virtual int FreeAreaTop() const { return 0; }
    // Places the picture again (a derived frame's docked bar changed its height).
    void PlacePicture();
    void resizeEvent(QResizeEvent* event) override;
};

// left = (outer − inner) div 2, truncating towards zero.
int CentredLeft(int outer, int inner);

}  // namespace cvp
