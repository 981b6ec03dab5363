/*
 * Reads the comment collection of a planner object, lists it and writes new or edited comments
 * back to the model. FormShow fills the class lists, which the document checks and the parent walk
 * depend on, and then StartLoad reads on the pool into a separate vector that is appended to
 * FHistoryObjList on completion. FillList rebuilds the tree from that vector, last item on top,
 * and ItemOfRow reverses the same order. The editor lives on FEditMode, FEditItem and
 * FEditDocument: StartEdit sets them, Save uses them, ResetEditor clears them, and UpdateEditor
 * derives the visible buttons from them.
 */
#include "planner/reports/CvP.GUI.ProjectComment.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCore.h"
#include "infosystem/uQsFileContent.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/Helper.cxButton.h"
#include "planner/kit/KitStyle.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/reports/ObjectSelectorStyledDialog.h"
#include "planner/reports/PoolHandOver.h"
#include "platform/Exception.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <cmath>

namespace cvp {

namespace {

// The order must match the header labels set in the constructor. FillList also loops from
// ColumnCommentary to ColumnObjectName, so a column placed between them takes part in the tooltip
// pass.
enum { ColumnID, ColumnCommentary, ColumnAutor, ColumnDate, ColumnFile, ColumnObjectName, ColumnButton };

constexpr const char* kAccessError = "Произошла ошибка при обращении к ЦИМ\r\n";
constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 30;
// Top of the editor's button row; the memo above it ends at 32 + 59 = 91.
constexpr int kRowTop = 100;

std::string Trimmed(const QString& s) { return s.trimmed().toStdString(); }

void ShowError(const std::string& text) { StyledMessageOk("Ошибка", text, true, sditError, sdatTalvir); }

std::string ShortDateText(double dateTime) {
    // The number counts days from 30 December 1899 and its fraction is the time of day, which
    // floor drops: 2.75 becomes 1 January 1900.
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dateTime)));
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

// A value as the user reads it; empty for null. Dates in the short date format.
std::string DisplayText(const TQsVariant& v, int32_t attType = 0) {
    if (QsIsNull(v)) return {};
    if (const auto* d = std::get_if<TQsDateTime>(&v)) return ShortDateText(d->Value);
    // A bare double may be a date or an ordinary number, and only the attribute type tells them
    // apart. Without a date type it falls through to the general text conversion.
    if (attType == QsAttType::Date || attType == QsAttType::DateTime) {
        if (const auto* d = std::get_if<double>(&v)) return ShortDateText(*d);
    }
    return QsVariantToText(v);
}

// Doubles are rounded, halves away from zero, so 2.5 gives 3. Text is read up to its first
// non-digit, so "12 A" gives 12. Whatever else the variant holds, null included, gives 0.
int64_t AsInteger(const TQsVariant& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(std::llround(*d));
    if (const auto* s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
    return 0;
}

// An attribute the object lacks reads as a default variant, so callers need one QsIsNull test
// instead of a separate check for the attribute.
TQsVariant Value(TQsObject* obj, const char* att) {
    return obj->GetAtt(ModelAttGuid(att)) ? obj->GetValue(ModelAttGuid(att)) : TQsVariant();
}

// Passes the attribute's own type along, which lets DisplayText recognise a date stored as a
// double.
std::string ValueText(TQsObject* obj, const char* att) {
    TQsAtt* a = obj->GetAtt(ModelAttGuid(att));
    return a ? DisplayText(obj->GetValue(a->guidText()), a->attType()) : std::string();
}

// Accepts a null object and answers false, so callers use it as their null check as well.
bool HasAtt(const TQsObject* obj, const char* att) { return obj && obj->GetAtt(ModelAttGuid(att)) != nullptr; }

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, bool blue) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->resize(kButtonWidth, kButtonHeight);
    b->setCursor(Qt::PointingHandCursor);
    if (blue) DrawBlueButtonRounded(*b);
    return b;
}

}  // namespace

TProjectCommentFrm::TProjectCommentFrm(QWidget* parent) : TCommonCvPBaseForm(parent) {
    setObjectName(QStringLiteral("TProjectCommentFrm"));
    setWindowTitle(QStringLiteral("Комментарии"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyKitStyle(*this);
    resize(1050, 500);
    setMinimumSize(400, 350);

    lblEditInfo = new QLabel(this);
    lblEditInfo->setObjectName(QStringLiteral("lblEditInfo"));
    edEditMemo = new QPlainTextEdit(this);
    edEditMemo->setObjectName(QStringLiteral("edEditMemo"));
    edEditMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setToolTip(QStringLiteral("Переход в ЦИМ для просмотра объекта"));
    lblFileName->setCursor(Qt::PointingHandCursor);
    QFont underlined = lblFileName->font();
    underlined.setUnderline(true);
    lblFileName->setFont(underlined);
    // A QLabel has no clicked signal, so mouse releases on it are caught in eventFilter.
    lblFileName->installEventFilter(this);
    btnDeleteFile = MakeButton(this, "btnDeleteFile", "Удалить вложение", "Удаление вложения из комментария", false);
    btnReloadFile = MakeButton(this, "btnReloadFile", "Заменить вложение", "Открытие окна выбора вложения", true);
    btnAddFile = MakeButton(this, "btnAddFile", "Добавить вложение", "Открытие окна выбора вложения", true);
    btnClearText = MakeButton(this, "btnClearText", "Очистить комментарий", "Удаление текста комментария", false);
    btnSave = MakeButton(this, "btnSave", "Сохранить", "Сохранение комментария", true);
    lblTotalComments = new QLabel(this);
    lblTotalComments->setObjectName(QStringLiteral("lblTotalComments"));

    CommentList = new QTreeWidget(this);
    CommentList->setObjectName(QStringLiteral("CommentList"));
    CommentList->setRootIsDecorated(false);
    // Sorting has to stay off: ItemOfRow finds an item from its row number alone, and a reordered
    // tree would open or edit the wrong comment.
    CommentList->setSortingEnabled(false);
    CommentList->setWordWrap(true);
    CommentList->setUniformRowHeights(false);
    CommentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CommentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CommentList->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Комментарий"), QStringLiteral("Автор"),
                                  QStringLiteral("Дата"), QStringLiteral("Вложение"), QStringLiteral("Объект"),
                                  QString()});
    // The call without an index sets the mode of all sections, so the two fixed columns must be
    // set after it.
    CommentList->header()->setSectionResizeMode(QHeaderView::Stretch);
    CommentList->header()->setSectionResizeMode(ColumnID, QHeaderView::Fixed);
    CommentList->header()->setSectionResizeMode(ColumnButton, QHeaderView::Fixed);
    CommentList->header()->resizeSection(ColumnID, 27);
    CommentList->header()->resizeSection(ColumnButton, 38);
    // The object's name matters only when comments of several objects are mixed;
    // SetShowParentComments reveals the column.
    CommentList->setColumnHidden(ColumnObjectName, true);
    CommentList->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid rgb(90, 92, 110); }"));

    cbParentComments = new QCheckBox(QStringLiteral("Показать комментарии к вышележащим объектам проекта"), this);
    cbParentComments->setObjectName(QStringLiteral("cbParentComments"));
    cbParentComments->setToolTip(QStringLiteral("Загрузка и отображение комментариев к вышележащим объектам проекта"));
    cbParentComments->adjustSize();
    cbParentComments->hide();
    WaitPanel = new QLabel(QStringLiteral("Загрузка..."), this);
    WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
    WaitPanel->adjustSize();
    WaitPanel->hide();
    btnCancelEdit = MakeButton(this, "btnCancelEdit", "Отменить редактирование", "", false);
    btnCancelEdit->hide();
    btnCancel = MakeButton(this, "btnCancel", "Закрыть", "", false);

    connect(edEditMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateEditor(); });
    connect(btnAddFile, &QPushButton::clicked, this, [this] { ChooseAttachment(); });
    connect(btnReloadFile, &QPushButton::clicked, this, [this] { ChooseAttachment(); });
    connect(btnDeleteFile, &QPushButton::clicked, this, [this] { DeleteAttachment(); });
    connect(btnClearText, &QPushButton::clicked, this, [this] { edEditMemo->clear(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancelEdit, &QPushButton::clicked, this, [this] { ResetEditor(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    // Fires both for a user's click and for setChecked called from SetShowParentComments, which
    // relies on that.
    connect(cbParentComments, &QCheckBox::toggled, this, [this](bool on) { SetShowParentComments(on); });
    connect(CommentList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == ColumnFile) OpenAttachment(CommentList->indexOfTopLevelItem(item));
    });
    // Brings the buttons into their starting state, since nothing has been typed yet to trigger
    // it.
    UpdateEditor();
}

TProjectCommentFrm::~TProjectCommentFrm() = default;

bool TProjectCommentFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblFileName && event->type() == QEvent::MouseButtonRelease) OpenEditDocument();
    return TCommonCvPBaseForm::eventFilter(watched, event);
}

TQsObject* TProjectCommentFrm::RootQsObject() const { return FRootObject ? FRootObject->Obj() : nullptr; }

void TProjectCommentFrm::InitDocumentClasses() {
    // The positions carry meaning: DocumentMetaInfo turns index 0, 1 or 2 into the kind that
    // selects its set of lines.
    FAvailDocumentGuids = {ModelClsGuid("Document"), ModelClsGuid("DocumentPKDPSD"),
                           ModelClsGuid("DocumentCorrespondence")};
}

void TProjectCommentFrm::InitObjectClasses() {
    // The project class must stay first, because IsProjectClass compares with entry 0 alone while
    // IsCommentedClass takes all three.
    FAvailObjectClassGuids = {ModelClsGuid("projectVE"), ModelClsGuid("buildingDesignSolutions"),
                              ModelClsGuid("roomDesignSolutions")};
}

namespace {
// Matches the object's exact class guid against a range. Empty entries are skipped, so an object
// whose class guid is empty matches nothing.
bool ClassIn(const TQsObject* object, const std::string* begin, const std::string* end) {
    if (!object || !object->cls()) return false;
    const std::string guid = object->cls()->guidText();
    for (auto* g = begin; g != end; ++g)
        if (!g->empty() && *g == guid) return true;
    return false;
}
}  // namespace

bool TProjectCommentFrm::IsDocument(const TQsObject* object) const {
    return ClassIn(object, FAvailDocumentGuids.data(), FAvailDocumentGuids.data() + 3);
}
bool TProjectCommentFrm::IsProjectClass(const TQsObject* object) const {
    return ClassIn(object, FAvailObjectClassGuids.data(), FAvailObjectClassGuids.data() + 1);
}
bool TProjectCommentFrm::IsCommentedClass(const TQsObject* object) const {
    return ClassIn(object, FAvailObjectClassGuids.data(), FAvailObjectClassGuids.data() + 3);
}

void TProjectCommentFrm::showEvent(QShowEvent* event) {
    TCommonCvPBaseForm::showEvent(event);
    // A window can receive several show events. Loading again would append the same comments to
    // FHistoryObjList a second time.
    if (!FShown) FormShow();
}

void TProjectCommentFrm::FormShow() {
    FShown = true;
    InitDocumentClasses();
    InitObjectClasses();
    // Needs the class list filled just above. When the object is itself the project, EndWait keeps
    // the checkbox for higher objects hidden.
    FOpenAsRoot = IsProjectClass(RootQsObject());
    TQsObject* root = RootQsObject();
    StartLoad([this, root](TItems& list) { LoadComments(root, list); });
}

// Disabling the whole window keeps the user from editing or starting another load while the pool
// is reading. EndWait undoes it.
void TProjectCommentFrm::BeginWait() {
    FLoading = true;
    setEnabled(false);
    WaitPanel->show();
    cbParentComments->hide();
}

void TProjectCommentFrm::EndWait() {
    WaitPanel->hide();
    cbParentComments->setVisible(!FOpenAsRoot);
    setEnabled(true);
    FLoading = false;
}

// Both lambdas share ownership of the result vector, so it lives until the later of them is done.
// The pool side fills only that vector, and FHistoryObjList is touched in the completion step.
void TProjectCommentFrm::StartLoad(std::function<void(TItems&)> load) {
    BeginWait();
    auto loaded = std::make_shared<TItems>();
    RunPoolHandOver(
        FTasks, [load, loaded] { load(*loaded); },
        [this, loaded](bool failed, const std::string& error) {
            // What was read before a failure stays.
            for (auto& item : *loaded) FHistoryObjList.push_back(std::move(item));
            if (!failed) {
                FillList();
            } else {
                FErrorMessage = error;
                ShowError(kAccessError + FErrorMessage);
            }
            // Reached after success and failure alike; otherwise a failed load would leave the
            // window disabled.
            EndWait();
        });
}

void TProjectCommentFrm::LoadComments(TQsObject* object, TItems& list) const {
    if (!HasAtt(object, "attCommentCollection")) return;
    TQsObjCollectionObjects* collection = object->GetObjectsCollection(ModelAttGuid("attCommentCollection"));
    // The pointers are copied first because AddHistoryItem may write to a comment, and that should
    // not happen while the collection itself is being iterated.
    std::vector<TQsObject*> items(collection->begin(), collection->end());
    for (TQsObject* item : items) AddHistoryItem(object, item, list);
}

// Walks the parents from the last index down to 1, never visiting index 0, and stops after the
// first object of the project class, whose own comments are still loaded. With four parents and
// the project at index 2, it visits 3 and 2 and leaves 1 out.
void TProjectCommentFrm::LoadParentComments(TQsObject* object, TItems& list) const {
    if (!object) return;
    const std::vector<TQsObject*>* parents = object->parents();
    if (!parents) return;
    for (std::size_t i = parents->size(); i-- > 1;) {
        TQsObject* parent = (*parents)[i];
        if (IsCommentedClass(parent)) LoadComments(parent, list);
        if (IsProjectClass(parent)) break;
    }
}

// Runs on the pool during a load and on the UI thread from AddComment, so it works only on the
// list it is given and touches no widgets.
void TProjectCommentFrm::AddHistoryItem(TQsObject* object, TQsObject* commentObj, TItems& list) const {
    auto item = std::make_unique<TItem>();
    item->ParentObject = object;
    item->CollectionObj = commentObj;
    item->Comment = ValueText(commentObj, "attComment");
    item->Autor = commentObj->Owner().Name();
    item->Date = ShortDateText(commentObj->CreateDate());
    item->FileLink =
        HasAtt(commentObj, "attDocLink") ? commentObj->GetQsObjectLink(ModelAttGuid("attDocLink")) : nullptr;
    item->FileMetaInfo = ValueText(commentObj, "attDocMeta");
    // The description is stored in the model so that the row can still tell which document was
    // attached once the link is gone; see IsLinkBroken.
    if (item->IsNeedRepairLink()) {
        item->FileMetaInfo = DocumentMetaInfo(item->FileLink);
        commentObj->SetValue(ModelAttGuid("attDocMeta"), item->FileMetaInfo);
    }
    list.push_back(std::move(item));
}

// Builds one line per filled attribute, with the set of lines chosen by the document's class. A
// null document, or a class outside FAvailDocumentGuids, gives an empty string, which callers take
// as "no description".
std::string TProjectCommentFrm::DocumentMetaInfo(TQsObject* document) const {
    if (!document || !document->cls()) return {};
    const std::string cls = document->cls()->guidText();
    int kind = 0;
    for (int i = 0; i < 3; ++i)
        if (!FAvailDocumentGuids[i].empty() && FAvailDocumentGuids[i] == cls) kind = i + 1;
    if (kind == 0) return {};
    std::vector<std::string> lines;
    auto text = [&](const char* label, const char* att) {
        TQsVariant v = Value(document, att);
        if (!QsIsNull(v)) lines.push_back(label + ValueText(document, att));
    };
    // Goes through AsInteger so that a count stored as the double 12.0 prints as 12.
    auto number = [&](const char* label, const char* att) {
        TQsVariant v = Value(document, att);
        if (!QsIsNull(v)) lines.push_back(label + std::to_string(AsInteger(v)));
    };
    // One filled half is enough for the line: number 15 without a date gives "Исх. №: 15 ", with
    // the separating space kept.
    auto pair = [&](const char* label, const char* att1, const char* att2) {
        std::string a = ValueText(document, att1), b = ValueText(document, att2);
        if (!a.empty() || !b.empty()) lines.push_back(label + a + " " + b);
    };
    auto file = [&] {
        if (!HasAtt(document, "attDocFile")) return;
        if (TFileContent* content = document->GetFileContent(ModelAttGuid("attDocFile")))
            lines.push_back("Имя файла: " + content->fileName());
    };
    switch (kind) {
        case 1:
            lines.push_back("Название объекта: " + document->name());
            number("Кол-во листов: ", "attDocPageCount");
            break;
        case 2:
            text("Обозначение сборки/альбома/комплекта: ", "attDocAssemblyAlbumKit");
            text("Наименование документа: ", "attDocName");
            text("Инв. №: ", "attDocInvNumber");
            number("Год: ", "attDocDateYear");
            break;
        default:
            text("Тема / наименование документа: ", "attDocTopicName");
            text("Отправитель: ", "attDocSender");
            text("Получатель: ", "attDocRecipient");
            pair("Исх. №: ", "attDocOutNumber", "attDocDateSend");
            pair("Вх. №: ", "attDocIncomNumber", "attDocDateReceive");
            break;
    }
    // Common to the three kinds and placed last; it adds nothing when the document holds no file.
    file();
    std::string out;
    // The break goes before each line except the first, so the text has no trailing line break.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

// Counts by owner, so comments borrowed from higher objects don't inflate the number reported to
// the caller.
int TProjectCommentFrm::RootCommentCount() const {
    TQsObject* root = RootQsObject();
    int n = 0;
    for (const auto& item : FHistoryObjList)
        if (item->ParentObject == root) ++n;
    return n;
}

void TProjectCommentFrm::RemoveParentComments() {
    TQsObject* root = RootQsObject();
    // Going backwards keeps the indexes still to be visited valid after each erase.
    for (std::size_t i = FHistoryObjList.size(); i-- > 0;)
        if (FHistoryObjList[i]->ParentObject != root) {
            // FEditItem is a plain pointer to an item the list owns, so it must be cleared before
            // the erase frees that item.
            if (FEditItem == FHistoryObjList[i].get()) FEditItem = nullptr;
            FHistoryObjList.erase(FHistoryObjList.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

void TProjectCommentFrm::SetShowParentComments(bool show) {
    // When called from code, setChecked fires toggled, which calls this method again with the
    // states now equal. The work below therefore runs once, in that inner call, and the outer one
    // returns.
    if (cbParentComments->isChecked() != show) {
        cbParentComments->setChecked(show);  // comes back here through the signal
        return;
    }
    CommentList->setColumnHidden(ColumnObjectName, !show);
    if (show) {
        TQsObject* root = RootQsObject();
        StartLoad([this, root](TItems& list) { LoadParentComments(root, list); });
    } else {
        // Hiding needs no reading: the root's own items are still in the list, and only the others
        // are dropped.
        RemoveParentComments();
        FillList();
    }
}

TProjectCommentFrm::TItem* TProjectCommentFrm::ItemOfRow(int row) const {
    // The last item stands on top.
    const int n = static_cast<int>(FHistoryObjList.size());
    // With three items, row 0 is index 2 and row 2 is index 0. Row 3 is refused, and so is -1,
    // which indexOfTopLevelItem gives for an unknown item.
    if (row < 0 || row >= n) return nullptr;
    return FHistoryObjList[static_cast<std::size_t>(n - 1 - row)].get();
}

void TProjectCommentFrm::FillList() {
    CommentList->setUpdatesEnabled(false);
    CommentList->clear();
    int number = 0;
    for (const auto& item : FHistoryObjList) {
        // Numbers follow list order, so the first item is 1 and stands at the bottom while the top
        // row carries the highest number.
        ++number;
        auto* row = new QTreeWidgetItem;
        row->setText(ColumnID, QString::number(number));
        row->setTextAlignment(ColumnID, Qt::AlignCenter);
        row->setText(ColumnCommentary, Q(item->Comment));
        row->setText(ColumnAutor, Q(item->Autor));
        row->setText(ColumnDate, Q(item->Date));
        row->setTextAlignment(ColumnDate, Qt::AlignCenter);
        // Three cases: a description without a link shows the error icon and the saved
        // description, a link shows the document's name styled as a hyperlink, and neither leaves
        // the cell blank.
        if (item->IsLinkBroken()) {
            row->setIcon(ColumnFile, QIcon(KitPicture(QStringLiteral("Icon_Error"))));
            row->setToolTip(ColumnFile, Q("Ошибка доступа к файлу. Данные документа:\r\n" + item->FileMetaInfo));
        } else if (item->FileLink) {
            row->setText(ColumnFile, Q(item->FileLink->name()));
            QFont link = row->font(ColumnFile);
            link.setUnderline(true);
            row->setFont(ColumnFile, link);
            row->setForeground(ColumnFile, QColor(29, 141, 206));
        }
        row->setText(ColumnObjectName, item->ParentObject ? Q(item->ParentObject->name()) : QString());
        // Cells repeat their text as a tooltip for content that doesn't fit. A tooltip already
        // set, such as the broken-link message, is kept.
        for (int c = ColumnCommentary; c <= ColumnObjectName; ++c)
            row->setToolTip(c, row->toolTip(c).isEmpty() ? row->text(c) : row->toolTip(c));
        // Inserting at 0 reverses the list, which is the order ItemOfRow assumes; the two have to
        // change together.
        CommentList->insertTopLevelItem(0, row);
        auto* edit = new QPushButton(QStringLiteral("…"));
        edit->setObjectName(QStringLiteral("ColumnButton"));
        // The button remembers the item and looks up its row when clicked. A row number taken here
        // would be outdated as soon as the next insertion at the top pushed this row down.
        TItem* raw = item.get();
        connect(edit, &QPushButton::clicked, this, [this, raw] {
            for (int r = 0; r < CommentList->topLevelItemCount(); ++r)
                if (ItemOfRow(r) == raw) StartEdit(r);
        });
        // The row must already be in the tree, since a widget can be set only for an item the tree
        // holds.
        CommentList->setItemWidget(row, ColumnButton, edit);
    }
    CommentList->setUpdatesEnabled(true);
    lblTotalComments->setText(QStringLiteral("Всего комментариев: %1").arg(CommentList->topLevelItemCount()));
    lblTotalComments->adjustSize();
    // The caller gets the root's count alone, while the label above counts the parents' rows too.
    if (FOnUpdateCount) FOnUpdateCount(RootCommentCount());
}

// Recomputes the editor from its text, FEditDocument and FEditMode, so whoever changes one of
// these calls it afterwards; text changes reach it through textChanged.
void TProjectCommentFrm::UpdateEditor() {
    lblEditInfo->setText(FEditMode == emNew ? QStringLiteral("Новый комментарий")
                                            : QStringLiteral("Редактирование комментария"));
    lblEditInfo->adjustSize();
    const int w = width();
    // Text made only of spaces or line breaks counts as empty, which hides the save button.
    const bool hasText = !Trimmed(edEditMemo->toPlainText()).empty();
    if (hasText) {
        // The row is laid out from the right edge. At width 1050 save stands at 870, clear at 690
        // and add at 510; without text the first two are hidden and add moves to 870.
        btnSave->move(w - btnSave->width() - 10, kRowTop);
        btnClearText->move(btnSave->x() - btnClearText->width() - 10, kRowTop);
        btnAddFile->move(w - btnAddFile->width() - btnSave->width() - btnClearText->width() - 30, kRowTop);
    } else {
        btnAddFile->move(w - btnAddFile->width() - 10, kRowTop);
    }
    btnSave->setVisible(hasText);
    btnClearText->setVisible(hasText);
    // The attachment's buttons take the place of "Добавить вложение".
    btnReloadFile->move(btnAddFile->x(), kRowTop);
    // Placed relative to the replace button, so it follows the shift caused by the text: 330 with
    // text at width 1050, 690 without.
    btnDeleteFile->move(btnReloadFile->x() - btnDeleteFile->width() - 10, kRowTop);
    const bool hasDocument = FEditDocument != nullptr;
    btnAddFile->setVisible(!hasDocument);
    btnDeleteFile->setVisible(hasDocument);
    btnReloadFile->setVisible(hasDocument);
    lblFileName->setText(hasDocument ? Q(FEditDocument->name()) : QString());
    lblFileName->setVisible(hasDocument);
    lblFileName->adjustSize();
    btnCancelEdit->setVisible(FEditMode == emEdit);
    update();
}

void TProjectCommentFrm::LayoutRow() {
    const int w = width(), h = height();
    lblEditInfo->move(10, 8);
    edEditMemo->setGeometry(10, 32, w - 20, 59);
    lblFileName->move(10, kRowTop + 6);
    lblTotalComments->move(10, kRowTop + kButtonHeight + 10);
    // The list starts at 165. At height 500 it is 285 high and ends at 450, 10 above the bottom
    // row at 460; max keeps the height from going negative.
    const int listTop = kRowTop + kButtonHeight + 35;
    CommentList->setGeometry(10, listTop, w - 20, std::max(0, h - listTop - kButtonHeight - 20));
    const int bottom = h - kButtonHeight - 10;
    cbParentComments->move(10, bottom + 6);
    WaitPanel->move(cbParentComments->x() + cbParentComments->width() + 20, bottom + 6);
    btnCancel->move(w - btnCancel->width() - 10, bottom);
    btnCancelEdit->move(btnCancel->x() - btnCancelEdit->width() - 10, bottom);
}

void TProjectCommentFrm::resizeEvent(QResizeEvent* event) {
    TCommonCvPBaseForm::resizeEvent(event);
    LayoutRow();
    // LayoutRow leaves the editor's buttons alone; their positions depend on the text as well as
    // the width and are set here.
    UpdateEditor();
}

void TProjectCommentFrm::StartEdit(int row) {
    TItem* item = ItemOfRow(row);
    if (!item) return;
    FEditItem = item;
    FEditMode = emEdit;
    FEditDocument = item->FileLink;
    // setPlainText triggers UpdateEditor through textChanged, so the mode and document are set
    // before it.
    edEditMemo->setPlainText(Q(item->Comment));
    UpdateEditor();
}

void TProjectCommentFrm::ChooseAttachment() {
    TQsObject* documents = ModelObject("oDocuments");
    std::string guid;
    // A cancelled selection returns here and leaves the current attachment as it was.
    if (!SelectObject(guid, documents ? documents->guidText() : std::string(), "", "Выберите объект", "Выбрать",
                      "Отмена", true, false, sdatTalvir))
        return;
    TakeAttachment(Ostrand().QsGetQsObject(guid));
}

void TProjectCommentFrm::TakeAttachment(TQsObject* object) {
    // A null object or one of another class brings up the notice and keeps the earlier attachment.
    if (object && IsDocument(object)) {
        FEditDocument = object;
        UpdateEditor();
    } else {
        StyledMessageOk("Уведомление", "Выбранный объект не является документом", true, sdatTalvir);
    }
}

void TProjectCommentFrm::DeleteAttachment() {
    // Changes the editor only; the comment in the model keeps its link until Save.
    FEditDocument = nullptr;
    UpdateEditor();
}

void TProjectCommentFrm::ResetEditor() {
    FEditDocument = nullptr;
    // Signals are blocked so that clear() doesn't run UpdateEditor while the old mode is still
    // set. The call at the end does it once, on the final state.
    edEditMemo->blockSignals(true);
    edEditMemo->clear();
    edEditMemo->blockSignals(false);
    FEditItem = nullptr;
    FEditMode = emNew;
    UpdateEditor();
}

void TProjectCommentFrm::Save() {
    const bool adding = FEditMode == emNew;
    try {
        if (adding)
            AddComment();
        else
            UpdateComment();
    } catch (const std::exception& e) {
        ShowError((adding ? "Произошла ошибка при добавлении данных в ЦИМ\r\n"
                          : "Произошла ошибка при обновлении данных в ЦИМ\r\n") +
                  std::string(e.what()));
        // Leaving before ResetEditor keeps the text and attachment in the editor, so the user can
        // try again after an error.
        return;
    }
    ResetEditor();
}

void TProjectCommentFrm::AddComment() {
    const std::string text = Trimmed(edEditMemo->toPlainText());
    TQsObject* root = RootQsObject();
    if (!HasAtt(root, "attCommentCollection")) return;
    TQsObjCollectionObjects* collection = root->GetObjectsCollection(ModelAttGuid("attCommentCollection"));
    TQsObject* item = collection->newItem();
    // Caught in Save, which shows the text to the user.
    if (!item) throw Exception("Коллекция комментариев не принимает новых объектов");
    item->SetValue(ModelAttGuid("attComment"), text);
    const std::string meta = DocumentMetaInfo(FEditDocument);
    if (!meta.empty()) item->SetValue(ModelAttGuid("attDocMeta"), meta);
    if (FEditDocument) item->SetQsObjectLink(ModelAttGuid("attDocLink"), FEditDocument);
    // The attributes are set on the object from newItem before this call, and the list then takes
    // the object returned here.
    TQsObject* created = collection->CreateNewItem();
    if (!created) throw Exception("Комментарий не создан");
    // Appending at the end puts the new comment on the top row after FillList.
    AddHistoryItem(root, created, FHistoryObjList);
    FillList();
}

void TProjectCommentFrm::UpdateComment() {
    if (!FEditItem) return;
    const std::string text = Trimmed(edEditMemo->toPlainText());
    const std::string meta = DocumentMetaInfo(FEditDocument);
    TQsObject* obj = FEditItem->CollectionObj;
    obj->SetValue(ModelAttGuid("attComment"), text);
    // Unlike in AddComment, link and description are written even when empty, so removing an
    // attachment reaches the model. A description left behind without its link would make the row
    // look broken.
    obj->SetQsObjectLink(ModelAttGuid("attDocLink"), FEditDocument);
    obj->SetValue(ModelAttGuid("attDocMeta"), meta);
    // The list item changes only after the model writes, so if one of them throws, the row keeps
    // its previous values.
    FEditItem->Comment = text;
    FEditItem->FileLink = FEditDocument;
    FEditItem->FileMetaInfo = meta;
    FillList();
}

bool TProjectCommentFrm::OpenAttachment(int row) {
    TItem* item = ItemOfRow(row);
    // A broken link also ends here, since such an item has a description but no FileLink.
    if (!item || !item->FileLink) return false;
    std::string url = ObjectWebUrl(item->FileLink->guidText());
    return !url.empty() && OpenUrlOrTell(url);
}

bool TProjectCommentFrm::OpenEditDocument() {
    if (!FEditDocument) return false;
    std::string url = ObjectWebUrl(FEditDocument->guidText());
    // True only when an address was built and OpenUrlOrTell reported success.
    return !url.empty() && OpenUrlOrTell(url);
}

// ---- front end ----

void ShowProjectComments(TCvPObject* object, TOnUpdateCountProc onUpdateCount) {
    if (!object) return;
    TProjectCommentFrm window(ApplicationMainForm());
    window.SetOnUpdateCount(std::move(onUpdateCount));
    // The object must be set before exec(), because the first show event already starts the load
    // from it.
    window.SetRootObject(object);
    window.exec();
}

int CommentCount(TCvPObject* object) {
    TQsObject* obj = object ? object->Obj() : nullptr;
    try {
        // Covers a null object too, so the next line can use obj without a check of its own.
        if (!HasAtt(obj, "attCommentCollection")) return 0;
        return obj->GetObjectsCollection(ModelAttGuid("attCommentCollection"))->count();
    } catch (const std::exception& e) {
        ShowError(kAccessError + std::string(e.what()));
        return 0;
    }
}

}  // namespace cvp
