#pragma once
// `TCvPTechMapUseDialog`: the user ticks the technological maps of the room that take the TK variant
// as their base TK variant. Maps of another waste-stream variant are greyed and start unticked.
#include "planner/kit/CvP.Common.MessageForm.h"

class QColor;
class QTreeWidgetItem;

namespace cvp {

class TCvPTechnologicalMap;
class TCvPTKFlow;
class TSearchTreeFrame;

class TCvPTechMapUseDialog : public TCommonCvPMessageForm {
    Q_OBJECT
public:
    explicit TCvPTechMapUseDialog(QWidget* AOwner = nullptr);

    // True when the user saved.
    static bool Execute(TCvPTKFlow* ATKFlow);

    // The rows: one per map of the TK variant's room, ticked when it links the variant already.
    void Fill(TCvPTKFlow* ATKFlow);
    // Links every ticked map to the TK variant; unticked maps keep their links.
    void Save();
    bool UseInTechMaps(TCvPTKFlow* ATKFlow);
    bool SameWasteStreamVariant(TCvPTechnologicalMap& map) const;
    TCvPTechnologicalMap* MapOf(QTreeWidgetItem* row) const;

    TSearchTreeFrame* FTree = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void GetNodeColor(QTreeWidgetItem* node, QColor& color);
    TCvPTKFlow* FTKFlow = nullptr;
};

}  // namespace cvp
