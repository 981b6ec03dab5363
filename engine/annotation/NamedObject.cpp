/*
 * Holds the process-wide confirmation callback, the byte forms of short texts and line attributes,
 * and the list logic of style collections. Add and Delete put their questions to the user through
 * the style's own ConfirmReplace and ConfirmDelete, which end in that one callback. A collection
 * finds styles by a linear, case-insensitive search and reports edits through OnChangeObject for
 * one style and OnChangeList for the list. Stream output treats slot 0 as the default style and
 * begins at slot 1.
 */
#include "engine/annotation/NamedObject.h"

#include "platform/Codepage.h"
#include "platform/Utf8.h"

#include <utility>

namespace cvp {

namespace {

// The function-local static is built on first use, so a callback can be installed even during
// static initialization of another source file.
TConfirmFunction& Confirmation() {
    static TConfirmFunction f;
    return f;
}

}  // namespace

void SetStyleConfirmation(TConfirmFunction f) { Confirmation() = std::move(f); }

bool AskStyleConfirmation(const std::string& text) {
    const TConfirmFunction& f = Confirmation();
    return f ? f(text) : false;
}

// The current callback is moved out in the initializer, before the body overwrites it. Nested
// scopes must end in reverse order, or an outer callback is put back too early.
TStyleConfirmationScope::TStyleConfirmationScope(TConfirmFunction f) : FPrevious(std::move(Confirmation())) {
    Confirmation() = std::move(f);
}

TStyleConfirmationScope::~TStyleConfirmationScope() { Confirmation() = std::move(FPrevious); }

// --- short texts -------------------------------------------------------------------------

namespace {

std::string AnsiOf(std::string_view Text) {
    std::string a = Utf8ToCp1251(Text);
    // The cut comes after the conversion, so the limit counts Windows-1251 bytes: 200 Cyrillic
    // letters take 400 bytes in UTF-8 but 200 here, and are kept whole.
    if (a.size() > 255) a.resize(255);
    return a;
}

}  // namespace

int WriteShortText(TStream& Stream, std::string_view Text) {
    const std::string a = AnsiOf(Text);
    // AnsiOf has capped the size at 255, so the cast loses nothing. "ABC" is written as the byte 3
    // and three letters, and the answer is 4.
    WriteByte(Stream, static_cast<std::uint8_t>(a.size()));
    Stream.WriteBuffer(a.data(), a.size());
    return 1 + static_cast<int>(a.size());
}

std::string ReadShortText(TStream& Stream) {
    const std::uint8_t n = ReadByte(Stream);
    std::string a(n, '\0');
    Stream.ReadBuffer(a.data(), n);
    // A zero byte ends the text early, but all n bytes have been consumed by then, so the stream
    // stands at the next field.
    const std::size_t zero = a.find('\0');
    if (zero != std::string::npos) a.resize(zero);
    return Cp1251ToUtf8(a);
}

int ShortTextLength(std::string_view Text) { return static_cast<int>(AnsiOf(Text).size()); }

void WriteLineAttr(TStream& s, const TPLDisplayHeader& h) {
    WriteByte(s, h.Color);
    WriteByte(s, h.LineWidth);
    WriteValue<std::uint16_t>(s, h.LineStyle);
}

// Reads in the order WriteLineAttr writes: two single bytes, then the 16-bit style. AlphaValue
// keeps whatever the header held before.
void ReadLineAttr(TStream& s, TPLDisplayHeader& h) {
    h.Color = ReadByte(s);
    h.LineWidth = ReadByte(s);
    h.LineStyle = ReadValue<std::uint16_t>(s);
}

bool SameDisplayHeader(const TPLDisplayHeader& a, const TPLDisplayHeader& b) {
    return a.Color == b.Color && a.LineWidth == b.LineWidth && a.LineStyle == b.LineStyle &&
           a.AlphaValue == b.AlphaValue;
}

bool SameBorderAttr(const TCellBorderAttr& a, const TCellBorderAttr& b) {
    return a.Enable == b.Enable && a.Attr.Color == b.Attr.Color && a.Attr.LineWidth == b.Attr.LineWidth &&
           a.Attr.LineStyle == b.Attr.LineStyle;
}

// --- TNamedObject ------------------------------------------------------------------------

TNamedObject::~TNamedObject() = default;

bool TNamedObject::IsRenamed() const { return FOriginal && FOriginal->Name() != Name(); }

bool TNamedObject::ConfirmReplace() {
    return AskStyleConfirmation(ReplacePhrase() + " \"" + Name() + "\" отличен от сохраненного. Заменить?");
}

bool TNamedObject::ConfirmDelete() { return AskStyleConfirmation(DeletePhrase() + " \"" + Name() + "\"?"); }

void TNamedObject::Accept() {
    // With the undo copy gone, the next EditProperty takes a fresh one, so the accepted state
    // becomes what Undo goes back to.
    FOriginal.reset();
    FModified = false;
    FIsNew = false;
}

// --- TNamedObjectsCollection ---------------------------------------------------------------

void TNamedObjectsCollection::Clear() {
    while (!FObjects.empty()) FObjects.pop_back();
    FActiveObject.reset();
}

void TNamedObjectsCollection::AddObject(std::shared_ptr<TNamedObject> obj) {
    if (!obj) return;
    // FIsNew is left alone, so a named style added here still makes IsNeedSave answer true until
    // it is accepted.
    obj->ClearModified();
    FObjects.push_back(std::move(obj));
    if (FObjects.size() == 1) FActiveObject = FObjects.front();
}

int TNamedObjectsCollection::IsExist(std::string_view obj_name) const {
    for (std::size_t i = 0; i < FObjects.size(); ++i)
        if (utf8::SameText(FObjects[i]->Name(), obj_name)) return static_cast<int>(i);
    return -1;
}

bool TNamedObjectsCollection::GetObject(std::string_view Name, std::shared_ptr<TNamedObject>& obj) const {
    const int i = IsExist(Name);
    if (i < 0) return false;
    obj = FObjects[static_cast<std::size_t>(i)];
    return true;
}

std::shared_ptr<TNamedObject> TNamedObjectsCollection::GetObjectByIndex(int ind) const {
    if (ind < 0 || ind >= Count()) return nullptr;
    return FObjects[static_cast<std::size_t>(ind)];
}

std::string TNamedObjectsCollection::GetObjectName(int ind) const {
    const auto obj = GetObjectByIndex(ind);
    return obj ? obj->Name() : std::string();
}

bool TNamedObjectsCollection::Add(TNamedObject& obj, TAddAction OverWriteAction, bool* /*is_exist*/,
                                  bool /*SendEvent*/) {
    const int i = IsExist(obj.Name());
    if (i < 0) {
        // The list gets a clone and the caller keeps its own object, so later edits of obj do not
        // reach the collection.
        FObjects.push_back(obj.Clone());
        obj.ClearModified();
        Modified = true;
        return true;
    }
    TNamedObject& existing = *FObjects[static_cast<std::size_t>(i)];
    // Equal settings end the call before any question is asked and without marking the collection
    // as modified.
    if (existing.IsEqual(obj)) return true;
    // Skipping keeps the stored style as it is.
    if (OverWriteAction == aaSkip) return true;
    if (OverWriteAction == aaQuery && !obj.ConfirmReplace()) return false;
    // The listed object is overwritten in place rather than exchanged, so elements that share the
    // pointer see the new settings.
    existing.Assign(obj);
    existing.ClearModified();
    Modified = true;
    return true;
}

bool TNamedObjectsCollection::Delete(std::string_view Name, bool /*ask*/, bool SendEvent) {
    if (Name.empty()) return false;
    const int i = IsExist(Name);
    if (i < 0) return false;
    // This extra reference keeps the style alive through the erase and serves for the identity
    // test below.
    const std::shared_ptr<TNamedObject> obj = FObjects[static_cast<std::size_t>(i)];
    if (!obj->ConfirmDelete()) return false;
    if (!obj->IsNew()) Modified = true;
    // Listeners hear of the deletion while the style is still listed; OnChangeList follows after
    // the erase, when the list is already shorter.
    if (OnChangeObject) OnChangeObject(std::string(Name), true, false);
    // The active style is told by identity: the look-up ignores case, so a name compare
    // could keep a removed style active.
    const bool wasActive = obj == FActiveObject;
    FObjects.erase(FObjects.begin() + i);
    if (wasActive) FActiveObject = FObjects.empty() ? nullptr : FObjects.front();
    if (SendEvent && OnChangeList) OnChangeList();
    return true;
}

void TNamedObjectsCollection::SetActive(std::string_view Name, bool send_event) {
    std::shared_ptr<TNamedObject> obj;
    // An unknown name leaves the active style as it was, though OnChangeList still fires when
    // asked for.
    if (GetObject(Name, obj)) FActiveObject = obj;
    if (send_event && OnChangeList) OnChangeList();
}

void TNamedObjectsCollection::Accept(TNamedObject& obj, bool send_event) {
    if (obj.Modified()) Modified = true;
    // The modified flag and the rename must be read before obj.Accept(), which clears the flag and
    // drops the undo copy that IsRenamed compares with.
    const bool renamed = obj.IsRenamed();
    obj.Accept();
    if (OnChangeObject) OnChangeObject(obj.Name(), false, renamed);
    if (send_event && OnChangeList) OnChangeList();
}

void TNamedObjectsCollection::Undo(TNamedObject& obj, bool send_event) {
    // The name is taken before and after because undoing may bring back an earlier name, which
    // listeners must be told of as a rename.
    const std::string before = obj.Name();
    obj.Undo();
    const std::string after = obj.Name();
    if (OnChangeObject) OnChangeObject(after, false, after != before);
    if (send_event && OnChangeList) OnChangeList();
}

void TNamedObjectsCollection::AcceptAll() {
    for (const auto& obj : FObjects) obj->Accept();
}

void TNamedObjectsCollection::UndoAll() {
    for (const auto& obj : FObjects) obj->Undo();
}

bool TNamedObjectsCollection::IsNeedSave() const {
    if (Modified) return true;
    // Styles with an empty name are passed over, so the default style alone does not ask for a
    // save.
    for (const auto& obj : FObjects)
        if (!obj->Name().empty() && (obj->IsNew() || obj->Modified())) return true;
    return false;
}

int TNamedObjectsCollection::WriteToStream(TStream& Stream, int version) {
    // With three styles listed, 2 is written and then records 1 and 2. With only the default
    // listed not even a count goes out, while ReadFromStream expects one, so the caller must know
    // whether a block is there.
    const int n = Count() - 1;
    if (n <= 0) return 0;
    WriteValue<std::int32_t>(Stream, n);
    int total = 4;
    for (std::size_t i = 1; i < FObjects.size(); ++i) total += FObjects[i]->WriteToStream(Stream, version);
    return total;
}

int TNamedObjectsCollection::ReadFromStream(TStream& Stream, int version) {
    const std::int32_t n = ReadValue<std::int32_t>(Stream);
    int total = 4;
    // Read whole before anything is listed: a damaged block adds nothing.
    std::vector<std::shared_ptr<TNamedObject>> read;
    // A count of zero or less reads no records and answers 4, the size of the count itself.
    for (std::int32_t k = 0; k < n; ++k) {
        auto obj = NewStyle();
        total += obj->ReadFromStream(Stream, version);
        read.push_back(std::move(obj));
    }
    // Names are not compared with those already listed. If one repeats, IsExist finds the earlier
    // style.
    for (auto& obj : read) FObjects.push_back(std::move(obj));
    return total;
}

}  // namespace cvp
