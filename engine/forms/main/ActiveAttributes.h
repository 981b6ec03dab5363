#pragma once
// The bars "Активные атрибуты" and "Аспекты" of the main window: the active level with its
// levels list, colour, transparency, line width and line style that new elements receive, and the
// aspects shown. A change goes to the application object's active attributes, is announced
// (`ChangeAppGAttributes`) and is applied to the selected elements; the controls follow the
// attributes when the application announces a change.
//
// Stored and shown values: line width 1 to 16 shown as item "0" to "15"; transparency a fraction
// 0 to 1 shown as a whole percentage (the box admits 0 to 100); the aspects box shows one check
// mark per aspect and its list's bit mask is the render settings' aspect mask. Level names are
// paths of parts separated by "\", shown as a tree.
#include <QFrame>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCADApplication;
class TPColorPicker;
class TPLFile;

class TActiveAttributesBar final : public QWidget {
public:
    explicit TActiveAttributesBar(QWidget* parent = nullptr);
    ~TActiveAttributesBar() override;

    void SetApplication(TCADApplication* app) { FApp = app; }
    // The aspects box, for its own bar.
    QWidget* AspectsPanel() const { return PanelAspects; }

    // --- what the window's hooks call ---
    // After the active file changed: controls enabled with a file and refilled, cleared without.
    void ChangeActiveFile();
    void UpdateActiveAttributes();
    void LineStylesListChanged();
    void FillLevelsList();
    void FillAspects();

    // --- the user's changes ---
    // A fraction 0 to 1; only with an active file and a change of at least 1e-4.
    void SetActiveTransparency(double value);
    // The typed or slid percentage taken as the transparency.
    void TransparencyEntered();
    void ChooseLineWidthItem(int item);
    void ChooseLineStyleItem(int item);
    void PickActiveColor(int index);
    void SetAspectChecked(int aspect, bool checked);
    // A click in the levels list on a row's name (column 0) or its check box (column 1).
    void LevelsListClick(QTreeWidgetItem* row, int column);
    // The levels list closed: the box shows the active level.
    void LevelsListClosed();
    void SetAllLevelsVisible();
    void SetAllLevelsInvisible();
    void InvertAllLevelsVisibility();

    // --- what the controls show ---
    std::uint16_t AspectMask() const;
    std::string LevelText() const;
    QImage AspectsImage() const;
    // The transparency glyph for a percentage: the empty and full images blended by it.
    QImage TransparencyGlyph(int percent) const;

    QToolButton* peActiveLevel = nullptr;
    QToolButton* ccbActiveColor = nullptr;
    QLineEdit* peActiveTransparancy = nullptr;
    QToolButton* btnTransparency = nullptr;
    QComboBox* icbActiveWeight = nullptr;
    QComboBox* icbActiveLinestyle = nullptr;
    QFrame* pnlLevels = nullptr;
    QTreeWidget* cxListLevels = nullptr;
    QFrame* PanelAspects = nullptr;
    QToolButton* icbAspects = nullptr;
    QListWidget* chlbAspects = nullptr;
    QFrame* pnlColor = nullptr;
    TPColorPicker* ColorPicker = nullptr;
    QFrame* pnlTransparency = nullptr;
    QSlider* tbActiveTransparancy = nullptr;

    // Called when the focus should go back to the window's focus sink.
    std::function<void()> OnFocusSink;

    // The drop-down state of a control with a pop-up list: 0 closed, 1 open, -1 open with the
    // pointer off the control. A list that closes while the pointer is over its control leaves 1,
    // so that the press that closed it does not open it again: a press on the control opens its
    // list only in state 0, and otherwise only sets 0.
    int DropDownState(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPLFile* ActiveFile() const;
    void Announce(bool level, bool color, bool transparency, bool width, bool style, bool aspect);
    void SetControlsEnabled(bool value);
    void ShowLevelState(QTreeWidgetItem* row);
    void SetLevelDisplay(QTreeWidgetItem* row, bool shown);
    // A change of the drawing's levels made through the application, which this bar then shows
    // itself (its rows are not filled again while the change is announced).
    void ChangeLevels(const std::function<void()>& change);
    void RefreshLevelRows();
    void RedrawViews();
    void ShowPopup(QFrame* popup, QWidget* under);
    void DrawTransparency(int percent);
    void WatchDropDown(QWidget* control, QWidget* popup);

    struct TDropDown {
        QWidget* Control;
        QWidget* Popup;
        int State;
    };
    std::vector<TDropDown> FDropDowns;

    TCADApplication* FApp = nullptr;
    bool FFilling = false;
    bool FChangingLevels = false;
};

}  // namespace cvp
