#include "engine/commands/annotate/AnnotationPanelViews.h"

#include "engine/commands/annotate/DimensionCommand.h"
#include "engine/commands/annotate/PanelWidgets.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/commands/panel/CommandPanelView.h"
#include "engine/forms/styles/FormStylesBase.h"
#include "engine/views/AppChildForm.h"
#include "infrastructure/QtText.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

namespace cvp {
namespace {

// The style windows of engine/forms/styles: the tag a control reports with is its "Tag" property.
class TStyleWindowLink final : public IStyleWindowLink {
public:
    bool Hook(IToolWindow& window, std::function<void(int tag)> onEdit, std::function<void()> onRename) override {
        auto* w = dynamic_cast<TStylesForm*>(&window);
        if (!w) return false;
        w->OnEdit = onEdit ? [onEdit](QObject* sender) { onEdit(sender ? sender->property("Tag").toInt() : 0); }
                           : std::function<void(QObject*)>();
        w->OnRename = onRename ? [onRename](QObject*) { onRename(); } : std::function<void(QObject*)>();
        return true;
    }
    const TNamedObject* Style(IToolWindow& window) override {
        auto* w = dynamic_cast<TStylesForm*>(&window);
        return w ? w->SelectedStyle().get() : nullptr;
    }
};

// Calls the control's handler once the user chose: the panel may be gone, a focus lost after its
// command ended reaches nothing.
template <class TPanel>
void ActOn(TPanel* panel, const char* label, int value) {
    if (!panel) return;
    if (const TPanelControl* c = panel->Control(LocStrings().L(label))) c->Apply(value);
}

}  // namespace

TPlaceDimensionPanelView::TPlaceDimensionPanelView(TPlaceDimensionPanel& panel, QWidget* parent)
    : QWidget(parent), FPanel(panel), FLifetime(panel.Lifetime()) {
    setObjectName("PlaceDimensionPanel");
    setWindowTitle(Q(panel.Caption()));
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
    grid->addWidget(group, grid->rowCount(), 0, 1, 3);
    Refresh();
    FitPanel(*this);
    const std::pair<QComboBox*, const char*> lists[] = {
        {StyleCombo, "Стиль"}, {AlignmentCombo, "Размещение"}, {TextPlacementCombo, "Текст"}};
    for (const auto& [list, label] : lists)
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this, label](int i) { Act(label, i); });
    connect(btn, &QPushButton::clicked, this, [this] { Act("...", 1); });
    panel.OnChanged = [view = QPointer<TPlaceDimensionPanelView>(this)] {
        if (view) view->Refresh();
    };
    panel.OnGone = [view = QPointer<TPlaceDimensionPanelView>(this)] {
        if (!view) return;
        view->FLifetime.reset();
        DropHolderMarks(*view);
    };
}

TPlaceDimensionPanelView::~TPlaceDimensionPanelView() = default;

TPlaceDimensionPanel* TPlaceDimensionPanelView::Panel() const { return FLifetime.expired() ? nullptr : &FPanel; }

void TPlaceDimensionPanelView::Act(const char* label, int value) {
    ActOn(Panel(), label, value);
    Refresh();
}

void TPlaceDimensionPanelView::Refresh() {
    const TPlaceDimensionPanel* p = Panel();
    if (!p) return;
    ShowList(*StyleCombo, p->Style.Items, p->Style.ItemIndex);
    ShowList(*AlignmentCombo, p->Alignment.Items, p->Alignment.ItemIndex);
    ShowList(*TextPlacementCombo, p->TextPlacement.Items, p->TextPlacement.ItemIndex);
}

void RegisterAnnotationPanelViews() {
    SetStyleWindowLink(std::make_unique<TStyleWindowLink>());
    RegisterUserFormView<TPlaceDimensionPanel, TPlaceDimensionPanelView>();
}

}  // namespace cvp
