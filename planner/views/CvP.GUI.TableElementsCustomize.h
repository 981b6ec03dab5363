#pragma once
// `TTableElementsCustomizeForm`: the column chooser of an element table — the base and the
// additional columns as check lists, each headed by "Все". At most one per process: `Open` makes
// it on first use and refills it for the table it is asked for; closing frees it.
#include "planner/kit/CvP.Common.BaseForm.h"

class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace cvp {

class TTableElementsFrame;

class TTableElementsCustomizeForm : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    static void Open(TTableElementsFrame* frame);
    // Frees the open chooser (the table pages call it when the page changes).
    static void Hide();
    // The open chooser, or null.
    static TTableElementsCustomizeForm* Instance();

    void InternalOpen(TTableElementsFrame* frame);
    // A click in a list at a point of its viewport.
    void lbClick(QListWidget* list, const QPoint& point);

    QTabWidget* pgcMain;
    QListWidget* lbBase;
    QListWidget* lbAdditional;
    TTableElementsFrame* Frame() const { return FFrame; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TTableElementsCustomizeForm(QWidget* parent);
    void FillList(QListWidget* list, int type);
    static void UpdateAll(QListWidget* list);
    void ShowColumn(QListWidgetItem* item, bool shown);
    TTableElementsFrame* FFrame = nullptr;
};

}  // namespace cvp
