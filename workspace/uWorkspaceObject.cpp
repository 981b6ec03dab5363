/*
 * Implements what the workspace kinds share: flags for selection and focus, writes to the
 * information system, the object's web page and a one-off coloured drawing. The two ShownBy
 * methods connect a kind's own `Select` with the workspace selection, the stored flags and the
 * application's handles, and they do so in a fixed order. Both do nothing until the object is
 * loaded. The web page opener is one setting for the whole process, and the selection and the
 * application may be absent, which the code tolerates.
 */
#include "workspace/uWorkspaceObject.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/elements/PLElement.h"
#include "infosystem/uQsAuth.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/MessageBus2.h"
#include "platform/PercentEncode.h"
#include "platform/Process.h"
#include "platform/Utf8.h"
#include "workspace/uCvWorkspaceSelection.h"

namespace cvp {
namespace {

// Returns a reference so that the setter can assign through it. An empty function means the
// default handler is used.
std::function<bool(const std::string&)>& WebPageOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// Blocks the caller while it waits for the child process. Only a wait result of 0 counts as
// success.
bool OpenWithDefaultHandler(const std::string& url) {
    int error = 0;
    const pid_t pid = SpawnProcess("xdg-open", {url}, error);
    if (pid < 0) return false;
    return WaitChild(pid, 10000) == 0;
}

// `typeid` on a reference to a polymorphic object gives the run-time type, so the message names
// the derived kind that lacks the operation, in the compiler's own spelling.
[[noreturn]] void Abstract(const TWorkspaceObject& o, const char* operation) {
    throw EAbstractError(std::string("Abstract error: ") + typeid(o).name() + "." + operation);
}

}  // namespace

TQsObject* TWorkspaceObject::Room() { return GetQsObjectLink("site"); }
void TWorkspaceObject::SetRoom(TQsObject* room) { SetQsObjectLink("site", room); }

// Focus implies selection but not the reverse: passing false leaves `FSelected` as it was. The
// handles are cleared for both values.
void TWorkspaceObject::SetFocused(bool Value) {
    FFocused = Value;
    if (Value) FSelected = true;
    if (TCADApplication* app = CADApplication()) app->ClearHandles();
}

// These are ordinary virtual methods rather than pure ones, so a kind that leaves one out still
// compiles and fails only when that operation is called.
void TWorkspaceObject::Select(bool) { Abstract(*this, "Select"); }
void TWorkspaceObject::Load(TPLFile*) { Abstract(*this, "Load"); }
void TWorkspaceObject::RemoveFromFile() { Abstract(*this, "RemoveFromFile"); }
void TWorkspaceObject::SetLayers() { Abstract(*this, "SetLayers"); }
void TWorkspaceObject::FitCallout(IView*, TPLFile*) { Abstract(*this, "FitCallout"); }
void TWorkspaceObject::Draw(IView*, const TVector4F&) { Abstract(*this, "Draw"); }

void TWorkspaceObject::DeleteFromQS() {
    // Sent before the deletion, so that receivers get a reference to an object that has not been
    // deleted yet.
    MessageBus().Send<TWorkspaceObject>(*this);
    TQsObject::DeleteFromQS();
}

std::string TWorkspaceObject::WebPageUrl() const {
    if (name() == "Collection Item") return std::string();
    std::string base = TQsAuth::GetInstance().BaseUrl();
    const std::string lower = utf8::Lower(base);
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return std::string();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/objects?id=" + PercentEncode(guidText());
}

bool TWorkspaceObject::GoToWebPage() const {
    const std::string url = WebPageUrl();
    if (url.empty()) return false;
    const auto& opener = WebPageOpener();
    return opener ? opener(url) : OpenWithDefaultHandler(url);
}

// Passing an empty function brings back the default handler.
void TWorkspaceObject::SetWebPageOpener(std::function<bool(const std::string&)> opener) {
    WebPageOpener() = std::move(opener);
}

void TWorkspaceObject::SetSelectedShownBy(const char* cls, bool Value) {
    if (!FLoaded) return;
    TTraceRec trace =
        Log::TraceMethod(std::string(cls) + ".SetSelected(" + guidText() + ", " + (Value ? "-1" : "0") + ")");
    Select(Value);
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectObject(this, Value);
    // The qualified name bypasses virtual dispatch. An override of `SetSelected` that calls this
    // helper would otherwise call itself without end.
    TWorkspaceObject::SetSelected(Value);
}

void TWorkspaceObject::SetFocusedShownBy(const char* cls, TPLElement* element, bool Value) {
    if (!FLoaded) return;
    TTraceRec trace =
        Log::TraceMethod(std::string(cls) + ".SetFocused(" + guidText() + ", " + (Value ? "-1" : "0") + ")");
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (Value) {
        if (selection) selection->SetFocusedObject(this);
        Select(true);
        if (selection) selection->SelectObject(this, true);
    } else if (selection) {
        // Losing focus does not deselect: neither `Select(false)` nor a deselection in the
        // workspace selection is issued, and the selected flag stays set.
        selection->SetFocusedObject(nullptr);
    }
    // the base clears the grips: the element's come after it
    TWorkspaceObject::SetFocused(Value);
    if (Value && element)
        if (TCADApplication* app = CADApplication()) element->GetHandles(app->Handles);
}

// Inside a running batch the value is only set, and closing the batch is left to whoever opened
// it. Otherwise this write forms a batch of its own.
void TWorkspaceObject::WriteValue(const std::string& alias, const TQsVariant& value) {
    if (IsUpdating()) {
        SetValue(alias, value);
        return;
    }
    BeginUpdate();
    SetValue(alias, value);
    EndUpdate();
}

void TWorkspaceObject::WriteLink(const std::string& alias, TQsObject* value) {
    if (IsUpdating()) {
        SetQsObjectLink(alias, value);
        return;
    }
    BeginUpdate();
    SetQsObjectLink(alias, value);
    EndUpdate();
}

void DrawElementInColor(IView* aView, TPLElement* aElement, const TVector4F& aColor) {
    TCADApplication* app = CADApplication();
    if (!aView || !aElement || !app) return;
    // `Draw` takes no colour, so the element's own colour and alpha are changed for the call and
    // put back afterwards. An element with alpha 0.3 is drawn at 1.0 and then returns to 0.3.
    const TVector4F color = aElement->ColorValue();
    const float alpha = aElement->AlphaValue();
    aElement->SetColorValue(aColor);
    aElement->SetAlphaValue(1.0f);
    aElement->Draw(app->RenderSettings, aView->ViewOptions(), false, true);
    aElement->SetColorValue(color);
    aElement->SetAlphaValue(alpha);
}

}  // namespace cvp
