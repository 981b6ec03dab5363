#pragma once
// The structure of one `Ostrand` server as the facade reads it at every connection:
// classes `TQsCls`, attributes `TQsAtt`, attribute types `TQsAttType`, groups
// `TQsAttGroup`, units of measure `TQsAttUnitMeasure`, and the viewers of a class.
// Each entity's `Create` builds it and hands it to the facade's store, which owns it;
// the facade resolves aliases (GUID text, id text or name) to them.
//
// Attribute types: 1 number, 2 string, 3 date, 4 time, 5 date and time, 6 text,
// 7 file, 8 object link, 9 object collection, 10 link collection, 15 template.
#include "infosystem/QsJson.h"
#include "infosystem/uAdditionalGenerics.h"
#include "infosystem/uQsCore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TQsAtt;
class TQsCls;

namespace QsAttType {
constexpr int32_t Number = 1;
constexpr int32_t String = 2;
constexpr int32_t Date = 3;
constexpr int32_t Time = 4;
constexpr int32_t DateTime = 5;
constexpr int32_t Text = 6;
constexpr int32_t File = 7;
constexpr int32_t ObjectLink = 8;
constexpr int32_t ObjectCollection = 9;
constexpr int32_t LinkCollection = 10;
constexpr int32_t Template = 15;
}  // namespace QsAttType

// Constraint kinds of an attribute: 1 lists class GUIDs, 3 object-root GUIDs.
using TQsConstraints = TDictionaryTListOfValues<int32_t, std::string>;

class TQsAttType : public TQsObj {
public:
    TQsAttType(int32_t aId, std::string aName, bool aSupportsUnits, bool aIsScalar);
    static TQsAttType* Create(int32_t aId, const std::string& aName, bool aSupportsUnits, bool aIsScalar);

    const std::vector<TQsAtt*>& atts() const { return fAtts; }
    bool supportsUnits() const { return fSupportsUnits; }
    bool isScalar() const { return fIsScalar; }
    int32_t typeNumber() const;
    void AddAtt(TQsAtt* att) { fAtts.push_back(att); }
    bool GetIsGuid(const std::string& alias) const override;

private:
    std::vector<TQsAtt*> fAtts;
    bool fIsScalar = false;
    bool fSupportsUnits = false;
};

// Groups and units of measure carry the server's integer id (-1: none).
class TQsAttGroup : public TQsObj {
public:
    TQsAttGroup(int64_t aId, std::string aName);
    static TQsAttGroup* Create(int64_t aId, const std::string& aName);
    const std::vector<TQsAtt*>& atts() const { return fAtts; }
    void AddAtt(TQsAtt* att) { fAtts.push_back(att); }

private:
    std::vector<TQsAtt*> fAtts;
};

class TQsAttUnitMeasure : public TQsObj {
public:
    TQsAttUnitMeasure(int64_t aId, std::string aName);
    static TQsAttUnitMeasure* Create(int64_t aId, const std::string& aName);
    const std::vector<TQsAtt*>& atts() const { return fAtts; }
    void AddAtt(TQsAtt* att) { fAtts.push_back(att); }

private:
    std::vector<TQsAtt*> fAtts;
};

enum TQsViewerType : uint8_t { vtCharacteristics, vt3DModel, vtCollection, vtContextSearch };

class TQsViewer {
public:
    explicit TQsViewer(const TQsJson& so);
    const std::string& Caption() const { return FCaption; }
    const std::string& Icon() const { return FIcon; }
    const std::string& ID() const { return FID; }
    TQsViewerType NameType() const { return FNameType; }
    const std::vector<std::string>& Attributes() const { return FAttributes; }

private:
    std::string FCaption, FIcon, FID;
    TQsViewerType FNameType = vtCharacteristics;
    std::vector<std::string> FAttributes;
};

class TQsViewerList {
public:
    explicit TQsViewerList(const TQsJson& soArray);
    const std::vector<std::unique_ptr<TQsViewer>>& Items() const { return fItems; }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // The attributes of the first characteristics viewer; empty when there is none.
    std::vector<std::string> GetCharacteristicAttributes() const;

private:
    std::vector<std::unique_ptr<TQsViewer>> fItems;
};

// The class icon: 0 `ciObject` for any name not known, 1..98 the server's icon
// names "icon-adapter" .. "icon-window" in their fixed order.
using TQsClassIcon = uint8_t;
constexpr TQsClassIcon ciObject = 0;
constexpr TQsClassIcon ciWindow = 98;
TQsClassIcon QsClassIconOf(const std::string& iconName);
// "ciObject", "ciAdapter", ..., "ciWindow".
std::string QsClassIconName(TQsClassIcon icon);

class TQsCls : public TQsObj {
public:
    TQsCls(const std::string& aGuid, const std::string& aName, const std::string& aIcon, std::string aParentGuid,
           int32_t aLevel, const TQsJson& aViewers);
    static TQsCls* Create(const std::string& aGuid, const std::string& aName, const std::string& aIcon,
                          const std::string& aParentGuid, int32_t aLevel, const TQsJson& aViewers);

    const std::string& ParentGuid() const { return fParentGuid; }
    const std::vector<TQsCls*>& Childs() const { return FChilds; }
    int32_t Level() const { return FLevel; }
    TQsClassIcon Icon() const { return FIcon; }
    // Looked up through the facade at every read; null for a top class.
    TQsCls* Parent() const;
    // Attribute -> inherited from the parent class, in the order the class got them.
    const std::vector<std::pair<TQsAtt*, bool>>& Atts() const { return FAtts; }
    bool HasAtt(const TQsAtt* att) const;
    bool IsInherited(const TQsAtt* att) const;
    const TQsViewerList& Viewers() const { return *FViewers; }
    // The attribute of this class for the alias, or null.
    TQsAtt* GetAtt(const std::string& alias) const;
    TQsAtt* Att(const std::string& alias) const { return GetAtt(alias); }

    void MarkInherited(TQsAtt* att);
    void LinkToParent();
    bool GetIsGuid(const std::string& alias) const override;

private:
    std::string fParentGuid;
    std::vector<TQsCls*> FChilds;
    int32_t FLevel = 0;
    TQsClassIcon FIcon = ciObject;
    std::vector<std::pair<TQsAtt*, bool>> FAtts;
    std::unique_ptr<TQsViewerList> FViewers;
};

class TQsAtt : public TQsObj {
public:
    TQsAtt(const std::string& aGuid, const std::string& aName, const std::string& aClsGuid, int32_t aAttType,
           int64_t aAttGroupId, int64_t aAttUnitMeasureId, std::unique_ptr<TQsConstraints> attConstraints);
    static TQsAtt* Create(const std::string& aGuid, const std::string& aName, const std::string& aClsGuid,
                          int32_t aAttType, int64_t aAttGroupId, int64_t aAttUnitMeasureId,
                          std::unique_ptr<TQsConstraints> attConstraints);

    TQsAttType* attTypeObj() const { return fAttTypeObj; }
    // The type number; 0 when the type is unknown.
    int32_t attType() const;
    TQsAttGroup* attGroupObj() const { return fAttGroupObj; }
    TQsAttUnitMeasure* attUnitMeasureObj() const { return fAttUnitMeasureObj; }
    const std::vector<TQsCls*>& clss() const { return fClss; }
    const TQsConstraints& constraints() const { return *fConstraints; }
    // The first value of a constraint kind, empty when none.
    std::string FirstConstraint(int32_t kind) const;

    void AddCls(TQsCls* aCls);
    bool GetIsGuid(const std::string& alias) const override;

private:
    std::vector<TQsCls*> fClss;
    TQsAttGroup* fAttGroupObj = nullptr;
    TQsAttUnitMeasure* fAttUnitMeasureObj = nullptr;
    TQsAttType* fAttTypeObj = nullptr;
    std::unique_ptr<TQsConstraints> fConstraints;
};

}  // namespace cvp
