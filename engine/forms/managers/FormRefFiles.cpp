/*
 * Lists the open files that are not references themselves, the references of the selected one, and
 * the offset and scale of the selected reference, which can be changed and applied. Data runs one
 * way: UpdateFilesList fills the files and ends in UpdateRefList, which fills the references and
 * ends in cxListLevelsFocusedNodeChanged, which fills the number fields. A new selection enters
 * that chain at its own step, and FFilling mutes the selection signals while a list is being
 * rebuilt. Rows keep file ids, not pointers, so the methods look the file up again through the
 * application and check for null.
 */
#include "engine/forms/managers/FormRefFiles.h"
#include "engine/forms/managers/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/foundation/Types3D.h"
#include "engine/views/ListColumns.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

// Data role under which a row of the file list keeps its file's id; HostFileId reads it back.
constexpr int RoleFileId = Qt::UserRole;

// Image 0: a host file, 1: a loaded reference, 2: a reference that is not loaded.
QIcon RefIcon(int index) {
    // Drawn once, at the first call, and shared by all rows afterwards. The index is not checked,
    // so callers must pass 0, 1 or 2.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> v;
        const QColor colours[] = {QColor(40, 110, 190), QColor(60, 160, 70), QColor(190, 60, 50)};
        for (const QColor& c : colours)
            v.push_back(RowIcon([&](QPainter& g) {
                g.setPen(c.darker(150));
                g.setBrush(c);
                g.drawRect(3, 1, 10, 14);
            }));
        return v;
    }();
    return icons[static_cast<std::size_t>(index)];
}

// A number field whose least width is that of the number it shows, not of its range's ends, so
// that a narrow window squeezes the fields no further than their text.
class TCalcEdit final : public QDoubleSpinBox {
public:
    // The least width depends on the text, so each text change has to tell the layout to ask for
    // it again; without that a longer number would stay in the width of the earlier one.
    explicit TCalcEdit(QWidget* parent) : QDoubleSpinBox(parent) {
        // A spin box never shrinks below its hint by default; this one down to its least size.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
        connect(this, &QDoubleSpinBox::textChanged, this, [this] { updateGeometry(); });
    }
    QSize minimumSizeHint() const override {
        // The style and font must be settled before the text is measured, or the width would be
        // that of another font.
        ensurePolished();
        // The text, a space as the spin box's own hint keeps, the cursor and the edit's margins.
        const int w = fontMetrics().horizontalAdvance(text() + u' ') + 2 + 4;
        QStyleOptionSpinBox opt;
        initStyleOption(&opt);
        const QSize content(w, lineEdit()->minimumSizeHint().height());
        // The style adds its frame and the up and down buttons around the bare content size.
        return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, content, this);
    }
};

// The decimals and the range come before the value because a spin box rounds and clamps what it is
// given: under the default range, which ends at 99.99, a starting value of 500 would be cut. With
// four decimals 0.33333 is held, and read back, as 0.3333.
QDoubleSpinBox* CalcEdit(QWidget* parent, double value) {
    auto* e = new TCalcEdit(parent);
    e->setDecimals(4);
    e->setRange(-1e12, 1e12);
    e->setValue(value);
    return e;
}

}  // namespace

// The widgets, the menu and the connections must all exist before FormShow at the end, since
// filling the lists touches both trees, the panel, the number fields and the status label.
TFRefFiles::TFRefFiles(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("FRefFiles");
    setWindowTitle(Tr("Связанные файлы"));
    setMinimumSize(250, 200);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(this);
    cxListFiles = new QTreeWidget(split);
    cxListFiles->setObjectName("cxListFiles");
    cxListFiles->setHeaderLabels({Tr("Файлы")});
    cxListFiles->setRootIsDecorated(false);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* header = new QLabel(Tr("Список связей"), right);
    header->setStyleSheet("QLabel { background: #c8c8c8; padding: 2px; }");
    rl->addWidget(header);
    cxListLevels = new QTreeWidget(right);
    cxListLevels->setObjectName("cxListLevels");
    cxListLevels->setColumnCount(3);
    cxListLevels->setHeaderLabels({Tr("Имя"), Tr("Кол-во элементов"), "File ID"});
    cxListLevels->setRootIsDecorated(false);
    cxListLevels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxListLevels->setColumnWidth(0, 420);
    cxListLevels->setContextMenuPolicy(Qt::CustomContextMenu);
    rl->addWidget(cxListLevels, 1);
    split->setSizes({209, 700});
    lay->addWidget(split, 1);

    Panel2 = new QWidget(this);
    auto* pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* params = new QLabel(Tr("Параметры связи"), Panel2);
    params->setStyleSheet("QLabel { background: #c8c8c8; padding: 2px; }");
    pl->addWidget(params);
    auto* row = new QHBoxLayout;
    auto* offset = new QGroupBox(Tr("Смещение"), Panel2);
    auto* og = new QGridLayout(offset);
    // Close-set, so that the three numbers fit a narrow docked window.
    og->setContentsMargins(6, 6, 6, 6);
    og->setHorizontalSpacing(3);
    cxCalcX = CalcEdit(offset, 0);
    cxCalcY = CalcEdit(offset, 0);
    cxCalcZ = CalcEdit(offset, 0);
    og->addWidget(new QLabel("X", offset), 0, 0);
    og->addWidget(cxCalcX, 0, 1);
    og->addWidget(new QLabel("Y", offset), 0, 2);
    og->addWidget(cxCalcY, 0, 3);
    og->addWidget(new QLabel("Z", offset), 0, 4);
    og->addWidget(cxCalcZ, 0, 5);
    row->addWidget(offset, 3);
    auto* scale = new QGroupBox(Tr("Масштаб"), Panel2);
    auto* sg = new QHBoxLayout(scale);
    sg->setContentsMargins(6, 6, 6, 6);
    cxCalcScale = CalcEdit(scale, 1);
    sg->addWidget(cxCalcScale);
    row->addWidget(scale, 1);
    auto* buttons = new QVBoxLayout;
    cxButton2 = new QPushButton(Tr("Обновить"), Panel2);
    cxButton1 = new QPushButton(Tr("Принять изменения"), Panel2);
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton1);
    row->addLayout(buttons);
    pl->addLayout(row);
    lay->addWidget(Panel2);
    auto* status = new QStatusBar(this);
    StatusActive = new QLabel(status);
    status->addWidget(StatusActive);
    lay->addWidget(status);

    PopupMenu1 = new QMenu(this);
    // Creates the actions behind N1, N2 and N4, so it has to run before they are connected below.
    AddMenuEntries(*PopupMenu1, {{&N1, "Добавить связь с файлом.."}, {&N2, "Удалить связь"}, {}, {&N4, "Удалить все"}});

    // The guard keeps a list that is being cleared or filled from starting the next step on
    // half-built rows; the filling methods call that step themselves when they are done.
    connect(cxListFiles, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) UpdateRefList();
    });
    connect(cxListLevels, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListLevelsFocusedNodeChanged();
    });
    // The entries are switched on or off for the current rows just before the menu opens. The
    // point comes in the coordinates of the tree's viewport, hence the mapping from there.
    connect(cxListLevels, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu1Popup();
        PopupMenu1->popup(cxListLevels->viewport()->mapToGlobal(p));
    });
    connect(cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { UpdateFilesList(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });

    FFilesFollower = std::make_unique<TFilesListFollower>([this] { UpdateFilesList(); });
    LocStrings().LocalizeForm(this);
    resize(949, 307);
    // Filled and polished before it is first shown or docked, so that it opens at the size of its
    // content (the columns fitted to their texts, the active file named); its layout takes it at once.
    FormShow();
    ensurePolished();
    layout()->activate();
}

TFRefFiles::~TFRefFiles() = default;

TCADApplication* TFRefFiles::App() const { return CADApplication(); }

// Refills at each show, so changes made while the window was hidden appear; the selection returns
// to the active file.
void TFRefFiles::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    FormShow();
}

// The panel is disabled first, so that it does not stay usable from an earlier selection if the
// filling throws. The exception ends here, and the window still opens.
void TFRefFiles::FormShow() {
    Panel2->setEnabled(false);
    try {
        UpdateFilesList();
    } catch (...) {}
}

// Gives -1 when no file row is current; the menu handlers take a negative id as "no host" and do
// nothing.
std::int32_t TFRefFiles::HostFileId() const {
    QTreeWidgetItem* it = cxListFiles->currentItem();
    return it ? it->data(0, RoleFileId).toInt() : -1;
}

void TFRefFiles::UpdateFilesList() {
    TCADApplication* app = App();
    if (!app) return;
    FFilling = true;
    cxListFiles->clear();
    TPLFile* active = app->ActiveFile();
    QTreeWidgetItem* activeRow = nullptr;
    for (std::int32_t i = 0; i < app->Files.Count(); ++i) {
        TPLFileRec* r = app->Files.FileRecByIndex(i);
        // Records without a file are skipped, and so are files that serve as references: those
        // belong in the right-hand list of their host.
        if (!r || !r->plFile || r->plFile->isReference()) continue;
        auto* it = new QTreeWidgetItem(cxListFiles, {Q(r->ShortName)});
        it->setData(0, RoleFileId, r->plFile->FileId());
        it->setIcon(0, RefIcon(0));
        if (r->plFile == active) activeRow = it;
    }
    // Lowered before the active row is made current, so that this selection is handled like one
    // made by the user. The closing UpdateRefList also covers the case without an active row,
    // where no such signal comes and the old references must go.
    FFilling = false;
    if (activeRow) {
        cxListFiles->setCurrentItem(activeRow);
        StatusActive->setText(Tr("Активный файл: ") + activeRow->text(0));
    } else {
        StatusActive->clear();
    }
    UpdateRefList();
}

// Without a host the list is just emptied, and the closing call then clears and disables the
// parameters.
void TFRefFiles::UpdateRefList() {
    TCADApplication* app = App();
    FFilling = true;
    cxListLevels->clear();
    TPLFile* host = app ? app->FileByID(HostFileId()) : nullptr;
    if (host) {
        TReferenceList& refs = host->RefList();
        for (int i = 0; i < refs.Count(); ++i) {
            TReference* r = refs.getItem(i);
            if (!r) continue;
            // A disabled reference is not looked up at all and shows like one whose file is not
            // found: icon 2, 0 elements and id -1.
            TPLFile* rf = r->isEnable ? app->FileByID(r->FileId) : nullptr;
            auto* it = new QTreeWidgetItem(cxListLevels);
            it->setText(0, Q(r->FileName));
            it->setText(1, QString::number(rf ? rf->Count() : 0));
            // This text is more than display: the selection, apply and delete methods parse the id
            // back from column 2, so the column's place and plain number format must stay as they
            // are.
            it->setText(2, QString::number(rf ? r->FileId : -1));
            it->setIcon(0, RefIcon(rf ? 1 : 2));
        }
    }
    FitColumnsToTexts(*cxListLevels, {420});
    FFilling = false;
    cxListLevelsFocusedNodeChanged();
}

void TFRefFiles::cxListLevelsFocusedNodeChanged() {
    QTreeWidgetItem* it = cxListLevels->currentItem();
    Panel2->setEnabled(it != nullptr);
    // Zeroed first, so that a row without a loaded file does not show the numbers of the row
    // selected before.
    for (QDoubleSpinBox* e : {cxCalcX, cxCalcY, cxCalcZ, cxCalcScale}) e->setValue(0);
    TCADApplication* app = App();
    TPLFile* rf = it && app ? app->FileByID(it->text(2).toInt()) : nullptr;
    if (!rf || it->text(2).toInt() < 0) return;
    // The scale is the length of the matrix's first three entries, and the offset is the
    // translation divided by it. With m[0] = 2 and m[12] = 20 the fields show scale 2 and X 10,
    // the numbers cxButton1Click turns back into 2 and 20. A scale near zero leaves the
    // translation undivided, which avoids a division by zero.
    const TMatrix4x4D& m = rf->ModifyMatrix();
    const double s = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // The offset is shown as it was entered: the translation holds it times the scale.
    const double k = s > RoundoffTolerance ? s : 1;
    cxCalcX->setValue(m[12] / k);
    cxCalcY->setValue(m[13] / k);
    cxCalcZ->setValue(m[14] / k);
    cxCalcScale->setValue(s);
}

// Applies the fields to the current reference. A row with id -1 has no loaded file, so nothing
// happens for it even though the panel is enabled.
void TFRefFiles::cxButton1Click() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxListLevels->currentItem();
    if (!app || !it || cxListLevels->topLevelItemCount() == 0) return;
    TPLFile* host = app->FileByID(HostFileId());
    const std::int32_t refId = it->text(2).toInt();
    TPLFile* rf = refId >= 0 ? app->FileByID(refId) : nullptr;
    if (!host || !rf) return;
    if (TReference* r = host->RefList().ReferenceByFileId(refId)) {
        const double s = cxCalcScale->value();
        // Built afresh from zeros: the scale on the diagonal, the translation in entries 12 to 14.
        // Scale 2 with X 10 stores 20 in m[12].
        TMatrix4x4D m{};
        m[0] = m[5] = m[10] = s;
        m[15] = 1;
        m[12] = s * cxCalcX->value();
        m[13] = s * cxCalcY->value();
        m[14] = s * cxCalcZ->value();
        // The matrix goes to two places: the host's reference entry and the loaded file itself,
        // which is where the fields are read from on the next selection. Both must change
        // together, and before the redraw.
        r->Matrix = m;
        rf->SetModifyMatrix(m);
        app->CommandManager().DrawAll();
    }
    // Marks the host's block for saving; a host without that block is left alone.
    if (TPLBlock* b = host->Blocks().BlockByName("VARLIST")) b->NeedSave = true;
}

void TFRefFiles::N1Click() {
    TCADApplication* app = App();
    const std::int32_t host = HostFileId();
    if (!app || host < 0) return;
    // Several files at once, each attached in turn.
    const std::vector<std::string> names = app->Ui().OpenFilesDialog("", "Qvdr files|*.qvdr", "");
    // The host id was taken before the dialog opened, so all chosen files go to the same host. An
    // empty choice leaves the list and its selection untouched.
    for (const std::string& name : names) app->AddReferenceFile(host, name);
    if (!names.empty()) UpdateRefList();
}

void TFRefFiles::N2Click() {
    TCADApplication* app = App();
    QTreeWidgetItem* it = cxListLevels->currentItem();
    const std::int32_t host = HostFileId();
    if (!app || !it || host < 0) return;
    app->RemoveReferenceFile(host, it->text(2).toInt());
    // The rows are not updated one by one; the list is read again from the host, which also resets
    // the parameters.
    UpdateRefList();
}

void TFRefFiles::N4Click() {
    TCADApplication* app = App();
    const std::int32_t host = HostFileId();
    if (!app || host < 0) return;
    // The ids are copied before the first removal, so the loop does not depend on the rows while
    // references go away.
    std::vector<std::int32_t> ids;
    for (int i = 0; i < cxListLevels->topLevelItemCount(); ++i)
        ids.push_back(cxListLevels->topLevelItem(i)->text(2).toInt());
    // Runs from the last id to the first. The test comes before the decrement takes effect, so the
    // unsigned index never wraps inside the body: three ids give 2, 1, 0, and an empty list gives
    // no pass.
    for (auto i = ids.size(); i-- > 0;) app->RemoveReferenceFile(host, ids[i]);
    UpdateRefList();
}

// Adding needs a current file; both delete entries also need a current reference row.
void TFRefFiles::PopupMenu1Popup() {
    const bool host = cxListFiles->currentItem() != nullptr;
    N1->setEnabled(host);
    N2->setEnabled(host && cxListLevels->currentItem());
    N4->setEnabled(host && cxListLevels->currentItem());
}

}  // namespace cvp
