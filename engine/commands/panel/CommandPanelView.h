#pragma once
// The Qt view of a command's panel (`TCommandPanel`): check boxes, drop-down lists, radio groups,
// number and text fields, read-only texts, buttons and colour fields built from the panel's
// control list. A user's action goes to the control's handler; the view then shows the model's
// values again, as it does when the model announces a change. Each control takes a row of its
// own, or, marked beside, the row of the control before it, right of that one. A panel with more
// than controls (a form of its own below them) derives its view from this one and adds its widgets with AddBelow.
// Once the panel is gone the view shows and reports nothing more; it drops the marks its holder set
// on it (its dynamic properties), and a marked view inside another widget frees itself.
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace cvp {

class TCommandPanel;
struct TPanelColor;

class TCommandPanelView : public QWidget {
public:
    TCommandPanelView(TCommandPanel& panel, QWidget* parent = nullptr);
    ~TCommandPanelView() override;
    // Shows the model's values.
    virtual void Refresh();
    // The widget of each control, in the panel's order (a radio group's is the group box of its
    // buttons).
    const std::vector<QWidget*>& ControlWidgets() const { return FWidgets; }
    // The widget of the control of that label (the nth of several), or null (also once the panel is
    // gone).
    QWidget* ControlWidget(const char* label, int nth = 0) const;

protected:
    // Puts a widget below the controls.
    void AddBelow(QWidget* w);

private:
    // The panel, or null once it is gone.
    TCommandPanel* Panel() const { return FLifetime.expired() ? nullptr : &FPanel; }
    TPanelColor* ColorOf(std::size_t index) const;
    void PanelGone();
    void Act(std::size_t index, double value);
    void ActText(std::size_t index, const std::string& text);
    void FillRadios(std::size_t index);
    void FitMinimumSize();

    TCommandPanel& FPanel;  // only through Panel() but in the constructor
    std::weak_ptr<const void> FLifetime;
    QVBoxLayout* FOuter = nullptr;
    std::vector<QWidget*> FWidgets;
    std::vector<QWidget*> FLabels;  // null where a control has no label of its own
    bool FRefreshing = false;
};

// Drops the marks a holder set on a view (its dynamic properties) once the view's panel is gone; a
// view that was marked and sits inside another widget frees itself.
void DropHolderMarks(QWidget& view);

// Registers the generic view for a panel class.
template <class TPanel>
void RegisterCommandPanelView();

}  // namespace cvp

#include "engine/views/AppChildForm.h"

template <class TPanel>
void cvp::RegisterCommandPanelView() {
    RegisterUserFormView<TPanel, TCommandPanelView>();
}
