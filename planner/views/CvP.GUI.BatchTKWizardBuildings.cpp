/*
 * Lets the user type a template name and tick rooms, and keeps the wizard's next button in step
 * with both. The tree's load first searches for existing variants on a pool thread, then adds its
 * nodes on the UI thread. An added node, a tick change or an edit of the name leads to
 * UpdateState, which recounts the rooms and tests the ticked ones against the name. CanNext relies
 * on what UpdateState left behind, and Save copies the name and rooms into the shared settings.
 * Init has to run before the tree loads, since the preload uses the dictionary made there.
 */
#include "planner/views/CvP.GUI.BatchTKWizardBuildings.h"

#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.Util.SpeedVariantTest.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "planner/views/CvP.GUI.BatchTKWizard.h"
#include "planner/views/CvP.GUI.BuildingTree.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace cvp {

TBatchTKWizardBuildingsFrame::TBatchTKWizardBuildingsFrame(QWidget* parent) : TBatchTKWizardFrame(parent, "Название") {
    lbTemplateName = new QLabel(QString::fromUtf8("Шаблонное название"), this);
    edTemplateName = new QLineEdit(this);
    lbBuildings = new QLabel(QString::fromUtf8("Помещения"), this);
    pnlBuildingDetails = new QWidget(this);
    auto* details = new QHBoxLayout(pnlBuildingDetails);
    details->setContentsMargins(0, 4, 0, 4);
    lbBuildingDetails =
        new QLabel(QString::fromUtf8("Выберите помещение для создания вариантов тех. паспортов"), pnlBuildingDetails);
    lbBuildingSelected = new QLabel(pnlBuildingDetails);
    details->addWidget(lbBuildingDetails, 1);
    details->addWidget(lbBuildingSelected);
    Tree = new TBuildingTreeFrame(this);
    pnlError = new QWidget(this);
    auto* error = new QHBoxLayout(pnlError);
    error->setContentsMargins(0, 4, 0, 4);
    lbError = new QLabel(QString::fromUtf8(" Объект с таким названием уже существует. Введите другое."), pnlError);
    lbError->setStyleSheet("color: white; background: rgb(190, 50, 50);");
    error->addWidget(lbError, 1);
    pnlError->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{lbTemplateName, edTemplateName, lbBuildings, pnlBuildingDetails})
        Body()->addWidget(w);
    Body()->addWidget(Tree, 1);
    Body()->addWidget(pnlError);

    // The colour is worked out while a node is painted, from the name as it stands then, so no
    // colour is stored that could go stale.
    Tree->Events.OnGetNodeColor = [this](QObject*, QTreeWidgetItem* node, QColor& color) {
        if (Taken(dynamic_cast<TCvPRoom*>(TBuildingTreeFrame::NodeObject(node)))) color = QColor(255, 0, 0);
    };
    // The handler runs off the UI thread, so it touches no widget and reports a failure by a
    // posted message.
    Tree->SetOnPreloadData([this] { PreloadVariants(); });
    Tree->OnCheckChanged = [this] { UpdateState(); };
    // Nodes arrive already ticked and the tree raises no tick change for them, so without this
    // hook the counts would miss rooms added by the load.
    Tree->Events.OnNodeAdded = [this](QObject*, QTreeWidgetItem*) { UpdateState(); };
    connect(edTemplateName, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) {
        if (m.Msg == WM_HIERARCHY_ERROR) HierarchyError();
    });
}

TBatchTKWizardBuildingsFrame::~TBatchTKWizardBuildingsFrame() {
    // The preload uses this page: the load task ends before the page goes.
    Tree->SetCancelLoading(true);
    // The dictionary is a member and is destroyed right after this body, while the child tree goes
    // later, in the QWidget destructor. The tree's own wait would come too late for a preload
    // still filling the dictionary.
    Tree->WaitForLoadTask();
}

void TBatchTKWizardBuildingsFrame::Init(IWizardDialog* AWizard) {
    TBatchTKWizardFrame::Init(AWizard);
    FSpeedTestDictionary = std::make_unique<TSpeedVariantTest>(Project());
    Tree->SetProject(Project());
}

void TBatchTKWizardBuildingsFrame::PreloadVariants() {
    // On the loading thread: one search for the variants that the rooms hold already.
    if (!FSpeedTestDictionary->FillData({ModelClsGuid("sectionTKWasteStreamPVariant"), ModelClsGuid("TKPVariant")}))
        Dispatcher().PostMessage(FReceiver, WM_HIERARCHY_ERROR);
}

// The wizard closes whatever the answer is. The full check starts first, and only if the question
// returned true and a handler is set.
void TBatchTKWizardBuildingsFrame::HierarchyError() {
    const bool check = StyledQuestion(
        "Ошибка",
        "В иерархии проекта (в объектах вариантов разделов и/или тех. паспортов) найдены ошибки. Для продолжения "
        "необходимо провести полную проверку проекта и исправить ошибки.",
        "Запустить проверку", "ОК", true, false, TStyledDialogIconType::sditError, 650,
        TStyledDialogApplicationType::sdatTalvir);
    if (check && TBatchTKWizardDialog::OnFullProjectCheck) TBatchTKWizardDialog::OnFullProjectCheck();
    Wizard()->CloseWiazard();
}

// Gives false for a null room (a building or floor node), for a blank name and before Init. The
// name is trimmed as in Save, so " A " is tested and stored as "A".
bool TBatchTKWizardBuildingsFrame::Taken(const TCvPRoom* ARoom) const {
    const std::string name = edTemplateName->text().trimmed().toStdString();
    return ARoom && !name.empty() && FSpeedTestDictionary && FSpeedTestDictionary->VariantExist(ARoom, name);
}

std::vector<TCvPRoom*> TBatchTKWizardBuildingsFrame::CheckedRooms() const {
    std::vector<TCvPRoom*> rooms;
    for (QTreeWidgetItemIterator it(Tree->Tree); *it; ++it)
        if (auto* room = dynamic_cast<TCvPRoom*>(TBuildingTreeFrame::NodeObject(*it)))
            if ((*it)->checkState(0) == Qt::Checked) rooms.push_back(room);
    return rooms;
}

void TBatchTKWizardBuildingsFrame::Load() {
    TBatchTKWizardFrame::Load();
    UpdateState();
}

// Safe to repeat, as it recounts from the nodes each time. UpdateNext comes last because CanNext
// reads the count and the error panel set here.
void TBatchTKWizardBuildingsFrame::UpdateState() {
    FTotalCount = 0;
    for (QTreeWidgetItemIterator it(Tree->Tree); *it; ++it)
        if (dynamic_cast<TCvPRoom*>(TBuildingTreeFrame::NodeObject(*it))) ++FTotalCount;
    const std::vector<TCvPRoom*> checked = CheckedRooms();
    FCheckedCount = static_cast<int>(checked.size());
    lbBuildingSelected->setText(
        QString::fromStdString(Format("Выбрано помещений: %d из %d", FCheckedCount, FTotalCount)));
    bool taken = false;
    for (TCvPRoom* room : checked) taken = taken || Taken(room);
    pnlError->setVisible(taken);
    // A new name can change which rooms are red without any node changing, so the repaint has to
    // be asked for.
    Tree->Tree->viewport()->update();
    UpdateNext();
}

bool TBatchTKWizardBuildingsFrame::CanNext() {
    // isHidden tells only whether the panel itself was hidden. A test of isVisible would also
    // report false while the whole page is not shown, and a taken name would then pass.
    return !edTemplateName->text().trimmed().isEmpty() && FCheckedCount > 0 && pnlError->isHidden();
}

void TBatchTKWizardBuildingsFrame::Save() {
    TBatchTKWizardFrame::Save();
    TBatchTKProperties& properties = GetProperties();
    properties.Rooms = CheckedRooms();
    // With no room ticked the exception leaves before the template name is stored.
    if (properties.Rooms.empty()) throw EWizardAbort("No buildings checked");
    properties.SetTemplateName(edTemplateName->text().trimmed().toStdString());
}

bool TBatchTKWizardBuildingsFrame::CanCloseWizard() {
    // Closing is never refused here; the flag makes a load in progress stop at its next test.
    Tree->SetCancelLoading(true);
    return true;
}

}  // namespace cvp
