/*
 * Lists the errors of a project check in a modal window and reports whether the user wants the
 * check repeated. Execute builds the form, lets FillList turn each table item into a row, runs it
 * and reads the answer from Result. The buttons record the answer in fTag, which starts at 0, so
 * closing the window in another way counts as cancelling. A click on a link cell takes the
 * object's GUID from a hidden column and opens its web address.
 */
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"

#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {
const QColor kPanelColor(51, 54, 69);

// The panel belongs to the parent. Without setAutoFillBackground the palette's window colour would
// not be painted on a child widget.
QFrame* MakePanel(QWidget* parent, int height) {
    auto* panel = new QFrame(parent);
    panel->setFixedHeight(height);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kPanelColor);
    panel->setPalette(palette);
    return panel;
}
}  // namespace

TValidateProjectErrTableFrm::TValidateProjectErrTableFrm(QWidget* parent) : TCommonCvPBaseForm(parent) {
    setObjectName("ValidateProjectErrTableFrm");
    setWindowTitle(QString::fromUtf8("Уведомление об ошибке"));
    // The close button is added and the minimise, maximise and help buttons are masked out; the
    // other flags of the base form are kept.
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setMinimumSize(700, 400);
    resize(700, 400);
    setFont(KitFont(12));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    InfoPanel = MakePanel(this, 70);
    auto* infoLayout = new QHBoxLayout(InfoPanel);
    IconImage = new QLabel(InfoPanel);
    IconImage->setFixedSize(40, 40);
    IconImage->setAttribute(Qt::WA_TranslucentBackground);
    IconImage->setPixmap(KitPicture("Icon_Warning").scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    InfoLabel = new QLabel(QString::fromUtf8("В ходе обновления проекта были выявлены ошибки заполнения проекта. "
                                             "После устранения запустите повторную проверку."),
                           InfoPanel);
    InfoLabel->setWordWrap(true);
    InfoLabel->setStyleSheet("color: white;");
    infoLayout->addWidget(IconImage);
    infoLayout->addWidget(InfoLabel, 1);
    layout->addWidget(InfoPanel);

    ErrTreeList = new QTreeWidget(this);
    ErrTreeList->setColumnCount(4);
    ErrTreeList->setHeaderLabels({QString::fromUtf8("№"), QString::fromUtf8("Ошибка"),
                                  QString::fromUtf8("Ссылка на ЦИМ"), QStringLiteral("GUID")});
    ErrTreeList->setRootIsDecorated(false);
    ErrTreeList->setTextElideMode(Qt::ElideRight);
    ErrTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrTreeList->setSelectionBehavior(QAbstractItemView::SelectItems);
    ErrTreeList->setStyleSheet("QTreeWidget::item { border: 1px solid rgb(80,82,96); }");
    ErrTreeList->header()->setSectionsMovable(false);
    // A tree's header stretches its last section by default. This is turned off so that the error
    // text alone takes the spare width: in a view 700 wide that leaves 700 - 39 - 183 = 478 for
    // it.
    ErrTreeList->header()->setStretchLastSection(false);
    ErrTreeList->header()->setMinimumSectionSize(16);
    ErrTreeList->header()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    ErrTreeList->setColumnWidth(ColNumber, 39);
    ErrTreeList->setColumnWidth(ColText, 460);
    ErrTreeList->setColumnWidth(ColLink, 183);
    // Hidden from the user, but ColLinkPropertiesStartClick reads the key of the object from it.
    ErrTreeList->setColumnHidden(ColGUID, true);
    // The handler called here works on the tree's current cell and not on the clicked item, which
    // the mouse press has already made current.
    connect(ErrTreeList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == ColLink && item) ColLinkPropertiesStartClick();
    });
    layout->addWidget(ErrTreeList, 1);

    pnlButtons = MakePanel(this, 50);
    btnRepeat = new QPushButton(QString::fromUtf8("Повторить проверку"), pnlButtons);
    btnRepeat->setFixedSize(180, 30);
    btnRepeat->setDefault(true);
    btnRepeat->setStyleSheet("color: white;");
    DrawBlueButtonRounded(*btnRepeat);
    btnCancel = new QPushButton(QString::fromUtf8("Отменить"), pnlButtons);
    btnCancel->setFixedSize(150, 30);
    connect(btnRepeat, &QPushButton::clicked, this, [this] {
        // Set before accept, because Result looks at fTag and not at the return code of exec.
        fTag = 1;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        fTag = 0;
        reject();
    });
    // The layout may resize the panel apart from the form's own resize event, so the panel is
    // watched as well to keep the buttons centred.
    pnlButtons->installEventFilter(this);
    layout->addWidget(pnlButtons);
}

bool TValidateProjectErrTableFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlButtons && event->type() == QEvent::Resize) PlaceButtons();
    return TCommonCvPBaseForm::eventFilter(watched, event);
}

// Replaces the rows shown before; a null table leaves the list empty. Painting is off while rows
// are added and has to be switched on again at the end.
void TValidateProjectErrTableFrm::FillList(TValidateProjectErrorTable* Err) {
    FErrTable = Err;
    ErrTreeList->setUpdatesEnabled(false);
    ErrTreeList->clear();
    if (Err) {
        int number = 0;
        for (const TValidateProjectErrorTable::TItem& item : Err->List()) {
            // Passing the tree to the constructor appends the row and gives the tree its
            // ownership.
            auto* node = new QTreeWidgetItem(ErrTreeList);
            // Numbers start at 1 and follow the order of the table.
            node->setText(ColNumber, QString::number(++number));
            node->setText(ColText, QString::fromStdString(item.Text));
            node->setToolTip(ColText, QString::fromStdString(item.Text));
            node->setText(ColLink, QString::fromStdString(item.Name));
            node->setToolTip(ColLink, QString::fromStdString(item.Name));
            node->setForeground(ColLink, QColor(63, 154, 255));
            QFont link = node->font(ColLink);
            link.setUnderline(true);
            node->setFont(ColLink, link);
            node->setText(ColGUID, QString::fromStdString(item.GUID));
        }
    }
    ErrTreeList->setUpdatesEnabled(true);
}

TValidateProjectErrTableResult TValidateProjectErrTableFrm::Result() const {
    return fTag == 1 ? TValidateProjectErrTableResult::vpetrRepeat : TValidateProjectErrTableResult::vpetrCancel;
}

void TValidateProjectErrTableFrm::ColLinkPropertiesStartClick() {
    QTreeWidgetItem* focused = ErrTreeList->currentItem();
    // Checks the column again, since this public method can also be called without a click on the
    // link.
    if (!focused || ErrTreeList->currentColumn() != ColLink) return;
    std::string url = ObjectWebUrl(focused->text(ColGUID).toStdString());
    // An object without a web address is passed over silently.
    if (!url.empty()) OpenUrlOrTell(url);
}

void TValidateProjectErrTableFrm::PlaceButtons() {
    const int gap = 10;
    // The buttons are centred as one block. In a panel 700 x 50 the block is 180 + 10 + 150 = 340
    // wide, so the first button stands at x = 180, the second at x = 370, and both at y = 10.
    const int total = btnRepeat->width() + gap + btnCancel->width();
    const int left = (pnlButtons->width() - total) / 2;
    const int top = (pnlButtons->height() - btnRepeat->height()) / 2;
    btnRepeat->move(left, top);
    btnCancel->move(left + btnRepeat->width() + gap, top);
}

void TValidateProjectErrTableFrm::showEvent(QShowEvent* event) {
    TCommonCvPBaseForm::showEvent(event);
    PlaceButtons();
}

void TValidateProjectErrTableFrm::resizeEvent(QResizeEvent* event) {
    TCommonCvPBaseForm::resizeEvent(event);
    PlaceButtons();
}

// Runs a nested event loop on the UI thread and returns when the form closes. The form lives on
// the stack, so the answer is copied out before it is destroyed.
TValidateProjectErrTableResult TValidateProjectErrTableFrm::Execute(TValidateProjectErrorTable* Err) {
    TValidateProjectErrTableFrm form(ApplicationMainForm());
    form.FillList(Err);
    form.exec();
    TValidateProjectErrTableResult result = form.Result();
    form.hide();
    return result;
}

}  // namespace cvp
