// The base of the engine's style windows (text, dimension, callout, table, table-cell styles
// and value formats): the list of the drawing's styles of one kind with the default row, blue
// rows for new or changed styles and the active one in bold, rename by a second click, make
// active by a double click, New, Delete, Save and Restore, and the close question. A window of
// a kind adds its editors on the right (Editors()) and fills them from the selected style.
//
// The windows never copy styles: they edit the style objects of the active drawing in place
// and accept or undo them through their collection, so that the drawing re-stores the elements
// that use an accepted, restored or deleted style. The rows and their rules are a TStyleRows
// (engine/annotation/StyleRows.h) that the list only shows. UI thread only.
#pragma once

#include "engine/annotation/NamedObject.h"
#include "engine/annotation/StyleRows.h"
#include "engine/views/AppChildForm.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace cvp {

class IAppUi;
class TCADApplication;
struct TStylesSet;
class TStylesManager;

// A tool window of the style windows: its Styles (given by the application's dialog-form lookup)
// lead to the active drawing's styles manager, the line styles and the units; the window shows
// and hides through FormShow and FormHide and asks FormCloseQuery before it closes.
class TStyleToolWindow : public TAppChildForm {
public:
    explicit TStyleToolWindow(QWidget* parentForm);

    // The active drawing's styles; null without one (or before the lookup gave the styles).
    TStylesManager* StylesManager() const;
    // The application's questions and file dialogs.
    IAppUi& Ui() const;

    // The window's close handling: whether it may close now (the close question).
    virtual bool FormCloseQuery() { return true; }

protected:
    virtual void FormShow() {}
    virtual void FormHide() {}
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Runs a key-in ("Dialog TextStyles") through the command manager.
    void ExecuteKeyIn(const std::string& keyIn) { Execute(keyIn); }

private:
    bool FGrown = false;
};

// What tells one kind of style window from another.
struct TStyleWindowKind {
    std::string ClassName;  // "TTextStylesForm", also the window's object name without the "T"
    std::string Caption;    // "Стили текста"
    TPChangeListEvent TAppFormEvents::*ListEvent = nullptr;
    std::string NewNameBase = "Стиль";  // translated; the new style is base + n
    bool DefaultRow = true;             // row 0 is the unnamed default style
    bool PendingRename = false;         // a rename waits in the row until Save (text styles)
    bool RestoreDirect = false;         // Restore undoes the style alone, without the collection
    bool SaveNeedsModified = false;     // a merely new style cannot be saved (value formats)
};

class TStylesForm : public TStyleToolWindow {
public:
    TStylesForm(QWidget* parentForm, TStyleWindowKind kind);
    ~TStylesForm() override;

    // The handlers, by row of the list (row 0 is the default style where the kind has one).
    void FillStylesList();
    void UpdateForm();
    void CheckStyle();
    void StylesTLFocusedNodeChanged(int row);
    void StylesTLClick(int row);
    void StylesTLDblClick(int row);
    void StylesTLEdited(int row, const std::string& text);
    void NewBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void RestoreBtnClick();
    bool FormCloseQuery() override;

    // The style shown in the editors (borrowed from the collection), null when none.
    const std::shared_ptr<TNamedObject>& SelectedStyle() const { return FSelectedStyle; }
    // The rows the list shows.
    const TStyleRows& Rows() const { return FRows; }
    int RowCount() const { return FRows.Count(); }
    int FocusedRow() const;
    bool Selected = false;  // the focused row was clicked once: the next click renames
    bool Updating = false;  // the editors are being filled from the style
    bool RenameEditing() const { return FRenameEditing; }

    QTreeWidget* StylesTL;
    QToolButton *NewBtn, *DeleteBtn, *SaveBtn, *RestoreBtn, *ImportBtn;
    // Raised after each change the window makes to the selected style, and after a rename.
    std::function<void(QObject*sender)> OnEdit, OnRename;

protected:
    // The collection of the kind in the active drawing; null without one.
    virtual TNamedObjectsCollection* Collection() const = 0;
    // A new style of the kind named Name with the settings of the selected style.
    virtual std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) = 0;
    // Fills the editors from the selected style (Updating is set meanwhile).
    virtual void ShowStyle() = 0;
    // After the rows were filled, before the editors are: refills the window's other lists.
    virtual void ListFilled() {}
    // The style chosen when the list is refilled (by default the one shown before, else the
    // active one).
    virtual std::shared_ptr<TNamedObject> ChooseSelected() const;
    // The style a row stands for; null for a row out of range.
    std::shared_ptr<TNamedObject> StyleOfRow(int row) const;
    // After every edit of the selected style: the button rule, then OnEdit with the control.
    void Edited(QObject* sender);
    // Runs f with the window's own change-list handler detached.
    void WithoutOwnList(const std::function<void()>& f);
    // The right-hand side, for the kind's editors.
    QWidget* Editors() const { return FEditors; }
    const TStyleWindowKind& Kind() const { return FKind; }
    const TColorTable* ColorTable() const;
    // A list of styles of another kind: the "no style" entry, then the collection's styles from
    // its second on (none without a collection). With `current` the named one is chosen, the "no
    // style" entry for an empty or unknown name.
    void FillStyleNames(QComboBox& box, const TNamedObjectsCollection* styles, const std::string* current) const;
    // The style named by an entry of such a list (by default the chosen one); empty for the "no
    // style" entry.
    static std::string StyleNameAt(const QComboBox& box, int entry);
    static std::string ChosenStyleName(const QComboBox& box);

    std::shared_ptr<TNamedObject> FSelectedStyle;

private:
    void FormShow() override;
    void FormHide() override;
    // The list shows the rows: all of them anew, one row's text, the marks of every row.
    void ShowRows();
    void ShowRowText(int row);
    void ShowMarks();
    void FocusRow(int row);

    TStyleWindowKind FKind;
    TStyleRows FRows;
    QWidget* FEditors;
    bool FOwnListDetached = false;
    bool FFilling = false;
    bool FRenameEditing = false;
};

// A style window of labelled elements (dimensions, callouts): a text-style list for the label, and
// sizes that may be fractions of the text height, told by the labels beside them and switched by
// the "* в долях от высоты текста" box.
class TLabelStylesForm : public TStylesForm {
public:
    using TStylesForm::TStylesForm;

    // Refills the text-style list, the selected style's text style chosen.
    void FillTextStylesList();

    QComboBox* TxtStylesCB = nullptr;
    QCheckBox* chbxUseTxtSize = nullptr;
    std::vector<QLabel*> UnitLabels;
    // Raised after a change of one of the style's line attribute sets.
    std::function<void(QObject* sender)> OnAttrChange;

protected:
    // The selected style's text style, its setter and the setter of its fraction switch.
    virtual const std::string& StyleTextStyle() const = 0;
    virtual void SetStyleTextStyle(const std::string& name) = 0;
    virtual void SetStyleUseTxtSize(bool on) = 0;
    void ListFilled() override { FillTextStylesList(); }

    // The text-style list and the fraction box, each storing its choice in the selected style.
    QComboBox* MakeTextStylesList(QWidget* parent);
    QCheckBox* MakeUseTxtSizeBox(QWidget* parent);
    // A unit label in column 2 of the grid's row.
    void AddUnitLabel(QGridLayout& grid, int row);
    // The fraction box and the unit labels: "мм", or a bold blue "*" while the sizes are fractions.
    void ShowFractions(bool on);
};

// The window of labelled elements over style kind S: new styles take the selected one's settings
// (or the kind's defaults), and the text style and fraction switch are S's own.
template <class S>
class TLabelStylesFormOf : public TLabelStylesForm {
public:
    using TLabelStylesForm::TLabelStylesForm;
    S* Style() const { return static_cast<S*>(FSelectedStyle.get()); }

protected:
    std::shared_ptr<TNamedObject> MakeStyle(const std::string& Name) override {
        return std::make_shared<S>(Name, Style() ? Style()->Settings() : S::DefaultSettings());
    }
    const std::string& StyleTextStyle() const override { return Style()->Settings().TextStyle; }
    void SetStyleTextStyle(const std::string& name) override { Style()->SetTextStyle(name); }
    void SetStyleUseTxtSize(bool on) override { Style()->SetUseTxtSize(on); }
};

}  // namespace cvp
