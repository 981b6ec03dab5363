// The application object's file-and-group tree and its file operations: create, open (with
// references), repair, activate, save, compress and close documents.
#include "engine/app/application/DrawingReadAhead.h"
#include "engine/app/application/StringListText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/seams/ToolWindows.h"
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/RangeUtils.h"
#include "infrastructure/uloc.h"
#include "platform/FileError.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace fs = std::filesystem;

namespace {

// Copies the template drawing over the new file's name; the reason it could not, or empty.
std::string CopyTemplate(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::file_status kind = fs::status(from, ec);
    // A missing template may set the error code as well, so this test stands before the general
    // one to give the plainer reason.
    if (kind.type() == fs::file_type::not_found) return "шаблон не найден";
    if (ec) return FileErrorText(ec.value());
    if (fs::is_directory(kind)) return "шаблон — папка, а не файл чертежа";
    if (!fs::is_regular_file(kind)) return "шаблон не является обычным файлом";
    // An existing file of the new name is replaced.
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) return FileErrorText(ec.value());
    return {};
}

}  // namespace

// --- tree ----------------------------------------------------------------------------------------

TFileNode* TCADApplication::FindGroupInNode(TFileNode* ParentNode, const std::string& GroupName) const {
    return ParentNode ? ParentNode->FindGroup(GroupName) : nullptr;
}

TFileNode* TCADApplication::FindGroup(const std::string& GroupName) const {
    return FindGroupInNode(FRootGroup.get(), GroupName);
}

// Asking twice for the same name gives the same group, and a group found keeps the AppCode it was
// made with. ParentNode must not be null when the group has to be added.
TFileNode* TCADApplication::AddGroupInNode(TFileNode* ParentNode, const std::string& GroupName,
                                           const std::string& AppCode) {
    if (TFileNode* g = FindGroupInNode(ParentNode, GroupName)) return g;
    TFileNode* g = ParentNode->AddItem(true);
    g->Name = GroupName;
    g->AppCode = AppCode;
    g->ShowCaption = g->Visible = g->Expanded = true;
    ChangeFilesList();
    return g;
}

// Walks down one level for each part between backslashes: "Plant\Floor1" gives Floor1 inside
// Plant, adding whichever is absent. Empty parts are passed over, so doubled or trailing
// backslashes add nothing, and an empty path returns ParentNode itself.
TFileNode* TCADApplication::AddGroupsInNode(TFileNode* ParentNode, const std::string& GroupNames,
                                            const std::string& AppCode) {
    TFileNode* node = ParentNode;
    std::size_t start = 0;
    while (start <= GroupNames.size()) {
        std::size_t end = GroupNames.find('\\', start);
        if (end == std::string::npos) end = GroupNames.size();
        const std::string part = GroupNames.substr(start, end - start);
        if (!part.empty()) node = AddGroupInNode(node, part, AppCode);
        start = end + 1;
    }
    return node;
}

void TCADApplication::MoveFileNode(TFileNode* Node, TFileNode* NewParent) {
    if (!Node || !NewParent || Node == NewParent) return;
    // A node cannot go below itself.
    for (TFileNode* p = NewParent; p; p = p->Parent)
        if (p == Node) return;
    std::unique_ptr<TFileNode> taken;
    // The parent gives up ownership first, so the subtree moves whole and is not destroyed on the
    // way. A node without a parent, such as the root, stays where it is.
    if (Node->Parent) taken = Node->Parent->ClearItem(Node->Parent->IndexOf(Node));
    if (taken) NewParent->Add(std::move(taken));
}

void TCADApplication::SetFileListActiveGroup(TFileNode* group) {
    // The root is the fallback: a null node, a file node or a group that does not hang below the
    // root leaves it active. New drawings rely on this, as CreateFile adds them to the active
    // group.
    FActiveGroup = FRootGroup.get();
    if (!group || !group->IsGroup) return;
    for (const TFileNode* n = group; n; n = n->Parent)
        if (n == FRootGroup.get()) {
            FActiveGroup = group;
            return;
        }
}

bool TCADApplication::DeleteNode(TFileNode* node, bool DeleteEmptyParent, bool SilentMode) {
    bool hadFile = false;
    TFileNode* parent = node->Parent;
    // Children go without their emptied parents: this node is removed once, below.
    for (std::int32_t i = node->Count() - 1; i >= 0; --i) {
        // Closing a file takes its node out of the tree and may take others with it, so the index
        // is checked against the current count at each step.
        if (i >= node->Count()) continue;
        TFileNode* c = node->GetItem(i);
        if (c->IsGroup) {
            DeleteNode(c, false, SilentMode);
        } else {
            hadFile = true;
            // An open document is closed through CloseFile, which also deals with saving, the
            // active drawing and the views, and removes the node itself.
            if (c->FileRef && Files.FileIndex(c->FileRef->FileId()) >= 0)
                CloseFile(c->FileRef->FileId(), false, SilentMode, false);
            else
                node->RemoveItem(c);  // a node whose document is gone
        }
    }
    // The closes above can have changed the tree, so the parent is asked whether it still holds
    // the node.
    if (parent && parent->IndexOf(node) >= 0) {
        // The active group goes back to the root when it leaves the tree with this node.
        for (const TFileNode* n = FActiveGroup; n; n = n->Parent)
            if (n == node) {
                FActiveGroup = FRootGroup.get();
                break;
            }
        parent->RemoveItem(node);
        // Emptied groups are removed upwards, one call per level, and the root is kept. If the
        // last file of B in root\A\B goes and A held only B, both B and A go.
        if (parent != FRootGroup.get() && DeleteEmptyParent && parent->Count() == 0 && parent->Parent)
            DeleteNode(parent, DeleteEmptyParent, SilentMode);
    }
    return hadFile;
}

bool TCADApplication::DeleteGroup(TFileNode* Group, bool DeleteEmptyParent, bool SilentMode) {
    if (!Group) return false;
    return DeleteNode(Group, DeleteEmptyParent, SilentMode);
}

// Null when the id is not open, and also while an open document has not yet been given a node.
TFileNode* TCADApplication::FileNodeByFileId(std::int32_t FileID) const {
    TPLFileRec* r = Files.FileRecByFileID(FileID);
    return r ? r->FileNode : nullptr;
}

TPLFile* TCADApplication::FileByID(std::int32_t FileID) const { return Files.FilebyID(FileID); }

// Walks the tree with its own stack instead of recursion. File nodes are pushed too, since nodes
// can hang below them, but only groups carry the mark that is cleared.
void TCADApplication::ResetActiveFileOwners() {
    std::vector<TFileNode*> stack{FRootGroup.get()};
    while (!stack.empty()) {
        TFileNode* n = stack.back();
        stack.pop_back();
        for (std::int32_t i = 0; i < n->Count(); ++i) {
            TFileNode* c = n->GetItem(i);
            if (c->IsGroup) c->ActiveFileOwner = false;
            stack.push_back(c);
        }
    }
}

// A node counts as shown only if it and each group or file above it are visible; one hidden
// ancestor hides the whole branch.
bool TCADApplication::NodeShown(const TFileNode* node) {
    if (!node) return false;
    for (const TFileNode* n = node; n; n = n->Parent)
        if (!n->Visible && n->Parent) return false;  // the root is shown while it draws
    return true;
}

void TCADApplication::DrawFileTree(TFileNode* node, IView* view) {
    if (!node || !node->Visible || !view) return;
    for (std::int32_t i = 0; i < node->Count(); ++i) {
        TFileNode* c = node->GetItem(i);
        if (c->IsGroup) {
            DrawFileTree(c, view);
            continue;
        }
        // The render settings are shared, so the scale is reset for each file; otherwise the scale
        // of a placed reference would carry over to the next drawing.
        RenderSettings.Scale = 1.0;
        RenderSettings.LineStyles = &AppStyles.LineStyles;
        if (!c->Visible || !c->FileRef) continue;
        TPLFile* d = c->FileRef;
        // Marks the document as shown even if this view does not admit it; GetSummRange and
        // ChangeElementsColor go by that mark.
        d->SetVisible(true);
        // A view with no file of its own shows the documents that have no view of their own. A
        // view tied to a file shows that file alone.
        const bool admitted = view->FileId() < 0 ? !d->IsAssiciated() : view->FileId() == d->FileId();
        if (admitted) {
            GLApi& gl = CurrentGL();
            const bool placed = d->isReference() && d->UseModMat();
            if (placed) {
                const TMatrix4x4D& m = d->ModifyMatrix();
                gl.PushMatrix();
                // A matrix that scales also scales the normals, which would alter the lighting, so
                // OpenGL is told to bring them back to unit length.
                gl.Enable(GL_NORMALIZE);
                gl.MultMatrixd(m.data());
                // The scale is the length of the matrix's first column and stands for all axes: a
                // column of (3, 4, 0) gives 5. It is passed on apart from the matrix, for the
                // drawing code to use.
                RenderSettings.Scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            }
            d->Draw(RenderSettings, view->ViewOptions(), AppSettings.FilterMode);
            if (placed) {
                gl.PopMatrix();
                gl.Disable(GL_NORMALIZE);
            }
        }
        // References hang below their host's node, so they are drawn after it, and are skipped
        // along with it when the host is hidden.
        if (c->Count() > 0) DrawFileTree(c, view);
    }
}

// Draws highlights with the same admission test and the same placement as DrawFileTree, so that
// they fall on the elements they belong to. A change to either test or matrix has to be made in
// both methods.
void TCADApplication::DrawFileTreeHighlights(TFileNode* node, IView* view) {
    if (!node || !node->Visible || !view) return;
    for (std::int32_t i = 0; i < node->Count(); ++i) {
        TFileNode* c = node->GetItem(i);
        if (c->IsGroup) {
            DrawFileTreeHighlights(c, view);
            continue;
        }
        RenderSettings.Scale = 1.0;
        RenderSettings.LineStyles = &AppStyles.LineStyles;
        if (!c->Visible || !c->FileRef || c->FileRef->HLCount() == 0) continue;
        TPLFile* d = c->FileRef;
        const bool admitted = view->FileId() < 0 ? !d->IsAssiciated() : view->FileId() == d->FileId();
        if (admitted) {
            GLApi& gl = CurrentGL();
            const bool placed = d->isReference() && d->UseModMat();
            if (placed) {
                const TMatrix4x4D& m = d->ModifyMatrix();
                gl.PushMatrix();
                gl.MultMatrixd(m.data());
                // The scale follows the matrix here too, so highlights get the same value as the
                // elements below them.
                RenderSettings.Scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            }
            d->DrawHList(RenderSettings, view->ViewOptions(), AppSettings.FilterMode);
            if (placed) gl.PopMatrix();
        }
        if (c->Count() > 0) DrawFileTreeHighlights(c, view);
    }
}

bool TCADApplication::GetSummRange(TRange3D& rng) const {
    Range3DClear(rng);
    bool any = false;
    for (TPLFile* f : Files.GetAllFiles()) {
        if (!f->Visible()) continue;
        TRange3D r{};
        if (!f->GetVisibleRange(AppSettings.FilterMode, r)) continue;
        // The first range replaces the cleared value instead of being joined with it. After that,
        // 0 to 10 and 5 to 20 along an axis give 0 to 20. A false result means that no document
        // had a range.
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    return any;
}

// Goes by the nodes of the tree, where GetSummRange goes by the mark on the document, so a change
// of visibility counts before anything is drawn. Documents with a view of their own are left out.
bool TCADApplication::GetVisibleRange(TRange3D& rng) const {
    Range3DClear(rng);
    bool any = false;
    for (TPLFile* f : Files.GetAllFiles()) {
        if (f->IsAssiciated() || !NodeShown(FileNodeByFileId(f->FileId()))) continue;
        TRange3D r{};
        if (!f->GetVisibleRange(AppSettings.FilterMode, r) || Range3DVolume(r) < LengthTolerance) continue;
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    return any;
}

// --- documents --------------------------------------------------------------------------------

std::unique_ptr<TPLFile> TCADApplication::NewDocument(TFileType ft) {
    auto doc = std::make_unique<TPLFile>(ft, FServices.Ui);
    BindDocumentOutput(*doc);
    doc->SetFileId(Files.NextId());
    return doc;
}

// The handlers hold a pointer to the application, so it must outlive the document.
void TCADApplication::BindDocumentOutput(TPLFile& doc) {
    doc.SetUi(FServices.Ui);
    doc.ToLogProcedure = [this](const std::string& s) { ToLog(s); };
    doc.ToErrorLogProcedure = [this](const std::string& s) { ToErrorLog(s); };
}

void TCADApplication::SetReadAhead(std::unique_ptr<TDrawingReadAhead> readAhead) { FReadAhead = std::move(readAhead); }

void TCADApplication::DrawReadAheadWithViews() {
    if (!FReadAhead) return;
    std::vector<TDocumentDrawing> drawings;
    // One copy of the line styles is shared by all the drawings below, so the read-ahead does not
    // depend on the live list while it draws.
    auto styles = std::make_shared<TLineStylesCollection>(AppStyles.LineStyles);
    for (IView* v : ViewsInUse()) {
        // Hidden views are passed over, and so are views tied to another file, as DrawFileTree
        // would not draw this document there.
        if (!v->IsVisible() || (v->FileId() >= 0 && v->FileId() != FReadAhead->FileId())) continue;
        TDocumentDrawing d;
        if (!v->ContentsFrameState(d.Frame)) continue;
        // As DrawFileTree draws a document that is not placed.
        d.Render = RenderSettings;
        d.Render.Scale = 1.0;
        d.LineStyles = styles;
        d.Options = v->ViewOptions();
        d.FilterMode = AppSettings.FilterMode;
        drawings.push_back(std::move(d));
    }
    FReadAhead->DrawWith(std::move(drawings));
}

// There are three outcomes: a document; null with failed unset, when the caller has to read the
// file itself; and null with failed set, when reading was tried and its messages have been passed
// on, so the caller must not try again.
std::unique_ptr<TPLFile> TCADApplication::TakeReadAhead(const std::string& fname, bool readOnly, bool& failed) {
    failed = false;
    if (!FReadAhead || FReadAhead->Path() != fname || FReadAhead->ReadOnly() != readOnly) return nullptr;
    // Moved out of the member at once, so a read-ahead serves a single open, however that ends.
    const std::unique_ptr<TDrawingReadAhead> ahead = std::move(FReadAhead);
    TDrawingReadAhead::TRead r = ahead->Take(*FServices.Ui);
    // Its elements carry the id it was read for: another document took that id meanwhile, so the
    // file is read again, and what its first reading said is left for the second one to say.
    if (ahead->FileId() != Files.NextId()) return nullptr;
    // What the reading had to say was kept until now; it is passed on in its order, to a message
    // box or to one of the two logs.
    for (const TDrawingReadAhead::TSaid& said : r.Said) {
        if (said.Box)
            FServices.Ui->ShowMessage(said.Kind, "", said.Text);
        else if (said.Error)
            ToErrorLog(said.Text);
        else
            ToLog(said.Text);
    }
    failed = !r.Doc;
    if (r.Doc) BindDocumentOutput(*r.Doc);
    // The move has to be written out, because a member of a local object is not moved implicitly
    // on return.
    return std::move(r.Doc);
}

std::string TCADApplication::DocAppCode(TPLFile& doc) {
    const TPLFileVariable* v = doc.VarList().VarByName("APPCODE");
    return v ? VarToStr(v->Value()) : std::string();
}

// OpenFile and CreateFile bind these events after loading or first saving, so what those steps
// raise does not reach the listener. The lambdas ask for FListener at each event instead of
// keeping it, since it can go before the document does.
void TCADApplication::BindDocumentEvents(TPLFile& doc) {
    // Events that arrive after the listener is gone (during the close-down) reach nobody.
    doc.OnBeforeRegisterElement = [this](std::int32_t id, std::unique_ptr<TPLElement>& e) {
        if (!FListener) return;
        // The listener gets a copy of the plain pointer: it can change the element, but pointing p
        // elsewhere has no effect, and the document keeps ownership.
        TPLElement* p = e.get();
        FListener->BeforeRegisterElement(id, p);
    };
    doc.OnRegisterElement = [this](std::int32_t id, TPLElement*& e) {
        if (FListener) FListener->RegisterElement(id, e);
    };
    doc.OnBeforeDeleteElement = [this](std::int32_t id, TPLElement*& e) {
        if (FListener) FListener->BeforeDeleteElement(id, e);
    };
    doc.OnBeforeSaveElement = [this](std::int32_t id, TPLElement*& e, bool& sub) {
        if (FListener) FListener->BeforeSaveElement(id, e, sub);
    };
    doc.OnSaveElement = [this](std::int32_t id, std::int32_t eid) {
        if (FListener) FListener->SaveElement(id, eid);
    };
    doc.OnUndoRedoData = [this](const std::string& n, std::vector<std::uint8_t>& d) {
        if (FListener) FListener->UndoRedoData(n, d);
    };
    // A change of levels goes to the application's own handler, which takes the document itself
    // and not its id.
    doc.OnChangeLevels = [this](TPLFile& f) { LevelsChanged(f); };
    doc.OnStartUndoRedoOperation = [this](std::int32_t op) {
        if (FListener) FListener->StartOperationEvent(op);
    };
    doc.OnFinishUndoRedoOperation = [this](std::int32_t op) {
        if (FListener) FListener->FinishOperationEvent(op);
    };
    doc.OnStartElementOperation = [this](TElementOperationType t, std::int32_t f, std::int32_t e) {
        if (FListener) FListener->StartElementOperationEvent(t, f, e);
    };
    doc.OnFinishElementOperation = [this](TElementOperationType t, std::int32_t f, std::int32_t e) {
        if (FListener) FListener->FinishElementOperationEvent(t, f, e);
    };
    doc.OnStartElementRepeatOperation = [this](TElementOperationType t, std::int32_t f, std::int32_t e) {
        if (FListener) FListener->StartElementRepeatOperationEvent(t, f, e);
    };
    doc.OnFinishElementRepeatOperation = [this](TElementOperationType t, std::int32_t f, std::int32_t e) {
        if (FListener) FListener->FinishElementRepeatOperationEvent(t, f, e);
    };
}

// FDocuments owns the document, while the record holds a plain pointer to it, so both must be
// dropped together, as CloseFile does. The id is read before the move, after which doc is null.
std::int32_t TCADApplication::ListDocument(std::unique_ptr<TPLFile> doc, const std::string& fname) {
    auto rec = std::make_unique<TPLFileRec>();
    rec->plFile = doc.get();
    rec->ShortName = fs::path(fname).filename().string();
    rec->Enabled = true;
    Files.AddFileRec(std::move(rec));
    const std::int32_t id = doc->FileId();
    FDocuments.push_back(std::move(doc));
    return id;
}

TFileNode* TCADApplication::AddFileNode(TFileNode* parent, TPLFile* doc, const std::string& name,
                                        const std::string& hint, const std::string& appCode) {
    TFileNode* n = parent->AddItem(false);
    n->Visible = true;
    n->FileRef = doc;
    n->Name = name;
    n->Hint = hint;
    n->AppCode = appCode;
    // Links the record back to the node, so that FileNodeByFileId can find it. The document must
    // already be listed, or this link is not made.
    if (TPLFileRec* r = Files.FileRecByFileID(doc->FileId())) r->FileNode = n;
    return n;
}

void TCADApplication::AddRecentFile(const std::string& fname) {
    // Removing the name first keeps the list free of repeats, newest first: opening c with a, b, c
    // listed gives c, a, b.
    std::erase(RFiles, fname);
    RFiles.insert(RFiles.begin(), fname);
}

// Destroys the document, so no pointer to it may be used afterwards. The comparison is by address,
// and a pointer that is not in the list changes nothing.
void TCADApplication::FreeDocument(TPLFile* doc) {
    std::erase_if(FDocuments, [doc](const std::unique_ptr<TPLFile>& d) { return d.get() == doc; });
}

std::optional<fs::path> TCADApplication::ReferencePath(const TPLFile& host, const std::string& refName) {
    if (refName.empty()) return std::nullopt;
    std::error_code ec;
    // Both folders are brought to canonical form, so that links and ".." are resolved before they
    // are compared.
    const fs::path hostDir = fs::weakly_canonical(fs::absolute(host.FileName(), ec).parent_path(), ec);
    fs::path p(refName);
    // A relative name counts from the host drawing's folder and not from the program's current
    // one.
    if (p.is_relative()) p = hostDir / p;
    p = fs::weakly_canonical(p, ec);
    if (ec || !fs::is_regular_file(p, ec)) return std::nullopt;
    // With the host in /d/plan, a file in /d/plan/sub gives "sub" and counts as inside, while one
    // in /d/other gives "../other" and leads to the question. The host's own folder gives ".". An
    // empty result, as between different roots, counts as outside.
    const fs::path rel = p.parent_path().lexically_relative(hostDir);
    const bool inside = !rel.empty() && *rel.begin() != "..";
    if (!inside) {
        const std::string text = LocStrings().L("Файл ссылки") + " \"" + p.string() + "\" " +
                                 LocStrings().L("находится вне папки чертежа. Открыть его?");
        if (FServices.Ui->Ask("", text, false) != TMessageAnswer::Yes) return std::nullopt;
    }
    return p;
}

// Opens a reference read-only and lists it, or returns -1 with nothing listed. The caller has to
// add the node and the placement. References named inside this file are not followed.
std::int32_t TCADApplication::LoadReferenceFile(const fs::path& name) {
    std::unique_ptr<TPLFile> doc = NewDocument(ft3D);
    if (!doc->LoadFromFile(name.string(), true, true)) return -1;
    doc->SetIsReference(true);
    TPLFile* d = doc.get();
    const std::int32_t id = ListDocument(std::move(doc), name.string());
    QueueElemTasks(MakeFileElemTasks(*d));
    return id;
}

std::int32_t TCADApplication::OpenFile(const std::string& fname, bool OpenInReadOnlyMode, bool /*IgnoreExist*/,
                                       bool ShowProgress) {
    bool failed = false;
    // A drawing already read ahead is used if path and mode match; otherwise it is read here.
    // Until ListDocument takes the document, a return simply discards it.
    std::unique_ptr<TPLFile> doc = TakeReadAhead(fname, OpenInReadOnlyMode, failed);
    if (failed) return -1;
    if (!doc) {
        doc = NewDocument(ft3D);
        if (!doc->LoadFromFile(fname, OpenInReadOnlyMode, ShowProgress)) return -1;
    }
    // The plain pointer is taken first, as doc is empty once ListDocument has it.
    TPLFile* d = doc.get();
    const std::int32_t id = ListDocument(std::move(doc), fname);
    const std::string appCode = DocAppCode(*d);

    TFileNode* group = FRootGroup.get();
    // The drawing can name the group it belongs in; missing groups are created on the way. Without
    // that variable it goes directly below the root.
    if (const TPLFileVariable* gp = d->VarList().VarByName("GROUPPATH"))
        if (TFileNode* g = AddGroupsInNode(FRootGroup.get(), VarToStr(gp->Value()), appCode)) group = g;
    TFileNode* node = AddFileNode(group, d, fs::path(fname).filename().string(), fname, appCode);
    BindDocumentEvents(*d);

    for (int i = 0; i < d->RefList().Count(); ++i) {
        TReference* ref = d->RefList().getItem(i);
        const std::optional<fs::path> path = ReferencePath(*d, ref->FileName);
        const std::int32_t rid = path ? LoadReferenceFile(*path) : -1;
        if (rid < 0) {
            // A reference that is refused, missing or unreadable is switched off but stays in the
            // list, and the drawing opens without it. The id of -1 tells CloseFile that there is
            // nothing to close.
            ref->isEnable = false;
            ref->FileId = -1;
            continue;
        }
        ref->isEnable = true;
        ref->FileId = rid;
        if (ref->ShortName.empty()) ref->ShortName = fs::path(ref->FileName).filename().string();
        TPLFile* rd = Files.FilebyID(rid);
        AddFileNode(node, rd, ref->ShortName, ref->FileName, appCode);
        // The host keeps the placement, and the reference gets it here because DrawFileTree reads
        // the matrix from the document it draws.
        rd->SetModifyMatrix(ref->Matrix);
        node->Expanded = true;
    }

    // A drawing with this code gets a free view to itself, and the mark then keeps it out of the
    // views without a file. If no view is free it is shown in those like the others.
    if (utf8::Upper(appCode) == "PID") {
        if (IView* v = GetUnusedView(true)) {
            v->SetFile(id, fname);
            d->SetIsAssiciated(true);
        }
    }
    if (OnChangeViews) OnChangeViews(*this);
    if (FListener) FListener->OpenFileEvent(id);
    ChangeFilesList();
    // Noted before SetActiveFile changes the answer, since both the depth and the fitting below
    // depend on whether this is the first drawing.
    const bool noActive = ActiveFile() == nullptr;
    const TRange3D range = d->GetRange();
    for (auto& v : *FViews) v->ExpandDepth(range, noActive);
    AddRecentFile(fname);
    if (noActive) {
        SetActiveFile(id);
        // The first drawing in the views is shown whole; at the start the program fits the views
        // once every drawing it was given is open.
        if (!FStarting) FitViewsInUse();
    }
    // The redraw is asked for before the waiting events are handled, so that the new drawing can
    // appear before the filter tasks are queued.
    if (FCommandManager) FCommandManager->DrawAll();
    if (!FStarting) FServices.Ui->ProcessEvents();
    QueueElemTasks(MakeFileElemTasks(*d));
    return id;
}

std::int32_t TCADApplication::CreateFile(const std::string& fname, TFileType ftype, const std::string& TemplateFile,
                                         TFileNode* Group) {
    std::error_code ec;
    const fs::path folder = fs::path(fname).parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) fs::create_directory(folder, ec);

    std::unique_ptr<TPLFile> doc = NewDocument(ftype);
    TPLFile* d = doc.get();
    // The document is listed before its file exists, so a failure further down has to take out
    // both the record and the document.
    const std::int32_t id = ListDocument(std::move(doc), fname);
    bool ok = true;
    if (TemplateFile.empty()) {
        // Without a template the drawing can start with a colour table named in the settings. A
        // failure there is reported but does not stop the creation.
        const std::string ct = GetVar("Default_ColorTable");
        if (!ct.empty()) {
            // A table that cannot be read leaves the new drawing its default colours.
            TColorTable table{};
            try {
                if (LoadColorTable(ct, table, true)) d->ChangeColorTable(table);
            } catch (const std::exception& e) {
                FServices.Ui->ShowMessage(TMessageKind::Error, "",
                                          LocStrings().L("Таблица цветов") + " \"" + ct + "\" " +
                                              LocStrings().L("не загружена") + ": " + e.what() + ". " +
                                              LocStrings().L("Используются цвета по умолчанию"));
            }
        }
        ok = d->SaveToFile(fname);
    } else {
        const std::string refused = CopyTemplate(TemplateFile, fname);
        ok = refused.empty();
        if (ok) {
            // The copy can take over the template's permissions, so one made from a read-only
            // template is given owner access to let the drawing be saved.
            fs::permissions(fname, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            d->LoadFromFile(fname, false, false);
        } else {
            FServices.Ui->ShowMessage(
                TMessageKind::Error, "",
                "Не удалось создать файл \"" + fname + "\" по шаблону \"" + TemplateFile + "\": " + refused);
        }
    }
    if (!ok) {
        // The new document is discarded; its id names no open document.
        Files.DeleteFileRec(id);
        FreeDocument(d);
        return id;
    }
    BindDocumentEvents(*d);
    d->SetLastSave(LocalTimePoint(FServices.Clock->Now()));
    // Without a given group the drawing goes to the active one, which SetFileListActiveGroup keeps
    // pointing at a group in the tree.
    AddFileNode(Group ? Group : FActiveGroup, d, fs::path(fname).filename().string(), fname, "");
    ChangeFilesList();
    AddRecentFile(fname);
    // A new drawing becomes active only if there is none; otherwise the user's current drawing
    // stays active.
    if (!ActiveFile()) SetActiveFile(id);
    QueueElemTasks(MakeFileElemTasks(*d));
    return id;
}

// The repair works on the file through a temporary document that is never listed. On success the
// file is opened anew in the ordinary way, so the repaired drawing gets its events, node and
// references like any other.
std::int32_t TCADApplication::RestoreFile(const std::string& fname) {
    TPLFile temp(ft3D, FServices.Ui);
    temp.ToErrorLogProcedure = [this](const std::string& s) { ToErrorLog(s); };
    if (!temp.Restore(fname)) return -1;
    return OpenFile(fname, false, false, true);
}

std::int32_t TCADApplication::AddReferenceFile(std::int32_t FileID, const std::string& RefFile) {
    TPLFile* host = Files.FilebyID(FileID);
    if (!host) return -1;
    std::error_code ec;
    if (!fs::is_regular_file(RefFile, ec)) return -1;
    // The reference is loaded before the host's list is touched, so a file that cannot be read
    // leaves no entry behind.
    const std::int32_t rid = LoadReferenceFile(RefFile);
    if (rid < 0) return -1;
    TPLFile* rd = Files.FilebyID(rid);
    TReference* ref = host->RefList().AddRef();
    ref->isEnable = true;
    ref->FileName = RefFile;
    ref->ShortName = fs::path(RefFile).filename().string();
    ref->FileId = rid;
    // The entry starts with the document's own placement, so the host and the reference agree from
    // the beginning.
    ref->Matrix = rd->ModifyMatrix();
    if (TFileNode* hostNode = FileNodeByFileId(FileID))
        AddFileNode(hostNode, rd, ref->ShortName, ref->FileName, DocAppCode(*rd));
    ChangeFilesList();
    if (FCommandManager) FCommandManager->DrawAll();
    FServices.Ui->ProcessEvents();
    return rid;
}

void TCADApplication::RemoveReferenceFile(std::int32_t FileID, std::int32_t RefFileID) {
    TPLFile* host = Files.FilebyID(FileID);
    if (!host) return;
    // The entry leaves the host's list before the document is closed. The id is checked again
    // because the reference may not be open, in which case only the entry goes.
    host->RefList().DeleteRef(RefFileID);
    if (Files.FilebyID(RefFileID)) CloseFile(RefFileID, false, false, false);
    ChangeFilesList();
    if (FCommandManager) FCommandManager->DrawAll();
    FServices.Ui->ProcessEvents();
}

// Works on whichever styles manager is current, so a switch has to unbind before
// AppStyles.StylesManager changes and bind after it. Otherwise the old drawing would keep calling
// the application.
void TCADApplication::BindStyleNotifications(bool bind) {
    TStylesManager* sm = AppStyles.StylesManager;
    if (!sm) return;
    const auto set = [bind](TPChangeListEvent& ev, std::function<void()> fn) { ev = bind ? std::move(fn) : nullptr; };
    set(sm->TextStyles.OnChangeList, [this] { TextStylesChanged(); });
    set(sm->DimensionStyles.OnChangeList, [this] { DimensionStylesChanged(); });
    set(sm->CalloutStyles.OnChangeList, [this] { CalloutStylesChanged(); });
    set(sm->TableCellStyles.OnChangeList, [this] { TableCellStylesChanged(); });
    set(sm->TableStyles.OnChangeList, [this] { TableStylesChanged(); });
    set(sm->ValueFormats.OnChangeList, [this] { ValueFormatsChanged(); });
}

void TCADApplication::SetActiveFile(std::int32_t FileID) {
    const auto activeId = [this] { return ActiveFile() ? ActiveFile()->FileId() : -1; };
    // Kept so that the end of the method can tell a real change of drawing from a repeated call
    // for the same one.
    const std::int32_t was = activeId();
    // A negative id means no active drawing. The listener is not asked in this case, so it cannot
    // refuse it.
    if (FileID < 0) {
        ResetActiveFileOwners();
        BindStyleNotifications(false);
        Files.SetActiveFile(nullptr);
        AppStyles.StylesManager = nullptr;
    } else {
        bool accept = true;
        // The listener can refuse the switch; nothing has been changed up to this point.
        if (FListener) FListener->BeforeChangeActiveFileEvent(FileID, accept);
        if (!accept) return;
        TPLFile* d = Files.FilebyID(FileID);
        // The active document keeps its style notifications when the id is not open.
        if (!d) return;
        BindStyleNotifications(false);
        TStylesManager& sm = d->StylesManager();
        AppStyles.StylesManager = &sm;
        // A drawing with units of its own adds them to the application's list unless the name is
        // already there. One without units takes the first of that list as both master and sub
        // unit.
        if (!sm.Units.Master.Name.empty()) {
            const auto addUnit = [this](const TDesignUnit& u) {
                if (u.Name.empty()) return;
                for (const TDesignUnit& x : AppStyles.DesignUnits)
                    if (x.Name == u.Name) return;
                AppStyles.DesignUnits.push_back(u);
            };
            addUnit(sm.Units.Master);
            addUnit(sm.Units.Sub);
        } else if (!AppStyles.DesignUnits.empty()) {
            sm.Units.Master = sm.Units.Sub = AppStyles.DesignUnits.front();
            // Master and sub are the same unit here, so the ratio between them is one.
            sm.Units.KMS = 1.0;
        }
        AppStyles.PickerColors = sm.ColorTable;
        // The chosen colour indexes stay, but their values come from the new drawing's table, as
        // the same index can be another colour there.
        GAttributes.ColorValue = sm.ColorTable[GAttributes.Color];
        GAttributes.FillColorValue = sm.ColorTable[GAttributes.FillColor];
        GAttributes.TextColorValue = sm.ColorTable[GAttributes.TextColor];
        Files.SetActiveFile(d);
        if (TFileNode* n = FileNodeByFileId(FileID)) n->MarkActiveFileOwner();
        // The set of views changes only when the kind of drawing does. Each view keeps its own
        // visible flag while hidden, so the views that were open before appear again, and the
        // closed ones stay closed.
        if (d->FileType() == ft2D && FViewWorkMode != vwOnly2D) {
            for (auto& v : FViews3D) v->SetShown(false);
            FViews = &FViews2D;
            for (auto& v : FViews2D)
                if (v->VisibleFlag()) v->SetShown(true);
            FViewWorkMode = vwOnly2D;
        } else if (d->FileType() == ft3D && FViewWorkMode == vwOnly2D) {
            for (auto& v : FViews2D) v->SetShown(false);
            FViews = &FViews3D;
            for (auto& v : FViews3D)
                if (v->VisibleFlag()) v->SetShown(true);
            FViewWorkMode = vwAll;
        }
        BindStyleNotifications(true);
        // The lists have been replaced as a whole, which raises none of their own change events,
        // so each notification is made by hand.
        TextStylesChanged();
        DimensionStylesChanged();
        CalloutStylesChanged();
        TableCellStylesChanged();
        TableStylesChanged();
        ValueFormatsChanged();
    }
    FollowActiveLevel();
    // The loop runs over a copy, because a handler may add or remove form handlers while it is
    // being called.
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeLevelsList) fe->OnChangeLevelsList(ActiveFile());
    const bool none = ActiveFile() == nullptr;
    for (auto& w : FToolWindows) {
        // Tool windows that need a drawing are closed when there is none. The other visible ones
        // refresh their style lists, and hidden windows are not told.
        if (none && w->Events.NeedFile) {
            w->Close();
        } else if (w->IsVisible()) {
            for (auto ev : {&TAppFormEvents::OnChangeTextStylesList, &TAppFormEvents::OnChangeDimensionStylesList,
                            &TAppFormEvents::OnChangeCalloutStylesList, &TAppFormEvents::OnChangeTableCellStylesList,
                            &TAppFormEvents::OnChangeTableStylesList, &TAppFormEvents::OnChangeFormatsList})
                if (w->Events.*ev) (w->Events.*ev)();
        }
    }
    // The recent files are stored at each switch. OpenFile and CreateFile add the name before they
    // come here, so a first drawing is already included. File names that hold the delimiter are
    // quoted by JoinDelimited.
    FServices.Store->WriteString(FAppSettingsRegKey, "Files", JoinDelimited(RFiles, '|'));
    if (FListener) {
        FListener->ChangeActiveFileEvent();
        FListener->ChangeTxtStylesEvent();
        FListener->ChangeDimensionStylesEvent();
        FListener->ChangeCalloutStylesEvent();
        FListener->ChangeTableCellStylesEvent();
        FListener->ChangeTableStylesEvent();
        FListener->ChangeValueFormatsEvent();
        // Sent only when the drawing really is another one, and not while the program is closing
        // down; the events above go out in either case.
        if (activeId() != was && !FFinishing) FListener->ActiveDrawingChanged();
    }
    if (FChangeActiveFile) FChangeActiveFile();
    if (FUpdateBarItemsStatus) FUpdateBarItemsStatus();
}

void TCADApplication::SaveFile(std::int32_t FileID) {
    TPLFile* d = Files.FilebyID(FileID);
    if (!d) return;
    // The listener is told first, so that what it changes in the document is still part of the
    // save.
    if (FListener) FListener->BeforeSaveFileEvent(FileID);
    d->Save();
}

void TCADApplication::SaveFileAs(std::int32_t FileID, const std::string& FullName) {
    TPLFile* d = Files.FilebyID(FileID);
    if (!d) return;
    std::string name = FullName;
    if (name.empty()) {
        const std::optional<std::string> chosen =
            FServices.Ui->SaveFileDialog("", "Quorvel Files|*.qvdr", d->FileName(), "qvdr");
        // A cancelled dialog leaves the document and its names as they were, and the listener
        // hears nothing.
        if (!chosen || chosen->empty()) return;
        name = *chosen;
    }
    if (FListener) FListener->BeforeSaveFileEvent(FileID);
    if (!d->SaveToFile(name)) return;
    // The names in the record and the tree change only after the save has succeeded, so a failed
    // save leaves them as they were.
    const std::string shortName = fs::path(name).filename().string();
    if (TPLFileRec* r = Files.FileRecByFileID(FileID)) {
        r->ShortName = shortName;
        if (r->FileNode) {
            r->FileNode->Name = shortName;
            r->FileNode->Hint = d->FileName();
        }
    }
    ChangeFilesList();
    // The same drawing stays active, but its name may have changed, so the listener is told as if
    // it had been switched.
    if (FListener) FListener->ChangeActiveFileEvent();
}

void TCADApplication::CloseFile(std::int32_t FileID, bool DeleteEmptyParent, bool SilentMode, bool /*NotSave*/) {
    TPLFile* d = Files.FilebyID(FileID);
    if (!d) return;
    // A reference that leads back to a drawing whose close is under way ends there.
    if (!FClosingFiles.insert(FileID).second) return;
    // The destructor takes the id out again on every way out, the refused close included;
    // otherwise the drawing could not be closed later.
    struct TClosing {
        std::set<std::int32_t>& Set;
        std::int32_t Id;
        ~TClosing() { Set.erase(Id); }
    } const closing{FClosingFiles, FileID};
    // The veto comes first: a document that stays open keeps its references and its view.
    bool accept = true;
    if (FListener) FListener->BeforeCloseFileEvent(FileID, accept);
    if (!accept) return;

    // Goes from the end, so that entries removed meanwhile do not shift the ones still to come.
    // References are closed before their host, while its list can still be read.
    for (int i = d->RefList().Count() - 1; i >= 0; --i) {
        const TReference* ref = d->RefList().getItem(i);
        if (ref && ref->FileId != -1) CloseFile(ref->FileId, false, false, false);
    }
    if (d->IsAssiciated())
        if (IView* v = FindAssociatedView(FileID)) {
            // The drawing's own view is given back to the common content and gets its numbered
            // caption again.
            v->SetFile(-1, "");
            v->SetCaption(LocStrings().L("Вид") + " " + std::to_string(v->ViewId()) +
                          (v->Kind() == TViewKind::View2D ? " (2D)" : ""));
        }
    if (OnChangeViews) OnChangeViews(*this);

    // Silent closing saves without asking. Otherwise only "Yes" saves, and any other answer lets
    // the changes go; the close itself continues either way.
    if (d->isNeedSave() && !Files.NotSaveFiles) {
        if (SilentMode) {
            SaveFile(FileID);
        } else {
            const std::string text = "Файл \"" + d->FileName() + "\" не сохранен. Сохранить?";
            if (FServices.Ui->Ask("", LocStrings().L(text), false) == TMessageAnswer::Yes) SaveFile(FileID);
        }
    }
    // A neighbour takes over before the record is removed, while the indexes still hold. Of three
    // drawings, closing the second activates the third, and closing the third activates the
    // second. The last one left gives way to none.
    if (ActiveFile() == d) {
        const std::int32_t n = Files.Count();
        const std::int32_t i = Files.FileIndex(FileID);
        if (n == 1)
            SetActiveFile(-1);
        else if (i == n - 1)
            SetActiveFile(Files.FileRecByIndex(i - 1)->plFile->FileId());
        else
            SetActiveFile(Files.FileRecByIndex(i + 1)->plFile->FileId());
    }
    TFileNode* node = FileNodeByFileId(FileID);
    // The tasks are made while the elements can still be listed. They hold only ids, so they can
    // be queued after the document is gone, and the filter then finds the file closed.
    std::vector<std::unique_ptr<TElemTask>> tasks = MakeFileElemTasks(*d);
    Files.DeleteFileRec(FileID);
    if (Files.ActiveFile() == d) Files.SetActiveFile(nullptr);
    FreeDocument(d);
    // The drawings that refer to it let its id go: a later drawing may be given the same id.
    for (std::int32_t i = 0; i < Files.Count(); ++i)
        if (TPLFile* host = Files.FileRecByIndex(i)->plFile)
            for (int r = 0; r < host->RefList().Count(); ++r)
                if (TReference* ref = host->RefList().getItem(r); ref && ref->FileId == FileID) ref->FileId = -1;
    if (node) {
        // The document has been freed, so the node must not point at it while DeleteNode goes
        // through the tree.
        node->FileRef = nullptr;
        DeleteNode(node, DeleteEmptyParent, false);
    }
    ChangeFilesList();
    QueueElemTasks(std::move(tasks));
    // The drawing leaves every view at once.
    if (FCommandManager && !FFinishing) FCommandManager->DrawAll();
}

void TCADApplication::CompressFile(std::int32_t FileId) {
    TPLFile* d = Files.FilebyID(FileId);
    if (!d) return;
    // Compressing ends in a save, so an edit the user declines to save cannot be compressed:
    // "No" leaves the file on disk and the document as they are.
    if (d->isNeedSave()) {
        const std::string text = "Файл \"" + d->FileName() + "\" не сохранен. Сохранить?";
        const TMessageAnswer answer = FServices.Ui->Ask("", LocStrings().L(text), true);
        // Cancelling ends without a message, unlike "No", which is answered with the reason.
        if (answer == TMessageAnswer::Cancel) return;
        if (answer != TMessageAnswer::Yes) {
            FCommandManager->InfoMessage(LocStrings().L("Сжатие файла неудачно") + ": " +
                                         LocStrings().L("изменения не сохранены, файл не изменен"));
            return;
        }
        SaveFile(FileId);
        // SaveFile returns nothing, so whether it worked is read from the document, which would
        // still ask to be saved.
        if (d->isNeedSave()) {
            FCommandManager->InfoMessage(LocStrings().L("Сжатие файла неудачно") + ": " +
                                         LocStrings().L("файл не сохранен"));
            return;
        }
    }
    // The save is tried only if compressing succeeded, and success is reported only when both did.
    if (d->Compress() && d->Save()) {
        FCommandManager->InfoMessage(LocStrings().L("Сжатие файла успешно завершено"));
    } else {
        FCommandManager->InfoMessage(LocStrings().L("Сжатие файла неудачно"));
    }
}

// The settings are written before anyone is told. Handlers get the root of the tree, and the
// listener comes after the forms.
void TCADApplication::ChangeFilesList() {
    WriteLinesSettings();
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeFilesList) fe->OnChangeFilesList(FRootGroup.get());
    if (FListener) FListener->ChangeFileList();
}

void TCADApplication::ChangeContentSelection(std::int32_t sel_count) {
    // As in ChangeFilesList, a copy of the handlers is walked so that a handler can change the
    // list.
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeSelection) fe->OnChangeSelection(sel_count);
    if (FListener) FListener->ChangeSelection(sel_count);
}

void TCADApplication::ChangeSnapModes() {
    for (TAppFormEvents* fe : std::vector<TAppFormEvents*>(FFormEventsHandlers))
        if (fe->OnChangeSnapModes) fe->OnChangeSnapModes();
    // Tool windows hold their events apart from the form handlers, so they are told separately.
    NotifyToolWindows(&TAppFormEvents::OnChangeSnapModes);
    if (FListener) FListener->ChangeSnapModes();
}

// --- filter tasks -------------------------------------------------------------------------------

std::vector<std::unique_ptr<TElemTask>> TCADApplication::MakeFileElemTasks(TPLFile& doc) {
    std::vector<std::unique_ptr<TElemTask>> tasks;
    if (!FilterList_) return tasks;
    std::int32_t id = 0;
    if (!doc.FirstElement(id, false)) return tasks;
    do {
        // An id without an element ends the walk, and the tasks made so far are still returned.
        if (!doc.GetElement(id)) break;
        tasks.push_back(std::make_unique<TElemTask>(doc.FileId(), id));
    } while (doc.NextElement(id, false));
    return tasks;
}

void TCADApplication::QueueElemTasks(std::vector<std::unique_ptr<TElemTask>> tasks) {
    // Without a filter the tasks are simply freed with the vector, so callers need not check
    // first.
    if (!FilterList_ || !FilterTaskList_) return;
    for (auto& t : tasks) FilterTaskList_->AddTask(std::move(t), false);
}

void TCADApplication::QueueFilterElementTask(std::int32_t FileId, std::int32_t EId) {
    if (FilterList_ && FilterTaskList_) FilterTaskList_->AddTask(std::make_unique<TElemTask>(FileId, EId), false);
}

bool TCADApplication::ProcessFilterTask() {
    // Without a filter there is nothing to process, which is answered in the same way as finished
    // work.
    if (!FilterList_) return true;
    // The namespace has to be written, because the method's own name hides the free function.
    return cvp::ProcessFilterTask(*FilterStructList_, *FilterTaskList_, *FilterList_,
                                  [this](const std::string& s) { ToErrorLog(s); });
}

void TCADApplication::CreateFilterList() {
    FilterList_ = std::make_unique<TPFilterList>();
    // Elements are looked up by their ids each time and not kept as pointers, so a task can
    // outlive its element; a closed file or a deleted element gives null.
    FilterList_->FindElement = [this](std::int32_t fileId, std::int32_t eid) -> TPLElement* {
        TPLFile* f = Files.FilebyID(fileId);
        return f ? f->GetElement(eid) : nullptr;
    };
    FilterList_->FileOpen = [this](std::int32_t fileId) { return Files.FileIndex(fileId) >= 0; };
    FilterTaskList_ = std::make_unique<TTaskList>();
    FilterStructList_ = std::make_unique<TTaskList>();
    // Both task lists share one handler: anything queued in either sets the filter list to work
    // again.
    FilterTaskList_->OnQueued = FilterStructList_->OnQueued = [this] {
        if (FilterList_) FilterList_->isWork = true;
    };
}

}  // namespace cvp
