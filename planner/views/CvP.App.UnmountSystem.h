#pragma once
// `TUnmountSystemFrame`: the chooser of the non-dismantled systems: the kinds of engineering
// support systems above, the engineering systems below, each a flat list of tick boxes, one search
// field filtering both.
#include "planner/kit/CvP.Common.Frame.h"
#include "planner/model/CvP.APP.h"

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TSearchTreeFrame;

// The two vocabulary lists the chooser offers; not owned.
class TSystemLists {
public:
    TSystemLists(TCvPVocabularityList* AEngineeringSupportSystem, TCvPVocabularityList* AEngineeringSystem)
        : EngineeringSupportSystem(AEngineeringSupportSystem), EngineeringSystem(AEngineeringSystem) {}
    TCvPVocabularityList* EngineeringSupportSystem;
    TCvPVocabularityList* EngineeringSystem;
};

class TUnmountSystemFrame : public TCommonCvPFrame {
    Q_OBJECT
public:
    static inline const char* const EmptyNode = "<Пусто>";

    explicit TUnmountSystemFrame(QWidget* parent = nullptr);

    // Keeps the lists; fills both trees on the first call only.
    void Open(const TTKUnmountProperties& AProperties, const TSystemLists& ASystemLists);
    // The ticked items' objects, in tree order (null for "<Пусто>").
    void Save(TTKUnmountProperties& AProperties) const;

    // The menu of the upper tree.
    void CheckAll(bool checked);
    void CheckAllExceptFocused();

    QLabel* lbTemplateName = nullptr;
    TSearchTreeFrame* EngineerTree = nullptr;
    QTreeWidget* TreeSys = nullptr;
    QMenu* pmOIAE = nullptr;

private:
    void Fill(const TTKUnmountProperties& AProperties);
    std::unique_ptr<TSystemLists> FSystemLists;
};

}  // namespace cvp
