#include "engine/commands/annotate/TextEditor.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/ToolWindows.h"

namespace cvp {

TTextEditor* TTextEditor::Of(TCADApplication& app) {
    return dynamic_cast<TTextEditor*>(app.GetDialogForm("TFormTextDialog", true));
}

void TTextEditor::Release(const void* holder) {
    if (holder != FHolder) return;
    FHolder = nullptr;
    OnEdit = nullptr;
    On_Close = nullptr;
    Released();
}

}  // namespace cvp
