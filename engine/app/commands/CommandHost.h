#pragma once
// What the command framework (listener, command manager, shortcuts, plug-ins) needs of the
// application object, as one interface: the application object implements it; tests implement it
// with fakes. The element questions at the end stand in for the element model's own operations
// (kind, id, names, styles, grips) and are answered by it.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cvp {

class IAppUi;
class IClock;
class IView;
class TPLHandle;
class TPLListener;
class TCommandManager;
class TShortCutsManager;

// The resident snapping command, as the listener uses it.
class ISnapAid {
public:
    virtual ~ISnapAid() = default;
    // Computes the tentative point for a click of the tentative button.
    virtual void TentativePoint(IView* view, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                                const TVector3D& pt) = 0;
    // The active snap point, when there is one.
    virtual bool ActiveSnapPoint(TVector3D& pt) const = 0;
};

// The resident drawing aid, as the listener and the command manager use it.
class IDrawAid {
public:
    virtual ~IDrawAid() = default;
    virtual void Reset() = 0;
    virtual void Start() = 0;
    // Set while a typed point is delivered as a data click.
    virtual void SetKeyInPoint(bool value) = 0;
};

class ICommandHost {
public:
    virtual ~ICommandHost() = default;

    // The parts of the framework and the seams.
    virtual TPLListener& Listener() = 0;
    virtual TCommandManager& CommandManager() = 0;
    virtual TShortCutsManager& ShortCutsManager() = 0;
    virtual IAppUi& Ui() = 0;
    virtual const IClock& Clock() const = 0;

    // Application state.
    virtual std::string DefaultCommand() const = 0;  // the key-in run as the default command
    virtual TViewWorkMode ViewWorkMode() const = 0;
    virtual bool HasActiveFile() const = 0;
    virtual bool TestModuleCode(const std::string& code) const = 0;  // true for "" or a loaded module
    virtual bool CatalogConnected() const = 0;
    virtual bool ModelConnected() const = 0;
    virtual void SetBarItemStatus(const std::string& cmd, bool enabled) = 0;

    // The error log, newest line first: a line inserted at the top as given, and the flag that
    // the log received lines.
    virtual void InsertErrorLogLine(const std::string& line) = 0;
    virtual void SetErrorsExist() = 0;

    // The views, 3D ones first; null entries are not allowed.
    virtual std::vector<IView*> Views() const = 0;
    virtual ISnapAid* Snapper() = 0;  // null when not running
    virtual IDrawAid* DrawAssistant() = 0;

    // The active document: the id of its one selected element (false unless exactly one is
    // selected); undo and redo (false when there was nothing to do); the grips.
    virtual bool SingleSelectedElement(std::int32_t& eid) = 0;
    virtual bool UndoActiveFile() = 0;
    virtual bool RedoActiveFile() = 0;
    virtual void ClearHandles() = 0;
    // Fetches the grips of an element of the active document; false when it no longer exists.
    virtual bool FetchHandles(std::int32_t eid) = 0;

    // Gives a document about to be saved its "GROUPPATH" and "APPCODE" variables from its node in
    // the file tree (nothing when the file or its node is missing).
    virtual void SetFileTreeVariables(std::int32_t FileId) = 0;
    // Queues an element task for the dynamic filters (nothing without a filter list).
    virtual void QueueFilterElementTask(std::int32_t FileId, std::int32_t EId) = 0;
    // The content layers: whether the point-cloud layer is active, and their dynamics drawing.
    virtual bool CloudContentActive() const = 0;
    virtual void DrawContentDynamics(IView* view) = 0;
    // The selected elements of every open document.
    virtual std::vector<TPLElement*> SelectedElements() = 0;

    // Element questions.
    virtual std::int32_t ElementId(const TPLElement& e) const = 0;
    virtual TElementType ElementKind(const TPLElement& e) const = 0;
    virtual std::string ElementTypeDisplayName(TElementType kind) const = 0;
    // A port's name or a cell's name; "" for other kinds.
    virtual std::string ElementName(const TPLElement& e) const = 0;
    virtual THandleType HandleKind(const TPLHandle& h) const = 0;
    virtual TPLElement* HandleElement(const TPLHandle& h) const = 0;
    // Binds the element to the active style set.
    virtual void ApplyActiveStyles(TPLElement& e) = 0;

    // What the dynamic list and highlighted elements are drawn with: the application's render
    // settings, and the modification matrix of an open document that uses one (false otherwise).
    virtual const TRenderSettings& DrawRenderSettings() const = 0;
    virtual bool FileModifyMatrix(std::int32_t FileId, TMatrix4x4D& m) const = 0;
};

}  // namespace cvp
