#include "workspace/uCustomRoom.h"

#include "infosystem/uOstrand.h"
#include "infrastructure/CvLogs.h"
#include "platform/Format.h"
#include "workspace/uSearchStrings.h"

namespace cvp {

std::string TCustomRoom::ElementsAlias() const { return "Поиск элементов ОИАЭ " + guidText(); }

bool TCustomRoom::LoadElements() {
    TOstrandGuard guard;
    std::string alias = ElementsAlias();
    FElements = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
    if (FElements) return true;
    try {
        std::string filters = ElementClassesFilter();
        std::string definition = Format(R"({"Mode": 0, "Filters": [{"Type": 4, "Value": "%s"}%s%s], "Conditions": []})",
                                        guidText(), filters.empty() ? "" : ", ", filters);
        Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass::Of<TSearchElements>(), alias, definition, "");
        FElements = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
        return FElements != nullptr;
    } catch (const std::exception& e) {
        Log::Exception("TCustomRoom.LoadElements", &e);
        return false;
    }
}

void TCustomRoom::ExportToQuorvel(TContentType contentType) {
    TQsObject::ExportToQuorvel(contentType);
    FExported = true;
}

}  // namespace cvp
