#include "engine/forms/ManagerControls.h"

#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"

#include <QMenu>

namespace cvp {

void AddMenuEntries(QMenu& menu, std::initializer_list<TMenuEntry> entries) {
    for (const TMenuEntry& e : entries) {
        if (!e.Action) {
            menu.addSeparator();
            continue;
        }
        *e.Action = menu.addAction(QString::fromStdString(LocStrings().L(e.Caption)));
    }
}

TFilesListFollower::TFilesListFollower(std::function<void()> changed) : FEvents(std::make_unique<TAppFormEvents>()) {
    FEvents->OnChangeFilesList = [changed = std::move(changed)](void*) { changed(); };
    if (TCADApplication* app = CADApplication()) app->AddFormEventsHanler(FEvents.get());
}

TFilesListFollower::~TFilesListFollower() {
    if (TCADApplication* app = CADApplication()) app->DeleteFormEventsHanler(FEvents.get());
}

}  // namespace cvp
