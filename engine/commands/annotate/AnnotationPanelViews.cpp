/*
 * Builds the Qt widgets of the annotation panels and keeps them in step with their models. A
 * user's signal goes through Act or ActText to the model's control, found by its translated label,
 * and Refresh then reads the model back into the widgets. A change announced by the model reaches
 * Refresh through the callbacks that Bind installs. The views test Gone before they touch a model,
 * since either side may go first. The style-window link and the registrations at the end let the
 * commands reach these windows without knowing their Qt classes.
 */
#include "engine/commands/annotate/AnnotationPanelViews.h"

#include "engine/commands/annotate/CalloutCommands.h"
#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/annotate/FormPlaceTable.h"
#include "engine/commands/annotate/FormTableProperties.h"
#include "engine/commands/annotate/FormTextEditor.h"
#include "engine/commands/annotate/TableCommands.h"
#include "engine/commands/annotate/TextCommands.h"
#include "engine/commands/annotate/PanelWidgets.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/commands/annotate/TextNodeCommands.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/forms/styles/FormTextStyles.h"
#include "engine/views/AppChildForm.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/QtText.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cvp {
namespace {

// The style windows of engine/forms/styles: the tag a control reports with is its "Tag" property.
class TStyleWindowLink final : public IStyleWindowLink {
public:
    // Replaces the window's handlers with the caller's; empty functions clear them, which is how a
    // command lets go of the window. For a window that is not a TStylesForm the result is false
    // and nothing changes.
    bool Hook(IToolWindow& window, std::function<void(int tag)> onEdit, std::function<void()> onRename) override {
        auto* w = dynamic_cast<TStylesForm*>(&window);
        if (!w) return false;
        // An empty onEdit must give an empty handler: wrapped in the lambda it would look set and
        // throw std::bad_function_call when run. A null sender reports tag 0, as does a control
        // without the property, since an invalid QVariant converts to 0.
        w->OnEdit = onEdit ? [onEdit](QObject* sender) { onEdit(sender ? sender->property("Tag").toInt() : 0); }
                           : std::function<void(QObject*)>();
        w->OnRename = onRename ? [onRename](QObject*) { onRename(); } : std::function<void(QObject*)>();
        return true;
    }
    // Acts on label style windows and ignores other kinds, so a caller may call it right after
    // Hook without checking the window's class.
    void HookAttributes(IToolWindow& window, std::function<void(int tag)> onChange) override {
        if (auto* w = dynamic_cast<TLabelStylesForm*>(&window))
            w->OnAttrChange =
                onChange ? [onChange](QObject* sender) { onChange(sender ? sender->property("Tag").toInt() : 0); }
                         : std::function<void(QObject*)>();
    }
    // No ownership goes with the raw pointer: use it at once and do not keep it. Null means
    // another kind of window or no selected style.
    const TNamedObject* Style(IToolWindow& window) override {
        auto* w = dynamic_cast<TStylesForm*>(&window);
        return w ? w->SelectedStyle().get() : nullptr;
    }
    void Update(IToolWindow& window) override {
        if (auto* w = dynamic_cast<TStylesForm*>(&window)) w->UpdateForm();
    }
    void ShowActiveStyle(IToolWindow& window) override {
        auto* w = dynamic_cast<TTextStylesForm*>(&window);
        if (!w) return;
        // The handler is off while ChangeStyle runs, so that showing the active style is not
        // reported as a user's edit. The explicit nullptr is needed because a moved-from
        // std::function is left in an unspecified state.
        auto hook = std::move(w->OnEdit);
        w->OnEdit = nullptr;
        w->ChangeStyle();
        w->OnEdit = std::move(hook);
    }
};

// Keeps valueChanged from firing while the model's number is shown. setValue rounds to the box's
// decimals and clamps to its range, so the box may end up holding something other than v.
void ShowNumber(QDoubleSpinBox& e, double v) {
    const QSignalBlocker b(&e);
    e.setValue(v);
}

// A width edit reports what it holds when the user enters or leaves it, or the calculator closes.
template <class TView>
void ReportWidth(TView& view, TCalcEdit& edit, const std::function<void()>& report) {
    // Enter raises returnPressed and then editingFinished, so one entry can be reported twice and
    // report has to bear repetition. The view is the context object, which ends both connections
    // when it is destroyed.
    QObject::connect(edit.Edit(), &QLineEdit::returnPressed, &view, report);
    QObject::connect(edit.Edit(), &QLineEdit::editingFinished, &view, report);
    edit.OnCloseUp = report;
}

}  // namespace

// FLifetime observes the panel without keeping it alive; the reference FPanel may be used only
// while that token has not expired.
TAnnotationPanelView::TAnnotationPanelView(TCommandPanel& panel, QWidget* parent)
    : QWidget(parent), FPanel(panel), FLifetime(panel.Lifetime()) {
    setWindowTitle(Q(panel.Caption()));
}

// Has to wait for the derived constructor's widgets: Refresh is virtual and writes to them, and
// fitting needs the finished layout.
void TAnnotationPanelView::Bind(bool fit) {
    Refresh();
    if (fit) FitPanel(*this);
    // The main window frees the view after its model may have gone: the callbacks check that the
    // view is alive.
    FPanel.OnChanged = [view = QPointer<TAnnotationPanelView>(this)] {
        if (view && !view->Gone()) view->Refresh();
    };
    FPanel.OnGone = [view = QPointer<TAnnotationPanelView>(this)] {
        if (!view) return;
        // Dropping the token here makes Gone true at once, even if the panel announces its end
        // while its own token still exists.
        view->FLifetime.reset();
        DropHolderMarks(*view);
    };
}

// The label must be spelled exactly as the key the panel was built with; an unknown one finds no
// control and only the refresh takes place. Gone is tested again after Apply because the control's
// handler may end the command and its panel. The closing Refresh puts the model's value back on
// screen if the handler refused or altered the entry.
void TAnnotationPanelView::Act(const char* label, double value) {
    if (Gone()) return;
    if (const TPanelControl* c = FPanel.Control(LocStrings().L(label))) c->Apply(value);
    if (!Gone()) Refresh();
}

// Follows the same path as Act for controls that take text. The text is passed on as typed, with
// no parsing on the view's side.
void TAnnotationPanelView::ActText(const char* label, const std::string& text) {
    if (Gone()) return;
    if (const TPanelControl* c = FPanel.Control(LocStrings().L(label))) c->ApplyText(text);
    if (!Gone()) Refresh();
}

TPlaceDimensionPanelView::TPlaceDimensionPanelView(TPlaceDimensionPanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("PlaceDimensionPanel");
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName("StyleCombo");
    auto* btn = BoldButton(this, "StylesBtn", "...");
    auto* group = new QGroupBox(Tr(" Параметры установки "), this);
    AlignmentCombo = new QComboBox(group);
    AlignmentCombo->setObjectName("AlignmentCombo");
    TextPlacementCombo = new QComboBox(group);
    TextPlacementCombo->setObjectName("TextPlacementCombo");
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Стиль", StyleCombo, btn);
    QGridLayout* params = PanelGrid(*group);
    AddPanelRow(*params, "Размещение", AlignmentCombo);
    AddPanelRow(*params, "Текст", TextPlacementCombo);
    // The row count is read after the style row has been added, so the group lands beneath it,
    // across all three columns.
    grid->addWidget(group, grid->rowCount(), 0, 1, 3);
    const std::pair<QComboBox*, const char*> lists[] = {
        {StyleCombo, "Стиль"}, {AlignmentCombo, "Размещение"}, {TextPlacementCombo, "Текст"}};
    // QComboBox emits activated for a user's choice and not for a change made in code, so Refresh
    // can refill the lists without coming back into Act. The captured label points to a string
    // literal and so stays valid after the loop.
    for (const auto& [list, label] : lists)
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this, label](int i) { Act(label, i); });
    connect(btn, &QPushButton::clicked, this, [this] { Act("...", 1); });
    Bind();
}

// Shows the items again along with the index, because the set of styles can change while the panel
// is open.
void TPlaceDimensionPanelView::Refresh() {
    if (Gone()) return;
    ShowList(*StyleCombo, FModel.Style.Items, FModel.Style.ItemIndex);
    ShowList(*AlignmentCombo, FModel.Alignment.Items, FModel.Alignment.ItemIndex);
    ShowList(*TextPlacementCombo, FModel.TextPlacement.Items, FModel.TextPlacement.ItemIndex);
}

TPlaceTextPanelView::TPlaceTextPanelView(TPlaceTextPanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("PlaceTextPanel");
    TextPlacementCombo = new QComboBox(this);
    TextPlacementCombo->setObjectName("TextPlacementCombo");
    ActiveAngleSE = AngleSpin(this);
    TextWidthCE = new TCalcEdit(this);
    TextWidthCE->setObjectName("TextWidthCE");
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Размещение", TextPlacementCombo);
    AddPanelRow(*grid, "Угол", ActiveAngleSE);
    AddPanelRow(*grid, "Ширина", TextWidthCE);
    connect(TextPlacementCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Act("Размещение", i); });
    // With editingFinished the angle reaches the command on Enter or loss of focus, not at each
    // keystroke of a half-typed number.
    connect(ActiveAngleSE, &QDoubleSpinBox::editingFinished, this, [this] { Act("Угол", ActiveAngleSE->value()); });
    ReportWidth(*this, *TextWidthCE, [this] { ActText("Ширина", TextWidthCE->Edit()->text().toStdString()); });
    Bind();
}

void TPlaceTextPanelView::Refresh() {
    if (Gone()) return;
    ShowList(*TextPlacementCombo, FModel.Placement.Items, FModel.Placement.ItemIndex);
    ShowNumber(*ActiveAngleSE, FModel.Angle.Value);
    // The model decides whether an angle can be entered. As Refresh follows every action, a change
    // of that state made by a handler shows at once.
    ActiveAngleSE->setEnabled(FModel.Angle.Enabled);
    ShowEditText(*TextWidthCE, FModel.Width.Text);
}

TEditTextPanelView::TEditTextPanelView(TEditTextPanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("EditTextPanel");
    pnlGeneral = new QWidget(this);
    pnlGeneral->setObjectName("pnlGeneral");
    ActiveAngleSE = AngleSpin(pnlGeneral);
    TextWidthCE = new TCalcEdit(pnlGeneral);
    TextWidthCE->setObjectName("TextWidthCE");
    QGridLayout* general = PanelGrid(*pnlGeneral);
    AddPanelRow(*general, "Угол", ActiveAngleSE);
    AddPanelRow(*general, "Ширина", TextWidthCE);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlGeneral);
    lay->addStretch(1);
    connect(ActiveAngleSE, &QDoubleSpinBox::editingFinished, this, [this] { Act("Угол", ActiveAngleSE->value()); });
    ReportWidth(*this, *TextWidthCE, [this] { ActText("Ширина", TextWidthCE->Edit()->text().toStdString()); });
    // No fitting here: Refresh sets the least size itself, because it depends on whether
    // pnlGeneral is shown.
    Bind(false);
}

void TEditTextPanelView::Refresh() {
    if (Gone()) return;
    ShowNumber(*ActiveAngleSE, FModel.Angle.Value);
    ShowEditText(*TextWidthCE, FModel.Width.Text);
    // Its least size: the part's, or a strip without it.
    const bool on = FModel.General;
    pnlGeneral->setVisible(on);
    const int height = on ? pnlGeneral->sizeHint().height() : 5;
    // The width stays at 200 or more whether the part is shown or not: a hint of 150 gives 200,
    // one of 260 gives 260. Only the height falls, to 5, when the part is hidden.
    setMinimumSize(std::max(200, pnlGeneral->sizeHint().width()), height);
    // The host needs the same least height, since a child's minimum size does not by itself bind
    // its parent.
    if (QWidget* host = parentWidget()) host->setMinimumHeight(height);
}

TPlaceCalloutPanelView::TPlaceCalloutPanelView(TPlaceCalloutPanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("PlaceCalloutPanel");
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName("StyleCombo");
    auto* btn = BoldButton(this, "StylesBtn", "...");
    StartingPoint = new QComboBox(this);
    StartingPoint->setObjectName("StartingPoint");
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Стиль", StyleCombo, btn);
    AddPanelRow(*grid, "Стартовая точка", StartingPoint);
    // Only the row number is sent. The command turns it back into a style through the model's own
    // list, so the combo must keep the order of Items.
    connect(StyleCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Act("Стиль", i); });
    connect(StartingPoint, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Act("Стартовая точка", i); });
    connect(btn, &QPushButton::clicked, this, [this] { Act("...", 1); });
    Bind();
}

void TPlaceCalloutPanelView::Refresh() {
    if (Gone()) return;
    ShowList(*StyleCombo, FModel.Style.Items, FModel.Style.ItemIndex);
    ShowList(*StartingPoint, FModel.StartingPoint.Items, FModel.StartingPoint.ItemIndex);
}

TPlaceTextNodePanelView::TPlaceTextNodePanelView(TPlaceTextNodePanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("PlaceTextNodePanel");
    StyleCombo = new QComboBox(this);
    StyleCombo->setObjectName("StyleCombo");
    StylesBtn = BoldButton(this, "StylesBtn", "...");
    ActiveAngleSE = AngleSpin(this);
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Стиль", StyleCombo, StylesBtn);
    AddPanelRow(*grid, "Угол", ActiveAngleSE);
    connect(StyleCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Act("Стиль", i); });
    connect(StylesBtn, &QPushButton::clicked, this, [this] { Act("...", 1); });
    connect(ActiveAngleSE, &QDoubleSpinBox::editingFinished, this, [this] { Act("Угол", ActiveAngleSE->value()); });
    Bind();
}

void TPlaceTextNodePanelView::Refresh() {
    if (Gone()) return;
    ShowList(*StyleCombo, FModel.Style.Items, FModel.Style.ItemIndex);
    ShowNumber(*ActiveAngleSE, FModel.Angle.Value);
}

TEditTextNodeNumberPanelView::TEditTextNodeNumberPanelView(TEditTextNodeNumberPanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("EditTextNodeNumberPanel");
    ActiveNumberSE = new QSpinBox(this);
    ActiveNumberSE->setObjectName("ActiveNumberSE");
    // The limits are read once, so the model must have them before the view is built. The box
    // clamps to them whatever the model's number is.
    ActiveNumberSE->setRange(static_cast<int>(panel.Number.Min), static_cast<int>(panel.Number.Max));
    ActiveNumberSE->setAlignment(Qt::AlignRight);
    StylesBtn = BoldButton(this, "StylesBtn", Tr("применить"));
    QGridLayout* grid = PanelGrid(*this);
    AddPanelRow(*grid, "Номер узла", ActiveNumberSE, StylesBtn);
    // Unlike the angle boxes, this one reports every change at once. Refresh runs inside this
    // handler and therefore blocks the box's signals; otherwise a number corrected by the model
    // would come back as another user action.
    connect(ActiveNumberSE, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int n) { Act("Номер узла", n); });
    connect(StylesBtn, &QPushButton::clicked, this, [this] { Act("применить", 1); });
    Bind();
}

void TEditTextNodeNumberPanelView::Refresh() {
    if (Gone()) return;
    {
        const QSignalBlocker b(ActiveNumberSE);
        ActiveNumberSE->setValue(static_cast<int>(FModel.Number.Value));
    }
    StylesBtn->setEnabled(FModel.ApplyEnabled);
}

// The strings are the names under which the two window classes are registered. The link has to be
// installed before the annotation commands run, as TPlaceCalloutCommand uses StyleWindowLink()
// without testing it.
void RegisterAnnotationWindows() {
    RegisterToolWindowClass<TFormTextDialog>("TFormTextDialog");
    RegisterToolWindowClass<TTablePropertiesForm>("TTablePropertiesForm");
    SetStyleWindowLink(std::make_unique<TStyleWindowLink>());
    // Each line pairs a panel model with the widget class that shows it. A new panel needs its own
    // pair here to be shown by its view.
    RegisterUserFormView<TPlaceDimensionPanel, TPlaceDimensionPanelView>();
    RegisterUserFormView<TPlaceTextNodePanel, TPlaceTextNodePanelView>();
    RegisterUserFormView<TEditTextNodeNumberPanel, TEditTextNodeNumberPanelView>();
    RegisterUserFormView<TPlaceTablePanel, TPlaceTableForm>();
    RegisterUserFormView<TPlaceCalloutPanel, TPlaceCalloutPanelView>();
    RegisterUserFormView<TPlaceTextPanel, TPlaceTextPanelView>();
    RegisterUserFormView<TEditTextPanel, TEditTextPanelView>();
}

}  // namespace cvp
