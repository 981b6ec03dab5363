// The application settings dialog "Установки": auto-save, the level of detail of curved
// elements, OpenGL 1.1 compatibility, the selection, highlight and grid colours, the coordinate
// grid and the application variables. Every showing reloads it from the application object;
// nothing is stored before "Применить", which writes the settings and closes the dialog.
#pragma once

#include "engine/views/AppChildForm.h"

#include <QColor>
#include <QPushButton>

#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCADApplication;

// A button that shows a colour and lets the user pick another.
class TColorButton : public QPushButton {
public:
    explicit TColorButton(const QString& caption, QWidget* parent);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);

private:
    QColor FColor;
};

class TForm_settings : public TAppChildForm {
public:
    explicit TForm_settings(QWidget* parentForm = nullptr);

    void FormShow();
    void CategoriesTLFocusedNodeChanged(int row);
    void AutoSaveChBClick();
    void DynamicLODChBClick();
    void cxListVarsFocusedNodeChanged();
    void VarNameTEPropertiesEditValueChanged();
    void VarValueMemoPropertiesEditValueChanged();
    void ApplyVarBtnClick();
    void NewVarBtnClick();
    void DeleteVarBtnClick();
    void ApplySettingsBtnClick();

    // The variable rows: name, value, read-only, not deletable, owner.
    int VarCount() const;
    TCFGVar VarRow(int row) const;

    QListWidget* CategoriesTL;
    QStackedWidget* Pages;
    QWidget *General, *Graphics, *Vars;
    QCheckBox *AutoSaveChB, *BackupChB, *CheckBox11, *DynamicLODChB, *chbxDynamicGrid;
    QGroupBox* AutoSaveGroup;
    QLabel *IntervalLbl, *MinLbl, *lblUnits;
    QSpinBox* AS_IntervalSE;
    QDoubleSpinBox *ceTolerance, *ceGridSize;
    TColorButton *SelColor, *HilColor, *ccbGridColor;
    QComboBox* cbxGridOrientation;
    QTreeWidget* cxListVars;
    QLineEdit* VarNameTE;
    QPlainTextEdit* VarValueMemo;
    QToolButton *NewVarBtn, *DeleteVarBtn, *ApplyVarBtn;
    QPushButton* ApplySettingsBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCADApplication* App() const;
    QTreeWidgetItem* AddVarRow(const TCFGVar& v);
    static void PaintVarRow(QTreeWidgetItem& it);
    bool FFilling = false;
};

}  // namespace cvp
