#include "infosystem/uQsObject.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsApi.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsExceptionManager.h"
#include "infosystem/uQsFileContent.h"
#include "infosystem/uQsK3mb.h"
#include "infosystem/uQsModels.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/ScopeGuard.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>

namespace cvp {

namespace {

TQsObject::TExportHook& ExportHook() {
    static TQsObject::TExportHook hook;
    return hook;
}

// A member that holds something: not null, no empty object, array or text.
bool HasContent(const TQsJson& value) {
    if (value.is_null()) return false;
    if ((value.is_object() || value.is_array() || value.is_string()) && value.empty()) return false;
    return !value.is_string() || !value.get_ref<const std::string&>().empty();
}

bool ParseInt64(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

std::string Trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Date and time fields of a date-time number (seconds, no milliseconds).
void SplitDateTime(double value, int& y, int& mo, int& d, int& h, int& mi, int& s) {
    std::string text = QsDateTimeToText(value);
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
}

THeaders NoBodyHeaders() { return MakeRequestHeaders({"Content-Length: 0"}, true); }

}  // namespace

bool QsHasChildren(const TQsJson& so) {
    if (!so.is_object()) return false;
    auto it = so.find("HasChildren");
    if (it == so.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    return !text.empty() && !utf8::SameText(text, "false");
}

// ---- TAttValue ------------------------------------------------------------------------------

TAttValue::TAttValue(TQsObject* aObject, TQsAtt* aAttr, TQsVariant aValue, std::string aSoString)
    : TQsObj(static_cast<int64_t>(aAttr ? aAttr->attType() : 0), aAttr ? aAttr->guidText() : std::string()),
      fAttr(aAttr),
      fQsObject(aObject),
      fRemoteValue(std::move(aValue)),
      fRemoteSoString(std::move(aSoString)) {}

void TAttValue::SetLocalValue(const TQsVariant& value) {
    fQsObject->RegisterChange(fAttr, fRemoteValue, value, false);
    fLocalValue = value;
    fLocalOwn = true;
    if (!fQsObject->isUpdating) fQsObject->UploadChangesToQs();
}

void TAttValue::SetRemoteValue(TQsVariant&& value) {
    if (!fIsSilentRemoteUpdate) fQsObject->RegisterChange(fAttr, fRemoteValue, value, true);
    fRemoteValue = std::move(value);
    fLocalOwn = false;
}

void TAttValue::ApplyRemoteSO(const TQsJson* valueSO, bool silent) {
    fIsSilentRemoteUpdate = silent;
    if (valueSO && valueSO->is_null()) valueSO = nullptr;
    TQsVariant value = ConvertToVariant(fAttr->attType(), valueSO);
    if (fAttr->attType() == QsAttType::File) {
        // A replaced file leaves the local cache; the same file read again stays cached.
        std::string forgotten;
        const TQsVariant* olds[] = {&fRemoteValue, &localValue()};
        for (const TQsVariant* old : olds) {
            if (QsIsNull(*old) || QsVariantEquals(*old, value)) continue;
            std::string id = QsVariantToText(*old);
            if (id == forgotten) continue;
            Ostrand().ForgetFileContent(id);
            forgotten = id;
        }
    }
    SetRemoteValue(std::move(value));
    // The text of the value; most values read again are unchanged, and their text is kept.
    thread_local std::string text;
    text.clear();
    if (valueSO) QsJsonDump(*valueSO, text);
    if (text != fRemoteSoString) fRemoteSoString = text;
    fLocalSoOwn = false;
    fIsSilentRemoteUpdate = false;
}

TQsJson TAttValue::UploadValue() const {
    const TQsVariant& local = localValue();
    if (QsIsNull(local)) return nullptr;
    switch (fAttr->attType()) {
        case QsAttType::Number: {
            if (const auto* d = std::get_if<double>(&local)) return *d;
            if (const auto* i = std::get_if<int64_t>(&local)) return *i;
            if (const auto* b = std::get_if<bool>(&local)) return static_cast<int64_t>(*b ? -1 : 0);
            if (const auto* t = std::get_if<TQsDateTime>(&local)) return t->Value;
            std::string text = QsVariantToText(local);
            int64_t i = 0;
            double d = 0;
            if (ParseInt64(text, i)) return i;
            if (ParseDouble(text, d)) return d;
            return nullptr;
        }
        case QsAttType::String:
        case QsAttType::Text: return QsVariantToText(local);
        case QsAttType::Date:
        case QsAttType::Time:
        case QsAttType::DateTime: return DateTimeToSoDateTime(fAttr->attType(), local);
        case QsAttType::File: {
            TQsJson parsed = TQsJson::parse(localSoString(), nullptr, false);
            return parsed.is_discarded() ? TQsJson(nullptr) : parsed;
        }
        case QsAttType::ObjectLink: {
            std::string guid = QsVariantToText(local);
            TQsObject* linked = Ostrand().GetQsObject(guid);
            TQsJson link = TQsJson::object();
            link["Id"] = guid;
            link["Name"] = linked ? linked->name() : std::string();
            return link;
        }
        default: return nullptr;
    }
}

TQsJson TAttValue::AsUploadSO() const {
    TQsJson so = TQsJson::object();
    so["Id"] = fAttr->guidText();
    so["Type"] = fAttr->attType();
    so["Name"] = "forvalidation";
    so["Value"] = UploadValue();
    return so;
}

TQsVariant TAttValue::ConvertToVariant(int32_t attType, const TQsJson* valueSO) {
    if (!valueSO || valueSO->is_null()) return {};
    const TQsJson& v = *valueSO;
    switch (attType) {
        case QsAttType::Number: {
            if (v.is_number_integer()) return v.get<int64_t>();
            if (v.is_number()) return v.get<double>();
            std::string text = v.is_string() ? v.get<std::string>() : v.dump();
            int64_t i = 0;
            double d = 0;
            if (ParseInt64(text, i)) return i;
            if (ParseDouble(text, d)) return d;
            return {};
        }
        case QsAttType::String:
        case QsAttType::Text: return v.is_string() ? v.get<std::string>() : v.dump();
        case QsAttType::Date:
        case QsAttType::Time:
        case QsAttType::DateTime: {
            std::string copy;
            const std::string* text = v.is_string() ? &v.get_ref<const std::string&>() : &(copy = v.dump());
            if (text->rfind("0001-01-01", 0) == 0) {
                copy = *text;
                copy.replace(0, 10, "2010-01-01");
                text = &copy;
            }
            TQsVariant date = SoDateTimeToDateTime(*text);
            if (QsIsNull(date)) return {};
            double value = std::get<TQsDateTime>(date).Value;
            if (attType == QsAttType::DateTime) return TQsDateTime{value};
            return value;
        }
        case QsAttType::File:
        case QsAttType::ObjectLink: {
            if (v.is_string())  // a bare GUID
                return v.get<std::string>();
            std::string id = QsJsonText(v, "Id");
            return id.empty() ? TQsVariant() : TQsVariant(id);
        }
        default: return {};
    }
}

namespace {

// The canonical forms "YYYY-MM-DD" and "YYYY-MM-DDThh:mm:ss" (a fraction or zone after them
// dropped), read without the scanner; false for any other text.
bool CanonicalDateTime(std::string_view text, TDateTimeParts& parts) {
    if (auto cut = text.find_first_of("Zz."); cut != std::string_view::npos) text = text.substr(0, cut);
    if (text.size() != 10 && text.size() != 19) return false;
    auto digits = [&text](std::size_t at, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    parts = TDateTimeParts{0, 0, 0, 0, 0, 0, 0};
    if (!digits(0, 4, parts.Year) || text[4] != '-' || !digits(5, 2, parts.Month) || text[7] != '-' ||
        !digits(8, 2, parts.Day))
        return false;
    if (text.size() == 19 &&
        (!(text[10] == 'T' || text[10] == 't' || text[10] == ' ') || !digits(11, 2, parts.Hour) || text[13] != ':' ||
         !digits(14, 2, parts.Minute) || text[16] != ':' || !digits(17, 2, parts.Second)))
        return false;
    return true;
}

}  // namespace

TQsVariant TAttValue::SoDateTimeToDateTime(const std::string& soDateTime) {
    TDateTimeParts canonical{};
    if (CanonicalDateTime(soDateTime, canonical)) {
        const TDateTimeParts& p = canonical;
        if (p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31 || p.Hour > 23 || p.Minute > 59 || p.Second > 59)
            return {};
        return TQsDateTime{EncodeDateTime(canonical)};
    }
    std::string text = soDateTime;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (auto z = text.find('Z'); z != std::string::npos) text.resize(z);
    if (auto dot = text.find('.'); dot != std::string::npos) text.resize(dot);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    if (n != 3 && n != 6 && n != 7) return {};
    if (n >= 4 && sep != 'T' && sep != ' ') return {};
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return {};
    TDateTimeParts parts{y, mo, d, h, mi, s, 0};
    return TQsDateTime{EncodeDateTime(parts)};
}

std::string TAttValue::DateTimeToSoDateTime(int32_t dtType, const TQsVariant& dtValue) {
    double value = 0;
    if (const auto* text = std::get_if<std::string>(&dtValue)) {
        TQsVariant parsed = SoDateTimeToDateTime(*text);
        if (!QsIsNull(parsed)) value = std::get<TQsDateTime>(parsed).Value;
    } else {
        QsVariantNumber(dtValue, value);
    }
    int y, mo, d, h, mi, s;
    SplitDateTime(value, y, mo, d, h, mi, s);
    if (dtType == QsAttType::Time) {
        int ty, tmo, td, th, tmi, ts;
        SplitDateTime(NowDateTime(), ty, tmo, td, th, tmi, ts);
        y = ty;
        mo = tmo;
        d = td;
    }
    if (dtType == QsAttType::Date) h = mi = s = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", y, mo, d, h, mi, s);
    return buf;
}

// ---- TQsObject ------------------------------------------------------------------------------

TQsObject::TQsObject(const TQsObjectArgs& args)
    : TQsObj(args.Id, args.Name), fAsTempObject(args.AsTempObject), FOwner(std::make_unique<TQsObjectOwner>()) {
    fCls = args.ClassGuid.empty() ? nullptr : Ostrand().GetCls(args.ClassGuid);
    if (!fCls) return;
    fValueOrder.reserve(fCls->Atts().size());
    for (const auto& [att, inherited] : fCls->Atts()) {
        switch (att->attType()) {
            case QsAttType::ObjectCollection:
                fObjects[att] = std::make_unique<TQsObjCollectionObjects>(this, att);
                break;
            case QsAttType::LinkCollection:
                fObjectLinks[att] = std::make_unique<TQsObjCollectionLinks>(this, att);
                break;
            case QsAttType::Template: break;
            default: {
                if (fValues.try_emplace(att, this, att, TQsVariant(), std::string()).second) fValueOrder.push_back(att);
            }
        }
    }
}

TQsObject::~TQsObject() = default;

TQsObject* TQsObject::Create(const TQsObjectClass& objectClass, const TQsObjectArgs& args) {
    TQsObjectArgs lasting = args;
    lasting.AsTempObject = false;
    std::unique_ptr<TQsObject> object =
        objectClass.IsAssigned() ? objectClass.Instantiate(lasting) : std::make_unique<TQsObject>(lasting);
    TQsObject* raw = Ostrand().AddEntity(std::move(object));
    if (args.AttsSO) raw->LoadAttributesFromSO(args.AttsSO);
    raw->FinishCreating();
    return raw;
}

std::unique_ptr<TQsObject> TQsObject::CreateTemp(const TQsObjectClass& objectClass, const TQsObjectArgs& args) {
    TQsObjectArgs temp = args;
    temp.AsTempObject = true;
    std::unique_ptr<TQsObject> object =
        objectClass.IsAssigned() ? objectClass.Instantiate(temp) : std::make_unique<TQsObject>(temp);
    if (args.AttsSO) object->LoadAttributesFromSO(args.AttsSO);
    object->FinishCreating();
    return object;
}

TQsAtt* TQsObject::GetAtt(const std::string& alias) const { return fCls ? fCls->GetAtt(alias) : nullptr; }

TAttValue* TQsObject::GetAttValue(const std::string& alias) const {
    TQsAtt* att = GetAtt(alias);
    if (!att) return nullptr;
    auto it = fValues.find(att);
    // A value holder is changed through a const object, as the holder pointers always were.
    return it == fValues.end() ? nullptr : const_cast<TAttValue*>(&it->second);
}

TQsVariant TQsObject::GetValue(const std::string& alias) const {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() < 1 || holder->att()->attType() > 8) return {};
    return holder->localValue();
}

void TQsObject::SetValue(const std::string& alias, const TQsVariant& attValue) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder) return;
    int32_t type = holder->att()->attType();
    if (type < 1 || type > 6) return;
    TQsVariant value = attValue;
    if (type >= QsAttType::Date && type <= QsAttType::DateTime)
        if (const auto* text = std::get_if<std::string>(&attValue)) value = TAttValue::SoDateTimeToDateTime(*text);
    holder->SetLocalValue(value);
}

TQsObject* TQsObject::GetQsObjectLink(const std::string& alias) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() != QsAttType::ObjectLink || QsIsNull(holder->localValue())) return nullptr;
    std::string guid = QsVariantToText(holder->localValue());
    if (TQsObject* cached = Ostrand().GetQsObject(guid)) return cached;
    return Ostrand().QsGetQsObject(guid);
}

TQsObject* TQsObject::GetQsObjectLinkActual(const std::string& alias) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() != QsAttType::ObjectLink) return nullptr;
    QsRefresh();
    return GetQsObjectLink(alias);
}

void TQsObject::SetQsObjectLink(const std::string& alias, TQsObject* value) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() != QsAttType::ObjectLink) return;
    holder->SetLocalValue(value ? TQsVariant(value->guidText()) : TQsVariant());
}

TFileContent* TQsObject::GetFileContent(const std::string& alias) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() != QsAttType::File || QsIsNull(holder->localValue())) return nullptr;
    TQsJson description = TQsJson::parse(holder->localSoString(), nullptr, false);
    if (description.is_discarded() || !description.is_object()) return nullptr;
    return Ostrand().LoadFileContent(description);
}

void TQsObject::SetFileContent(const std::string& alias, std::unique_ptr<TFileContent> value) {
    TOstrandGuard guard;
    TAttValue* holder = GetAttValue(alias);
    if (!holder || holder->att()->attType() != QsAttType::File) return;
    if (value) {
        const std::string& result = value->uploadResultSOString();
        if (!result.empty()) {
            TQsJson upload = TQsJson::parse(result, nullptr, false);
            holder->SetLocalSoString(result);
            holder->SetLocalValue(upload.is_object() ? TQsVariant(QsJsonText(upload, "TempToken")) : TQsVariant());
        }
    } else {
        holder->SetLocalValue(TQsVariant());
        holder->SetLocalSoString(std::string());
    }
}

void TQsObject::BeginUpdate() { isUpdating = true; }

void TQsObject::EndUpdate() {
    TOstrandGuard guard;
    isUpdating = false;
    UploadChangesToQs();
}

TArrayOfString TQsObject::GetAttValueAliases() const {
    TArrayOfString aliases;
    for (TQsAtt* att : fValueOrder) aliases.push_back(att->guidText());
    return aliases;
}

std::vector<TQsAtt*> TQsObject::PendingAtts() const {
    std::vector<TQsAtt*> result;
    for (TQsAtt* att : fValueOrder)
        if (modifiedAtts.count(att)) result.push_back(att);
    return result;
}

bool TQsObject::IsObjectClass(const TQsObjectClass& objectClass) const {
    return objectClass.IsAssigned() && typeid(*this) == objectClass.Type();
}

void TQsObject::RegisterChange(TQsAtt* attribute, const TQsVariant& originalValue, const TQsVariant& newValue,
                               bool remote) {
    if (isCreating) return;
    bool changed = !QsVariantEquals(newValue, originalValue);
    TQsVariant previous;
    auto it = modifiedAtts.find(attribute);
    if (it != modifiedAtts.end()) {
        previous = it->second;
        if (!changed || remote)
            modifiedAtts.erase(it);
        else
            it->second = newValue;
    } else {
        previous = originalValue;
        if (changed && !remote) modifiedAtts[attribute] = newValue;
    }
    AttValueChanged(attribute, originalValue, previous, newValue, remote);
}

void TQsObject::UploadChangesToQs() {
    TOstrandGuard guard;
    if (fAsTempObject || modifiedAtts.empty()) return;
    TQsJson body = TQsJson::array();
    for (TQsAtt* att : PendingAtts()) body.push_back(fValues.at(att).AsUploadSO());
    TQsJson answer = Ostrand().RunRequest(ApiPutObjectAttributes, QsApiTail::Attributes(guidText()), body.dump());
    if (!answer.is_array()) return;
    for (const auto& element : answer) {
        TQsAtt* att = GetAtt(QsJsonText(element, "Id"));
        if (!att) continue;
        auto holder = fValues.find(att);
        if (holder == fValues.end()) continue;
        const TQsJson* value = nullptr;
        if (element.is_object()) {
            auto it = element.find("Value");
            if (it != element.end()) value = &*it;
        }
        holder->second.ApplyRemoteSO(value, true);
        modifiedAtts.erase(att);
    }
}

template <class TCollection>
TCollection* TQsObject::CollectionOf(std::map<TQsAtt*, std::unique_ptr<TCollection>>& store, int32_t type,
                                     const std::string& alias, bool onlyWhenNotCached, bool read) {
    TOstrandGuard guard;
    TQsAtt* att = GetAtt(alias);
    if (!att) TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::WrongAttReference);
    auto it = store.find(att);
    if (att->attType() != type || it == store.end())
        TQsExceptionManager::GetInstance().RaiseException(QsErrorCode::WrongAttType);
    if (read && (!onlyWhenNotCached || !it->second->isCashed())) it->second->QsRefresh();
    return it->second.get();
}

TQsObjCollectionLinks* TQsObject::GetLinksCollection(const std::string& alias) {
    return CollectionOf(fObjectLinks, QsAttType::LinkCollection, alias, false);
}

TQsObjCollectionObjects* TQsObject::GetObjectsCollection(const std::string& alias) {
    return CollectionOf(fObjects, QsAttType::ObjectCollection, alias, false);
}

TQsObjCollectionObjects* TQsObject::GetObjectsCollectionLoaded(const std::string& alias) {
    return CollectionOf(fObjects, QsAttType::ObjectCollection, alias, true);
}

TQsObjCollectionLinks* TQsObject::GetLinksCollectionLoaded(const std::string& alias) {
    return CollectionOf(fObjectLinks, QsAttType::LinkCollection, alias, true);
}

void TQsObject::RefreshLinksCollections(const std::vector<TQsObject*>& objects, const std::string& alias) {
    TOstrandGuard guard;
    std::vector<TQsObjCollection*> collections;
    for (TQsObject* object : objects)
        collections.push_back(
            object->CollectionOf(object->fObjectLinks, QsAttType::LinkCollection, alias, true, false));
    TQsObjCollection::RefreshAll(collections);
}

void TQsObject::SetCollectionsKnownEmpty() {
    TOstrandGuard guard;
    for (auto& [att, links] : fObjectLinks) links->SetKnownEmpty();
    for (auto& [att, objects] : fObjects) objects->SetKnownEmpty();
}

void TQsObject::QsRefresh() {
    TOstrandGuard guard;
    std::string guid = guidText();
    if (guid.empty() || guid == kQsNilGuid) return;
    Ostrand().QsGetQsObject(guid);
}

void TQsObject::DeleteFromQS() {
    TOstrandGuard guard;
    Ostrand().RunRequest(ApiDeleteObject, QsApiTail::Id(guidText()));
}

void TQsObject::SetName(const std::string& value) {
    TOstrandGuard guard;
    if (fAsTempObject) return;
    TQsJson answer =
        Ostrand().RunRequest(ApiChangeName, QsApiTail::Name(guidText(), value), std::nullopt, NoBodyHeaders());
    if (QsJsonText(answer, "Result") == "Ok") fName = value;
}

void TQsObject::ChangeParent(TQsObject* newParent) {
    TOstrandGuard guard;
    if (fAsTempObject || !newParent) return;
    Ostrand().RunRequest(ApiChangeParent, QsApiTail::Parent(guidText(), newParent->guidText()), std::nullopt,
                         NoBodyHeaders());
}

void TQsObject::SetExportHook(TExportHook hook) { ExportHook() = std::move(hook); }

void TQsObject::ExportToQuorvel(TContentType contentType) {
    if (ExportHook())
        ExportHook()(this, contentType);
    else
        TQsK3mb::GetInstance().ExportToQuorvel(this, contentType);
}

bool TQsObject::GetIsGuid(const std::string& alias) const { return Ostrand().GetQsObject(alias) == this; }

void TQsObject::WndProc(TQsMessage& message) {
    if (message.Msg == kQsMsgRemoveObject) Ostrand().RemoveEntity(this);  // frees this object
}

void TQsObject::AttValueChanged(TQsAtt*, const TQsVariant&, const TQsVariant&, const TQsVariant&, bool) {}

// ---- JSON steps -----------------------------------------------------------------------------

void TQsObject::LoadAttributesFromSO(const TQsJson* attsSO) {
    const TQsJson::object_t* members =
        attsSO && attsSO->is_object() ? attsSO->get_ptr<const TQsJson::object_t*>() : nullptr;
    const std::size_t count = members ? members->size() : 0;
    std::size_t next = 0;
    // The non-empty member of an attribute, or null. The server sends the members of an
    // object in one order: the search starts after the member found last.
    auto memberOf = [&](TQsAtt* att) -> const TQsJson* {
        if (count == 0) return nullptr;
        std::string text;
        const std::string* key = std::get_if<std::string>(&att->guid());
        if (!key) key = &(text = att->guidText());
        for (std::size_t n = 0, i = next; n < count; ++n, i = i + 1 == count ? 0 : i + 1) {
            const auto& [name, value] = *(members->begin() + static_cast<std::ptrdiff_t>(i));
            if (name != *key) continue;
            next = i + 1 == count ? 0 : i + 1;
            return HasContent(value) ? &value : nullptr;
        }
        return nullptr;
    };
    for (auto& [att, collection] : fObjectLinks)
        if (!memberOf(att)) collection->ClearList();
    for (auto& [att, collection] : fObjects)
        if (!memberOf(att)) collection->ClearList();
    for (TQsAtt* att : fValueOrder) {
        const TQsJson* member = memberOf(att);
        const TQsJson* value = nullptr;
        if (member && member->is_object()) {
            auto it = member->find("Value");
            if (it != member->end()) value = &*it;
        }
        fValues.at(att).ApplyRemoteSO(value, false);
    }
}

void TQsObject::LoadDatesFromSO(const TQsJson& objectSO) {
    for (auto [member, target] :
         {std::pair{"CreationDate", &FCreateDate}, std::pair{"ModificationDate", &FModifiedDate}}) {
        std::string text = QsJsonText(objectSO, member);
        if (text.empty()) continue;
        TQsVariant date = TAttValue::SoDateTimeToDateTime(text);
        if (!QsIsNull(date)) *target = std::get<TQsDateTime>(date).Value;
    }
}

void TQsObject::LoadOwnerFromSO(const TQsJson* ownerSO) {
    if (!ownerSO || !ownerSO->is_object()) return;
    int32_t id = 0;
    auto it = ownerSO->find("Id");
    if (it != ownerSO->end() && it->is_number_integer()) id = it->get<int32_t>();
    FOwner->Set(id, QsJsonText(*ownerSO, "Name"));
}

void TQsObject::LoadModelLinks(const TQsJson* modelLinksSO) {
    if (!modelLinksSO || !modelLinksSO->is_array() || modelLinksSO->empty()) {
        fModelsLinks.reset();
        fContentTypes.reset();
        return;
    }
    fModelsLinks = std::make_unique<TDictionaryTListOfValues<TQsModel*, int64_t>>();
    fContentTypes = std::make_unique<TDictionaryTListOfValues<TContentType, TQsModel*>>();
    for (const auto& element : *modelLinksSO) {
        if (!element.is_object() || !element.contains("Id") || !element["Id"].is_number_integer()) continue;
        int64_t id = element["Id"].get<int64_t>();
        TQsModel* model = Ostrand().GetQsModel(std::to_string(id));
        if (!model) {
            int32_t contentType = 0;
            std::string contentTypeName;
            if (auto ct = element.find("ContentType"); ct != element.end() && ct->is_object()) {
                if (ct->contains("Id") && (*ct)["Id"].is_number_integer()) contentType = (*ct)["Id"].get<int32_t>();
                contentTypeName = QsJsonText(*ct, "Name");
            }
            model = TQsModel::Create(id, QsJsonText(element, "Name"), contentType, contentTypeName);
        }
        if (auto ids = element.find("Ids"); ids != element.end() && ids->is_array())
            for (const auto& link : *ids)
                if (link.is_number_integer()) fModelsLinks->AddValue(model, link.get<int64_t>());
        fContentTypes->AddValue(model->contentType(), model);
    }
}

std::vector<TQsModel*> TQsObject::ModelsOf(TContentType contentType) const {
    if (!fContentTypes) return {};
    const auto* models = fContentTypes->TryGetValue(contentType);
    return models ? *models : std::vector<TQsModel*>();
}

std::vector<int64_t> TQsObject::ModelLinksOf(TQsModel* model) const {
    if (!fModelsLinks) return {};
    const auto* links = fModelsLinks->TryGetValue(model);
    return links ? std::vector<int64_t>(links->begin(), links->end()) : std::vector<int64_t>();
}

std::shared_ptr<ITList<int64_t>> TQsObject::GetModelLinks(TContentType contentType) const {
    auto result = std::make_shared<TITList<int64_t>>();
    for (TQsModel* model : ModelsOf(contentType))
        if (const auto* links = fModelsLinks->TryGetValue(model)) result->AddItems(*links);
    return result;
}

std::shared_ptr<ITList<TFileContent*>> TQsObject::GetModelFileContents(TContentType contentType) const {
    auto result = std::make_shared<TITList<TFileContent*>>();
    for (TQsModel* model : ModelsOf(contentType)) {
        std::shared_ptr<ITList<TFileContent*>> files = model->k3mbFileContents();
        result->AddItems(files->list());
    }
    return result;
}

std::string TQsObject::ModelIdText(TContentType contentType) const {
    std::string text;
    for (TQsModel* model : ModelsOf(contentType)) {
        if (!text.empty()) text += "_";
        text += model->guidText();
    }
    return text;
}

// ---- copies -----------------------------------------------------------------------------------

TPreparedNewQsObject* TQsObject::Clone(const std::string& aName, bool includeAllAttVals) {
    return Clone(aName, includeAllAttVals ? GetAttValueAliases() : TArrayOfString(), TArrayOfString());
}

TPreparedNewQsObject* TQsObject::Clone(const std::string& aName, const TArrayOfString& listOfAttValAliases,
                                       const TArrayOfString& excludelistOfAttValAliases) {
    TOstrandGuard guard;
    std::string name = aName.empty() ? fName : aName;
    TPreparedNewQsObject* prepared = Ostrand().PrepareNewQsObject(name, fCls, parent());
    ScopeFail cancel([prepared] { prepared->CancelCreation(); });
    prepared->CopyAttValuesFrom(this, listOfAttValAliases, excludelistOfAttValAliases);
    return prepared;
}

void TQsObject::CopyAttValuesFrom(TQsObject* donorObject, const TArrayOfString& listOfAttValAliases,
                                  const TArrayOfString& excludeListOfAttValAliases) {
    TOstrandGuard guard;
    if (!donorObject) return;
    std::set<std::string> excluded(excludeListOfAttValAliases.begin(), excludeListOfAttValAliases.end());
    for (const std::string& alias : listOfAttValAliases) {
        if (excluded.count(alias)) continue;
        TAttValue* holder = GetAttValue(alias);
        if (!holder) continue;
        switch (holder->att()->attType()) {
            case QsAttType::File: {
                if (QsIsNull(donorObject->GetValue(alias))) {
                    SetFileContent(alias, nullptr);
                    break;
                }
                TFileContent* donorFile = donorObject->GetFileContent(alias);
                if (!donorFile || !donorFile->hasData())
                    break;  // the donor's file cannot be read: the receiver keeps its own
                SetFileContent(alias, TFileContent::UploadContent(donorFile->fileName(), donorFile->data()));
                break;
            }
            case QsAttType::ObjectLink: SetQsObjectLink(alias, donorObject->GetQsObjectLink(alias)); break;
            default: SetValue(alias, donorObject->GetValue(alias));
        }
    }
}

// ---- relations --------------------------------------------------------------------------------

void TQsObject::GetChildrenInfo(std::vector<TQsRelationInfo>& list) const {
    Ostrand().GetObjectChildrenInfo(guidText(), &list);
}

void TQsObject::GetParentsInfo(std::vector<TQsRelationInfo>& list) const {
    Ostrand().GetObjectParentsInfo(guidText(), &list);
}

// ---- TQsParentsReuse -----------------------------------------------------------------------------

namespace {
thread_local TQsParentsReuse* tParentsReuse = nullptr;
}  // namespace

TQsParentsReuse::TQsParentsReuse() : fChanges(ApiChangeCount()) {
    if (!tParentsReuse) {
        tParentsReuse = this;
        fOwner = true;
    }
}

TQsParentsReuse::~TQsParentsReuse() {
    if (fOwner) tParentsReuse = nullptr;
}

TQsParentsReuse* TQsParentsReuse::Active() { return tParentsReuse; }

void TQsParentsReuse::Check() {
    const std::uint64_t now = ApiChangeCount();
    if (now == fChanges) return;
    fAncestors.clear();
    fRead.clear();
    fChanges = now;
}

const std::vector<std::string>* TQsParentsReuse::Find(const std::string& guid) {
    Check();
    auto it = fAncestors.find(guid);
    return it == fAncestors.end() ? nullptr : &it->second;
}

bool TQsParentsReuse::AllRead(const std::vector<std::string>& guids) {
    Check();
    return std::all_of(guids.begin(), guids.end(), [this](const std::string& g) { return fRead.count(g) > 0; });
}

void TQsParentsReuse::Keep(const std::string& guid, std::vector<std::string> ancestors, std::uint64_t changes) {
    if (ApiChangeCount() != changes) return;  // something may have changed while it was read
    Check();
    fRead.insert(ancestors.begin(), ancestors.end());
    fAncestors[guid] = std::move(ancestors);
}

// ---- relations, continued -------------------------------------------------------------------------

namespace {

// The objects of the GUIDs from the store, or nothing when one of them has left it.
std::optional<std::vector<TQsObject*>> StoredObjects(const std::vector<std::string>& guids) {
    std::vector<TQsObject*> objects;
    objects.reserve(guids.size());
    for (const std::string& g : guids) {
        TQsObject* object = Ostrand().GetQsObject(g);
        if (!object) return std::nullopt;
        objects.push_back(object);
    }
    return objects;
}

}  // namespace

void TQsObject::LoadRelations(bool children) {
    std::string guid = guidText();
    if (guid.empty() || (!children && guid == kQsNilGuid)) return;
    auto& target = children ? fChildrens : fParents;
    if (!target) target = std::make_unique<std::vector<TQsObject*>>();
    TQsParentsReuse* reuse = children ? nullptr : TQsParentsReuse::Active();
    if (reuse)
        if (const std::vector<std::string>* kept = reuse->Find(guid))
            if (std::optional<std::vector<TQsObject*>> objects = StoredObjects(*kept)) {
                *target = std::move(*objects);
                AddServerRoot(*target);
                return;
            }
    const std::uint64_t changes = ApiChangeCount();
    target->clear();
    std::vector<TQsRelationInfo> entries;
    if (children)
        Ostrand().GetObjectChildrenInfo(guid, &entries);
    else
        Ostrand().GetObjectParentsInfo(guid, &entries);
    std::vector<std::string> guids;
    for (const auto& entry : entries) guids.push_back(entry.param1);
    if (!children && !guids.empty()) guids.pop_back();  // the object itself
    std::optional<std::vector<TQsObject*>> known;
    if (reuse && !entries.empty() && reuse->AllRead(guids)) known = StoredObjects(guids);
    if (known) {
        *target = std::move(*known);
    } else if (!guids.empty()) {
        // One search per page of GUIDs: a search naming them all would be sent again with every
        // page of its answer, quadratic in the number of relations.
        std::map<std::string, TQsObject*, TQsCaseInsensitiveLess> found;
        for (std::size_t from = 0; from < guids.size(); from += TOstrand::kPageSize) {
            const auto first = guids.begin() + static_cast<std::ptrdiff_t>(from);
            const auto last =
                guids.begin() + static_cast<std::ptrdiff_t>(std::min(guids.size(), from + TOstrand::kPageSize));
            if (auto definition = TSearchDef::ByObjectGuids(std::vector<std::string>(first, last))) {
                auto list = Ostrand().QsGetQsObjectListBySearch(*definition, false);
                for (TQsObject* object : list->list()) found[object->guidText()] = object;
            }
        }
        for (const auto& g : guids) {
            auto it = found.find(g);
            if (it == found.end())
                throw Exception(Format("Связанный объект \"%s\" объекта \"%s\" не найден.", g, guid));
            target->push_back(it->second);
        }
    }
    if (!children) {
        if (reuse && !entries.empty()) {  // a path read names the object itself at least
            std::vector<std::string> kept;
            kept.reserve(target->size());
            for (TQsObject* object : *target) kept.push_back(object->guidText());
            reuse->Keep(guid, std::move(kept), changes);
        }
        AddServerRoot(*target);
    }
}

void TQsObject::AddServerRoot(std::vector<TQsObject*>& parents) {
    std::string rootGuid = kQsNilGuid;
    if (DataSchemeObjects().IsAssigned()) DataSchemeObjects().Table()->TryGetProperty("_Root", rootGuid);
    if (TQsObject* root = Ostrand().GetQsObject(rootGuid)) parents.insert(parents.begin(), root);
}

const std::vector<TQsObject*>& TQsObject::childrens() {
    TOstrandGuard guard;
    LoadRelations(true);
    if (!fChildrens) fChildrens = std::make_unique<std::vector<TQsObject*>>();
    return *fChildrens;
}

const std::vector<TQsObject*>* TQsObject::parents() {
    TOstrandGuard guard;
    LoadRelations(false);
    return fParents.get();
}

TQsObject* TQsObject::parent() {
    TOstrandGuard guard;
    const auto* list = parents();
    return list && !list->empty() ? list->back() : nullptr;
}

std::unique_ptr<TQsObjectPath> TQsObject::GetPathAndNeighbors(TQsObject* parentObject) const {
    TOstrandGuard guard;
    if (!parentObject) return nullptr;
    TQsJson answer =
        Ostrand().RunRequest(ApiGetChildrenLeaf, QsApiTail::ChildrenLeaf(parentObject->guidText(), guidText()));
    return std::make_unique<TQsObjectPath>(answer, true);
}

// ---- TPreparedNewQsObject ---------------------------------------------------------------------

namespace {
std::string NextLocalKey() {
    static std::atomic<uint64_t> counter{0};
    return "prepared:" + std::to_string(++counter);
}
}  // namespace

TPreparedNewQsObject::TPreparedNewQsObject(const std::string& aName, TQsCls* aCls, TQsObject* aParentObject)
    : TQsObject(TQsObjectArgs{std::string(kQsNilGuid), aName, aCls ? aCls->guidText() : std::string(), nullptr, true}),
      fParentObject(aParentObject),
      fLocalKey(NextLocalKey()) {
    FinishCreating();
}

TQsObject* TPreparedNewQsObject::MakeNew() {
    TOstrandGuard guard;
    TQsObject* created = nullptr;
    ScopeExit cancel([this] { CancelCreation(); });  // whether made or not
    {
        auto& errors = TQsExceptionManager::GetInstance();
        if (Trimmed(fName).empty()) errors.RaiseException(QsErrorCode::NewObjectNameMissing);
        if (!fCls) errors.RaiseException(QsErrorCode::NewObjectClassMissing);
        if (!fParentObject) errors.RaiseException(QsErrorCode::NewObjectParentMissing);
        TQsJson answer = Ostrand().RunRequest(ApiCreateObject, QsApiTail::CreateUnder(fParentObject->guidText()),
                                              MakeNewObjectBody(fName, fCls->guidText()).dump());
        TQsObjectInfo info = TOstrand::BuildObjectInfo(answer, false);
        info["Attributes"] = {TQsVariant(true), "true"};
        for (TQsAtt* att : fValueOrder)
            info[att->guidText()] = {fValues.at(att).localValue(), QsVariantToText(fValues.at(att).localValue())};
        created = Ostrand().CreateOrUpdateQsObject(answer, Ostrand().SelectObjectClass(info));
        if (!created) throw Exception("Сервер не вернул созданный объект.");
        created->BeginUpdate();
        {
            ScopeFail abort([created] { created->AbortUpdate(); });
            created->CopyAttValuesFrom(this, GetAttValueAliases(), TArrayOfString());
        }
        created->EndUpdate();
    }
    return created;
}

void TPreparedNewQsObject::CancelCreation() { Ostrand().RemoveEntity(this); }

void TPreparedNewQsObject::WndProc(TQsMessage& message) {
    if (message.Msg == kQsMsgRemoveObject) CancelCreation();
}

// ---- TQsObjectPath ----------------------------------------------------------------------------

TQsObjectPath::TQsObjectPath(const TQsJson& so, bool mainNode) {
    if (so.is_array()) {
        for (const auto& element : so) fChildren.push_back(std::make_unique<TQsObjectPath>(element, false));
    } else {
        fName = QsJsonText(so, "Name");
        fGuid = QsJsonText(so, "Id");
        fHasChildren = QsHasChildren(so);
        if (so.is_object())
            if (auto it = so.find("Children"); it != so.end() && it->is_array())
                for (const auto& element : *it) fChildren.push_back(std::make_unique<TQsObjectPath>(element, false));
    }
    if (!mainNode) return;
    const TQsObjectPath* current = this;
    for (int depth = 0; current && depth < 10000; ++depth) {
        const TQsObjectPath* next = nullptr;
        for (const auto& child : current->fChildren) {
            if (child->fChildren.empty()) {
                fNeighbors.emplace_back(child->fGuid, child->fName);
            } else {
                fParents.emplace_back(child->fGuid, child->fName);
                fNeighbors.clear();
                next = child.get();
                break;
            }
        }
        current = next;
    }
}

}  // namespace cvp
