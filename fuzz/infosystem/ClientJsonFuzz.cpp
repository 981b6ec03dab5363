// Server answers as the client reads them: error messages (code, caption, text, detail) and the
// object, path and viewer forms of a search answer. Only the client's own errors may leave a reader.
#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsExceptionManager.h"
#include "infosystem/uQsObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace cvp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t code = 0;
    std::string caption, message;
    (void)TQsExceptionManager::ParseExceptionMessage(text, code, caption, message);
    (void)TQsExceptionManager::ChangeHeader(text, "h");
    (void)TQsExceptionManager::ChangeMessage(text, "m");

    TQsJson so = TQsJson::parse(text, nullptr, false, true);
    if (so.is_discarded()) return 0;
    try {
        (void)TOstrand::BuildObjectInfo(so, true);
        (void)QsHasChildren(so);
        TQsObjectPath path(so, true);
        TQsViewerList viewers(so);
        (void)viewers.GetCharacteristicAttributes();
    } catch (const cvp::Exception&) {
        // The client's own error for an answer it cannot use.
    }
    return 0;
}
