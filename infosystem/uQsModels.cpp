#include "infosystem/uQsModels.h"

#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsFileContent.h"
#include "platform/Format.h"

namespace cvp {

TQsModel::TQsModel(int64_t aId, std::string aName, int32_t aContentType, std::string aContentTypeName)
    : TQsObj(aId, std::move(aName)), fContentType(aContentType), fContentTypeName(std::move(aContentTypeName)) {}

TQsModel* TQsModel::Create(int64_t aId, const std::string& aName, int32_t aContentType,
                           const std::string& aContentTypeName) {
    return Ostrand().AddEntity(std::make_unique<TQsModel>(aId, aName, aContentType, aContentTypeName));
}

int64_t TQsModel::id() const {
    const auto* value = std::get_if<int64_t>(&fGuid);
    return value ? *value : 0;
}

void TQsModel::GetContentInfo() {
    TOstrandGuard guard;
    TQsJson answer = Ostrand().RunRequest(ApiGetModelContent, QsApiTail::ModelContent(id()));
    fContentInfo = answer.dump();
    std::string message = answer.is_object() ? QsJsonText(answer, "Message") : std::string();
    if (!message.empty()) throw Exception(Format("Ошибка чтения модели id = %d с сообщением:\r\"%s\"", id(), message));
}

std::shared_ptr<ITList<TFileContent*>> TQsModel::k3mbFileContents() {
    TOstrandGuard guard;
    GetContentInfo();
    auto result = std::make_shared<TITList<TFileContent*>>();
    TQsJson files = TQsJson::parse(fContentInfo, nullptr, false);
    if (files.is_array())
        for (const auto& description : files)
            if (TFileContent* file = Ostrand().LoadFileContent(description)) result->AddItem(file);
    return result;
}

}  // namespace cvp
