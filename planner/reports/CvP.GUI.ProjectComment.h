#pragma once
// `TProjectCommentFrm`: the modal window in which the user reads the comments of one planner object
// (optionally with those of the objects above it in the project), adds and edits comments, attaches
// a document chosen from the document tree and opens attachments in the web client. Comments are
// read on the shared pool while the window is disabled; the window's lists change on the UI thread.
#include "platform/TaskGuard.h"
#include "planner/kit/CvP.Common.BaseForm.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cvp {

class TCvPObject;
class TQsObject;

using TOnUpdateCountProc = std::function<void(int Count)>;

class TProjectCommentFrm : public TCommonCvPBaseForm {
    Q_OBJECT
public:
    enum TEditMode { emNew, emEdit };

    struct TItem {
        TQsObject* ParentObject = nullptr;
        TQsObject* CollectionObj = nullptr;
        std::string Comment;
        std::string Autor;
        std::string Date;
        TQsObject* FileLink = nullptr;
        std::string FileMetaInfo;
        bool IsLinkBroken() const { return !FileLink && !FileMetaInfo.empty(); }
        bool IsNeedRepairLink() const { return FileLink && FileMetaInfo.empty(); }
    };
    using TItems = std::vector<std::unique_ptr<TItem>>;

    explicit TProjectCommentFrm(QWidget* parent = nullptr);
    ~TProjectCommentFrm() override;

    void SetRootObject(TCvPObject* value) { FRootObject = value; }
    void SetOnUpdateCount(TOnUpdateCountProc value) { FOnUpdateCount = std::move(value); }

    // What showing does: the class lists, then the first load on the pool.
    void FormShow();
    bool Loading() const { return FLoading; }

    const TItems& HistoryObjList() const { return FHistoryObjList; }
    TEditMode EditMode() const { return FEditMode; }
    TQsObject* EditDocument() const { return FEditDocument; }
    TItem* EditItem() const { return FEditItem; }
    int RootCommentCount() const;

    // Buttons and cells.
    void SetShowParentComments(bool show);
    void StartEdit(int row);  // row of the list, 0 on top
    void ChooseAttachment();  // btnAddFile / btnReloadFile
    // A chosen object becomes the attachment when it is a document, else the notice.
    void TakeAttachment(TQsObject* object);
    void DeleteAttachment();
    void ResetEditor();
    void Save();
    bool OpenAttachment(int row);  // a click on the attachment cell
    bool OpenEditDocument();       // a click on lblFileName
    void UpdateEditor();

    // The description of a document kept with a comment; empty for none or another class.
    std::string DocumentMetaInfo(TQsObject* document) const;
    bool IsDocument(const TQsObject* object) const;

    QPlainTextEdit* edEditMemo = nullptr;
    QLabel* lblEditInfo = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblTotalComments = nullptr;
    QPushButton* btnDeleteFile = nullptr;
    QPushButton* btnReloadFile = nullptr;
    QPushButton* btnAddFile = nullptr;
    QPushButton* btnClearText = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancelEdit = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbParentComments = nullptr;
    QWidget* WaitPanel = nullptr;
    QTreeWidget* CommentList = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitDocumentClasses();
    void InitObjectClasses();
    bool IsProjectClass(const TQsObject* object) const;
    bool IsCommentedClass(const TQsObject* object) const;
    void LoadComments(TQsObject* object, TItems& list) const;
    void LoadParentComments(TQsObject* object, TItems& list) const;
    // Fills an item; a link without description gets its description computed and written back.
    void AddHistoryItem(TQsObject* object, TQsObject* commentObj, TItems& list) const;
    void RemoveParentComments();
    void FillList();
    void BeginWait();
    void EndWait();
    // Runs the load on the pool; its items join the list on the UI thread, then the end of the wait.
    void StartLoad(std::function<void(TItems&)> load);
    void AddComment();
    void UpdateComment();
    void LayoutRow();
    TQsObject* RootQsObject() const;
    TItem* ItemOfRow(int row) const;

    TCvPObject* FRootObject = nullptr;
    TItems FHistoryObjList;
    TEditMode FEditMode = emNew;
    bool FOpenAsRoot = false;
    TQsObject* FEditDocument = nullptr;
    std::array<std::string, 3> FAvailDocumentGuids;
    std::array<std::string, 3> FAvailObjectClassGuids;
    TItem* FEditItem = nullptr;
    std::string FErrorMessage;
    TOnUpdateCountProc FOnUpdateCount;
    bool FLoading = false;
    bool FShown = false;
    TTaskGuard FTasks;  // last: the loads, which fill this window end before the window goes
};

// Nothing without an object; else the window, modal, with the count event.
void ShowProjectComments(TCvPObject* object, TOnUpdateCountProc onUpdateCount);
// The number of items of the object's comment collection; 0 without one, and 0 with the error
// message when reading fails.
int CommentCount(TCvPObject* object);

}  // namespace cvp
