#include "engine/annotation/StyleRows.h"

#include "engine/annotation/NamedObject.h"

namespace cvp {

TStyleRows::TStyleRows(TStyleRowRules rules, std::function<TNamedObjectsCollection*()> collection)
    : FRules(rules), FCollection(std::move(collection)) {}

bool TStyleRows::Fill(const std::string& noStyle) {
    const TNamedObjectsCollection* c = FCollection();
    if (!c) {
        const bool had = !FRows.empty();
        FRows.clear();
        return had;
    }
    bool same = Count() == c->Count();
    for (int i = 0; same && i < c->Count(); ++i) same = FRows[i].Key == c->GetObjectName(i);
    if (same) return false;
    FRows.clear();
    for (int i = 0; i < c->Count(); ++i) {
        const std::string name = c->GetObjectName(i);
        FRows.push_back({name, IsDefault(i) ? noStyle : name});
    }
    return true;
}

const std::string& TStyleRows::Text(int row) const {
    static const std::string none;
    return row >= 0 && row < Count() ? FRows[row].Text : none;
}

std::shared_ptr<TNamedObject> TStyleRows::StyleOf(int row) const {
    const TNamedObjectsCollection* c = FCollection();
    if (!c || row < 0 || row >= Count()) return nullptr;
    const std::string& key = FRows[row].Key;
    std::shared_ptr<TNamedObject> obj = c->GetObjectByIndex(row);
    if (obj && obj->Name() == key) return obj;
    if (!c->GetObject(key, obj)) return nullptr;
    return obj;
}

int TStyleRows::RowOf(const TNamedObject* style) const {
    int found = -1;
    for (int i = 0; style && i < Count(); ++i)
        if (StyleOf(i).get() == style) found = i;
    return found;
}

bool TStyleRows::PendingRename(int row) const {
    if (!FRules.PendingRename) return false;
    const std::shared_ptr<TNamedObject> s = StyleOf(row);
    return s && !s->Name().empty() && Text(row) != s->Name();
}

bool TStyleRows::Blue(int row) const {
    const std::shared_ptr<TNamedObject> s = StyleOf(row);
    if (!s || IsDefault(row)) return false;
    return s->Modified() || PendingRename(row) || (!FRules.SaveNeedsModified && s->IsNew());
}

bool TStyleRows::Bold(int row) const {
    const TNamedObjectsCollection* c = FCollection();
    const std::shared_ptr<TNamedObject> s = StyleOf(row);
    return s && c && s == c->ActiveObject();
}

TStyleRows::TButtons TStyleRows::Buttons(const TNamedObject* selected, int focused) const {
    const TNamedObjectsCollection* c = FCollection();
    if (!selected || selected->Name().empty() || (FRules.DefaultRow && c && selected == c->GetObjectByIndex(0).get()))
        return {};
    TButtons b;
    b.Delete = true;
    const bool changed = selected->Modified() || (focused >= 0 && PendingRename(focused));
    b.Save = FRules.SaveNeedsModified ? changed : changed || selected->IsNew();
    b.Restore = changed && !selected->IsNew();
    return b;
}

std::string TStyleRows::NewName(const std::string& base) const {
    const TNamedObjectsCollection* c = FCollection();
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!c || c->IsExist(name) < 0) return name;
    }
}

int TStyleRows::Append(const std::string& name) {
    FRows.push_back({name, name});
    return Count() - 1;
}

TStyleRows::TRename TStyleRows::Rename(int row, const std::string& text) {
    const std::shared_ptr<TNamedObject> s = StyleOf(row);
    TNamedObjectsCollection* c = FCollection();
    if (!s || !c) return TRename::Refused;
    std::shared_ptr<TNamedObject> other;
    if (text.empty() || (c->GetObject(text, other) && other != s)) {
        FRows[row].Text = s->Name();
        return TRename::Refused;
    }
    FRows[row].Text = text;
    if (FRules.PendingRename) return TRename::Waiting;
    s->SetName(text);
    FRows[row].Key = text;
    return TRename::Renamed;
}

bool TStyleRows::ApplyPendingRename(int row, TNamedObject& style) {
    if (!PendingRename(row)) return false;
    style.SetName(FRows[row].Text);
    FRows[row].Key = FRows[row].Text;
    return true;
}

void TStyleRows::ShowName(int row, const std::string& name) {
    if (row < 0 || row >= Count()) return;
    FRows[row] = {name, name};
}

}  // namespace cvp
