#pragma once
// `TQsModel`: one model of an object (content type 1 a 3D model, 2 a 2D model)
// made of store files, whose content list comes from "/models". Models live in the
// facade's model store, one per id; objects only refer to them.
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uQsCore.h"

#include <memory>
#include <string>

namespace cvp {

class TFileContent;

class TQsModel : public TQsObj {
public:
    TQsModel(int64_t aId, std::string aName, int32_t aContentType, std::string aContentTypeName);
    // Builds the model and registers it in the facade's model store.
    static TQsModel* Create(int64_t aId, const std::string& aName, int32_t aContentType,
                            const std::string& aContentTypeName);

    int32_t contentType() const { return fContentType; }
    const std::string& contentTypeName() const { return fContentTypeName; }
    const std::string& contentInfo() const { return fContentInfo; }
    int64_t id() const;

    // Reads the content list; an answer with "Message" raises the model-read error.
    void GetContentInfo();
    // The store files, read from the server at every call.
    std::shared_ptr<ITList<TFileContent*>> k3mbFileContents();

private:
    int32_t fContentType = 0;
    std::string fContentTypeName;
    std::string fContentInfo;
};

}  // namespace cvp
