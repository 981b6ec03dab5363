// The window "Связанные файлы": for each open drawing that is no reference itself, the drawings
// attached to it as references; the user attaches files, detaches one or all, and sets a
// reference's offset and scale.
#pragma once

#include "engine/views/AppChildForm.h"

#include <memory>
#include <string>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace cvp {

class TFilesListFollower;

class TCADApplication;

class TFRefFiles : public TAppChildForm {
public:
    explicit TFRefFiles(QWidget* parentForm = nullptr);
    ~TFRefFiles() override;

    void FormShow();
    void UpdateFilesList();
    void UpdateRefList();
    void cxListLevelsFocusedNodeChanged();
    void cxButton1Click();
    void N1Click();
    void N2Click();
    void N4Click();
    void PopupMenu1Popup();
    // The host file of the focused row; -1 without one.
    std::int32_t HostFileId() const;

    QTreeWidget *cxListFiles, *cxListLevels;
    QWidget* Panel2;
    QDoubleSpinBox *cxCalcX, *cxCalcY, *cxCalcZ, *cxCalcScale;
    QPushButton *cxButton1, *cxButton2;
    QLabel* StatusActive;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *N4;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCADApplication* App() const;
    std::unique_ptr<TFilesListFollower> FFilesFollower;
    bool FFilling = false;
};

}  // namespace cvp
