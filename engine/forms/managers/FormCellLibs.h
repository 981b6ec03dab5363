// The window "Библиотеки блоков": the cell libraries loaded at start-up (kept in the settings
// store) and the libraries loaded now, which the user loads, unloads or creates.
#pragma once

#include "engine/views/AppChildForm.h"

#include <string>

class QPushButton;
class QTreeWidget;

namespace cvp {

class TCADApplication;

class TFormCLibs : public TAppChildForm {
public:
    explicit TFormCLibs(QWidget* parentForm = nullptr);

    void FormShow();
    void UpdateList();
    void LoadClick();
    void UnloadClick();
    void CreateClick();
    void AddAutoClick();
    void DeleteAutoClick();
    void SaveAutoClick();
    // A row of the loaded list dropped on the autoload list.
    void DropLoadedRow();

    QTreeWidget *cxTreeListAuto, *cxTreeList1;
    QPushButton *cxButton1, *cxButton2, *cxButton3, *cxButton4, *cxButton5, *cxButton6;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCADApplication* App() const;
    void AddAutoRow(const std::string& path, bool unlessSameNameAndPath);
};

}  // namespace cvp
