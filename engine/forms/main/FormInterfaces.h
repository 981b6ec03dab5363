#pragma once
// `TInterfacesForm`, the editor of the main window's interface layout ("Настройки интерфейса"):
// the tool bars of the bar manager and the buttons and drop-down items on them. It edits the live
// bars (every change shows at once), and while it is open the bar manager is in customizing mode,
// so that the user drags items onto the user's bars and moves them there. Only the user's own bars
// and items (tag 1) are renamed, deleted, given a command, converted or given images; the built-in
// ones (tag 0) are listed, dragged, shown and hidden; those made by code (tag 2) are not listed.
// The layout persists through the layout files (InterfaceLayout.h) and "InterfaceLargeIcons".
#include <QDialog>
#include <QIcon>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace cvp {

class TBarItem;
class TBarManager;
class TCADApplication;
class TCommandPicker;
class TMainform;

class TInterfacesForm final : public QDialog {
public:
    explicit TInterfacesForm(TMainform& form);
    ~TInterfacesForm() override;

    // --- what the window's handlers do ------------------------------------------------------------
    void FormShow();
    void pcElementsChange();
    // The edit panel from the selected row of the page shown.
    void RefreshEditPanel();
    // The items of the selected category.
    void lbCategoriesClick();
    void UpdateSaveButton();
    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();
    // An image file for the normal (large = false) or large glyph of the shown item.
    void LoadIcon(bool large, const std::string& file);
    void btnClearIconsClick();
    void cgbSubItemChange();
    void btnNewBarClick();
    void btnClearBarClick();
    void chlbToolbarsClickCheck(QListWidgetItem* row);
    void SetLargeIcons(bool value);
    // "Загрузить из файла" (add = false) and "Добавить из файла".
    void btnIFLoadClick(bool add);
    void btnIFSaveAsClick();
    void btnIFSaveClick();
    // The question at closing; false keeps the window open.
    bool FormCloseQuery();

    TBarItem* ShownItem() const { return AItem; }
    QToolBar* ShownBar() const { return ABar; }
    bool LayoutModified() const { return IFModified; }
    // The item of a row of the item list, the bar of a row of the bar list.
    TBarItem* ItemOfRow(const QListWidgetItem* row) const;
    QToolBar* BarOfRow(const QListWidgetItem* row) const;
    // The colour of an unselected row: green-tinted for the user's own bars and items.
    static QColor RowColour(int tag);

    QLabel* lbInterfaceFile = nullptr;
    QToolButton *btnIFLoad = nullptr, *btnIFAdd = nullptr, *btnIFSaveAs = nullptr, *btnIFSave = nullptr;
    QCheckBox* chbxLargeIcons = nullptr;
    QTabWidget* pcElements = nullptr;
    QListWidget* chlbToolbars = nullptr;
    QListWidget* lbCategories = nullptr;
    QListWidget* lbButtons = nullptr;
    QLineEdit* teDescription = nullptr;
    QToolButton *btnNew = nullptr, *btnDelete = nullptr, *btnSave = nullptr;
    QLabel* lblCommand = nullptr;
    QLineEdit* peCommand = nullptr;
    QToolButton* btnPickCommand = nullptr;
    QGroupBox* gbIcons = nullptr;
    QToolButton *btnIconNormal = nullptr, *btnIconBig = nullptr, *btnClearIcons = nullptr;
    QGroupBox* cgbSubItem = nullptr;
    QComboBox* cbDetachingBar = nullptr;
    QToolButton *btnNewBar = nullptr, *btnClearBar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape closes through the question as well.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCADApplication& App() const;
    void UpdateFileLabel();
    void FillToolbars();
    void FillDetachingBars();
    void FreePending();
    void SetButtonEditing(bool shown);
    void OpenCommandPicker();
    // A floating place for a new bar beside the editor.
    QPoint NewBarPlace() const;
    QToolBar* AddUserBar(const std::string& caption, bool visible);
    std::string SelectedCategory() const;
    void FitCategories();
    bool SaveLayoutAs();

    TMainform& FForm;
    TBarManager& FBars;
    TBarItem* AItem = nullptr;
    QToolBar* ABar = nullptr;
    bool IFModified = false;
    bool IconChange = false;
    // Images loaded for the shown item and not yet applied, per size: the icon or PNG bytes with
    // their format (1 icon, 2 PNG), or a bitmap's picture alone.
    struct TPendingImage {
        QByteArray Data;
        int Format = 0;
        QIcon Picture;
        bool Loaded = false;
    };
    std::array<TPendingImage, 2> FPending;
    QFrame* FPickerPopup = nullptr;
    TCommandPicker* FPicker = nullptr;
    bool FFilling = false;
};

}  // namespace cvp
