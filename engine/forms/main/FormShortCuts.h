#pragma once
// `TShortCutsForm`, the keyboard shortcuts window: the key shortcuts of the shortcut manager, each
// a key combination bound to one command line. Choosing a combination that is bound shows its
// binding instead of making a second one; every add, store, delete and restore of the defaults is
// written to the settings store at once.
#include "engine/views/AppChildForm.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace cvp {

class TCommandPicker;
class TShortCutsManager;

// The key of a position of the key combo (F1-F12, A-Z, Space, PgUp, PgDn, End, Home, Ins, Del, the
// backquote); 0 for none.
std::uint16_t ShortCutKeyOfEntry(int index);
// The combo position of a key; -1 when the combo has none.
int ShortCutEntryOfKey(std::uint16_t key);
// The text of a shortcut value: "Shift+", "Ctrl+", "Alt+" and the key's name; the backquote alone
// for the backquote key whatever its modifiers; "" for 0.
std::string ShortCutText(std::uint16_t value);

class TShortCutsForm final : public TAppChildForm {
public:
    explicit TShortCutsForm(QWidget* parentForm = nullptr);

    // The list from the manager (on every show and after the defaults).
    void Fill();
    void tlShortCutsFocusedNodeChanged();
    // A modifier box clicked or a key chosen.
    void OnShortCutChange();
    // The command field's text changed; the field closed up or was left.
    void peCommandPropertiesChange();
    void peCommandChange();
    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();
    void btnDefaultClick();

    std::uint16_t Composed() const { return asc; }

    QPushButton* btnDefault = nullptr;
    QCheckBox *chbxCtrl = nullptr, *chbxShift = nullptr, *chbxAlt = nullptr;
    QComboBox* cbKey = nullptr;
    QPushButton *btnNew = nullptr, *btnDelete = nullptr, *btnSave = nullptr;
    QLineEdit* peCommand = nullptr;
    QToolButton* btnPickCommand = nullptr;
    QLineEdit* teDescription = nullptr;
    QTreeWidget* tlShortCuts = nullptr;
    TCommandPicker* Picker() const { return FPicker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TShortCutsManager* Manager() const;
    int FocusedRow() const;
    void ShowRow(int row);
    void SetRow(int row, std::uint16_t value, const std::string& command, const std::string& description);
    void OpenPicker();

    std::string ACommand, ACategory, ACparams;
    std::uint16_t asc = 0;
    int AInd = -1;
    bool FUpdating = false;
    QFrame* FPopup = nullptr;
    TCommandPicker* FPicker = nullptr;
};

}  // namespace cvp
