// The cells manager "Менеджер блоков": the cells of the active cell library with a live preview;
// a cell made from the elements inside the fence (insertion point from the local origin or a
// port), renamed, described, deleted, imported and exported as element files ("qvel"), and
// placed. The focused cell is the application's active cell.
#pragma once

#include "engine/views/AppChildForm.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace cvp {

class IView;
class TCADApplication;
class TPLElement;

// The insertion point of a cell made from these elements: the local origin when active; else the
// first point port, or failing one the first vector port; none without either.
std::optional<TVector3D> CellInsertionPoint(const std::vector<TPLElement*>& elements, const TOrigin& localOrigin);

class TCellsManagerForm : public TAppChildForm {
public:
    explicit TCellsManagerForm(QWidget* parentForm = nullptr);
    ~TCellsManagerForm() override;

    void UpdateLibCombo();
    void UpdateCellList();
    void ComboLibsCloseUp(const std::string& name);
    void CellsListFocusedNodeChanged();
    void CellsListDblClick();
    void CreateCellButtonClick();
    void EditCellButtonClick();
    void DeleteCellButtonClick();
    void ImportClick();
    void ExportClick();

    QTreeWidget* CellsList;
    QWidget* ViewPanel;
    QComboBox* ComboLibs;
    QToolButton* dxBarButton5;
    QLineEdit *CellNameEdit, *DescriptionEdit;
    QToolButton *PlaceOriginButton, *cxButton1;
    QPushButton *CreateCellButton, *EditCellButton, *DeleteCellButton;
    QMenu* PopupMenu1;
    QAction *N1, *N2;
    std::unique_ptr<IView> glf;
    bool isVisible = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TCADApplication* App() const;
    std::string FocusedName() const;
    bool AskReplace() const;
    void MakePreview();
    void FitPreview();
    void RepaintPreview();
    TViewInfo DrawPreview(IView* view);
};

}  // namespace cvp
