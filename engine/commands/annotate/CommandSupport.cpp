#include "engine/commands/annotate/CommandSupport.h"

#include "engine/annotation/NamedObject.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLElement.h"
#include "infrastructure/uloc.h"

#include <QComboBox>

namespace cvp {

QString Tr(const char* text) { return QString::fromStdString(LocStrings().L(text)); }

double CommandVariable(TCommandManager& cm, const char* name, double fallback) {
    TPLVariable* v = cm.CommandsSettings.VarByName(name);
    return v ? VarToDouble(v->Value()) : fallback;
}

std::int32_t RegisterNewElement(TPLFile& file, const std::string& operation, std::unique_ptr<TPLElement> element) {
    const std::int32_t op = file.StartUndoRedoOperation(LocStrings().L(operation));
    const std::int32_t obj = file.SaveUndoRedoBeforeOperation(op, otNewElement, 0);
    const std::int32_t id = file.RegisterElement(element);
    file.SaveUndoRedoAfterOperation(op, obj, id);
    file.FinishUndoRedoOperation(op);
    return id;
}

void ChangeElement(TPLFile& file, const std::string& operation, TPLElement& element, TElementOperationType type,
                   bool withSubElements, const std::function<void()>& change) {
    const std::int32_t id = element.ID();
    const std::int32_t op = file.StartUndoRedoOperation(LocStrings().L(operation));
    const std::int32_t obj = file.SaveUndoRedoBeforeOperation(op, type, id);
    change();
    file.SaveElement(element, withSubElements);
    file.SaveUndoRedoAfterOperation(op, obj, id);
    file.FinishUndoRedoOperation(op);
}

TPLElement* TopOwnerOf(TPLElement* e) {
    while (e && e->Owner()) e = e->Owner();
    return e;
}

bool InActiveFile(TCADApplication& app, const TPLElement& e) {
    TPLFile* f = app.ActiveFile();
    if (f && e.FileId() == f->FileId()) return true;
    app.CommandManager().InfoMessage(NotInActiveFile);
    return false;
}

void FillStyleList(QComboBox& list, const TNamedObjectsCollection& styles) {
    const QSignalBlocker b(&list);
    list.clear();
    list.addItem(Tr("<без стиля>"));
    for (int i = 1; i < styles.Count(); ++i) list.addItem(QString::fromStdString(styles.GetObjectName(i)));
    const auto& active = styles.ActiveObject();
    const std::string name = active ? active->Name() : std::string();
    list.setCurrentIndex(name.empty() ? 0 : std::max(0, list.findText(QString::fromStdString(name))));
}

std::string StyleOfEntry(const QComboBox& list, int index) {
    return index <= 0 ? std::string() : list.itemText(index).toStdString();
}

}  // namespace cvp
