#pragma once
// `TQsObj`: the common base of everything the information-system client builds
// (objects, lists, file contents, models, attribute values, structure entities):
// an identity, a display name, application data by key and a tag. Also the
// comparisons of loosely typed values that change tracking and class choice use.
#include "infosystem/QsJson.h"
#include "infosystem/QsVariant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace cvp {

// The text of a value: texts as they stand, integers in decimal, numbers with
// the shortest exact form, Booleans as "True"/"False", date-times as the REST
// text, Null as "".
std::string QsVariantToText(const TQsVariant& value);
// A value as a user reads it: a number on its 15 significant digits ("423.2", not
// "423.20000000000005"), anything else as QsVariantToText gives it.
std::string QsVariantShownText(const TQsVariant& value);
// Variant equality: numbers and date-times compare by value across their kinds,
// texts exactly, Null only equals Null.
bool QsVariantEquals(const TQsVariant& a, const TQsVariant& b);
// -1, 0, 1 for ordered kinds (numbers and date-times by value, texts by bytes);
// false in `comparable` when the two cannot be ordered.
int QsVariantCompare(const TQsVariant& a, const TQsVariant& b, bool& comparable);
// A number held by the value (integers, numbers, date-times, Booleans), else absent.
bool QsVariantNumber(const TQsVariant& value, double& number);

class TQsObj {
public:
    TQsObj(TQsVariant aGuid, std::string aName);
    virtual ~TQsObj();
    TQsObj(const TQsObj&) = delete;
    TQsObj& operator=(const TQsObj&) = delete;

    const TQsVariant& guid() const { return fGuid; }
    // The identity as text (GUID texts as they stand, integer ids in decimal).
    std::string guidText() const { return QsVariantToText(fGuid); }
    const std::string& name() const { return fName; }
    int32_t internalType() const { return fInternalType; }
    void SetInternalType(int32_t value) { fInternalType = value; }

    // {"guid", "name", "internalType", "dataDict"}.
    TQsJson asSO() const { return ReadAsSO(); }

    // Application data by key; the pointers are not owned.
    void* GetData(const std::string& alias) const;
    void SetData(const std::string& alias, void* value);

    bool isGuid(const std::string& alias) const { return GetIsGuid(alias); }

    virtual TQsJson ReadAsSO() const;
    // True when the facade resolves the alias to this very entity.
    virtual bool GetIsGuid(const std::string& alias) const;

protected:
    TQsVariant fGuid;
    std::string fName;
    std::unique_ptr<std::map<std::string, void*>> dataDict;
    int32_t fInternalType = 0;
};

}  // namespace cvp
