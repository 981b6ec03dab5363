#pragma once
// `TBatchTKFinishResultFrame`: the outcome of the batch run: the rooms that got their variants and
// those that did not (with the error), under their buildings and floors; the failures can be saved
// to an Excel workbook.
#include <QFrame>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace cvp {

class TBatchTKProperties;
class TCommonTableFrame;

class TBatchTKFinishResultFrame : public QFrame {
    Q_OBJECT
public:
    explicit TBatchTKFinishResultFrame(QWidget* parent = nullptr);
    void Open(TBatchTKProperties& AProperties);
    // Asks for a file and saves the failures there.
    void btnExcelClick();

    QLabel* pnlInfo = nullptr;
    QLabel* lbInfo = nullptr;
    QLabel* lbCount = nullptr;
    QTabWidget* pgcResult = nullptr;
    QWidget* tsSuccess = nullptr;
    QWidget* tsError = nullptr;
    QTreeWidget* lstSuccess = nullptr;
    TCommonTableFrame* lstErrorFrame = nullptr;
    QTreeWidget* lstError = nullptr;
    QPushButton* btnExcel = nullptr;
};

}  // namespace cvp
