// Named styles and their collections: the edit tracking every style kind shares (undo
// copy, modified bits, Accept and Undo), the Yes/No confirmation seam, the collection
// with its case-insensitive look-up, Add with overwrite, Delete with confirmation, the
// active style, change events and the collection's stream form, and the short ANSI
// texts of style records.
//
// Styles are held by std::shared_ptr: a collection shares its styles with the elements
// that use them, so a style taken out of a collection by Delete stays valid for them.
#pragma once

#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"
#include "platform/Exception.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cvp {

// A style record that cannot be what it claims (an enumeration out of range and the like).
CVP_DECLARE_EXCEPTION(EStyleRecordError, EReadError);

// --- confirmation seam -------------------------------------------------------------

// Asks the user a Yes/No question; true on Yes. The program installs a message-box
// implementation, tests a recording one. Without one every question is answered No, so
// nothing is replaced or deleted unasked.
using TConfirmFunction = std::function<bool(const std::string& text)>;
void SetStyleConfirmation(TConfirmFunction f);
bool AskStyleConfirmation(const std::string& text);

// Installs a confirmation for the life of the scope and restores the previous one.
class TStyleConfirmationScope {
public:
    explicit TStyleConfirmationScope(TConfirmFunction f);
    ~TStyleConfirmationScope();
    TStyleConfirmationScope(const TStyleConfirmationScope&) = delete;
    TStyleConfirmationScope& operator=(const TStyleConfirmationScope&) = delete;

private:
    TConfirmFunction FPrevious;
};

// --- short texts of style records ---------------------------------------------------

// One length byte and that many bytes of Windows-1251 text (cut to 255 bytes). Answers
// the bytes written.
int WriteShortText(TStream& Stream, std::string_view Text);
// The counterpart; raises EReadError when the stream ends early.
std::string ReadShortText(TStream& Stream);
// The byte length a text takes as a short text, the length byte not counted.
int ShortTextLength(std::string_view Text);

// Exact reads of record fields (EReadError at the end of the stream).
inline std::uint8_t ReadByte(TStream& s) { return ReadValue<std::uint8_t>(s); }
inline bool ReadBool(TStream& s) { return ReadValue<std::uint8_t>(s) != 0; }
inline float ReadSingle(TStream& s) { return ReadValue<float>(s); }
// A one-byte enumeration with Count members; EStyleRecordError for a value beyond them.
template <class E>
E ReadEnum(TStream& s, int Count, const char* what) {
    const std::uint8_t b = ReadByte(s);
    if (b >= Count) throw EStyleRecordError(std::string("style record: bad ") + what + " value " + std::to_string(b));
    return static_cast<E>(b);
}
inline void WriteByte(TStream& s, std::uint8_t v) { WriteValue<std::uint8_t>(s, v); }
inline void WriteBool(TStream& s, bool v) { WriteValue<std::uint8_t>(s, v ? 1 : 0); }
inline void WriteSingle(TStream& s, float v) { WriteValue<float>(s, v); }

// Colour, line width and line style of a display header (4 bytes); alpha is not stored.
void WriteLineAttr(TStream& s, const TPLDisplayHeader& h);
void ReadLineAttr(TStream& s, TPLDisplayHeader& h);

// The record versions that read the newest layout: 0 and 14 up.
inline bool IsCurrentStyleVersion(int version) { return version == 0 || version >= 14; }

// Single-precision settings are changed when they differ by 1e-7 or more.
inline bool SingleChanged(double a, double b) { return !(std::abs(a - b) < LengthTolerance); }
// The undo copy's bit test: set when the values differ by more than 1e-7.
inline bool SingleDiffers(double a, double b) { return std::abs(a - b) > LengthTolerance; }

// Colour, line width, line style equal and alpha exactly equal (NaN never equals).
bool SameDisplayHeader(const TPLDisplayHeader& a, const TPLDisplayHeader& b);
// Enable, colour, line width and line style equal; alpha not compared.
bool SameBorderAttr(const TCellBorderAttr& a, const TCellBorderAttr& b);

// The default line attributes of style records: colour 0, alpha 1, width 1, solid.
inline TPLDisplayHeader DefaultLineAttr() { return TPLDisplayHeader{0, 1.0f, 1, 0xFFFF}; }

// --- the style base -------------------------------------------------------------------

class TNamedObject {
public:
    TNamedObject() = default;
    virtual ~TNamedObject();
    TNamedObject(const TNamedObject&) = delete;
    TNamedObject& operator=(const TNamedObject&) = delete;

    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& Value) = 0;
    // An undo copy exists and its name differs (case-sensitively) from the current one.
    virtual bool IsRenamed() const;
    // Yes/No questions through the confirmation seam, in the kind's words.
    virtual bool ConfirmReplace();
    virtual bool ConfirmDelete();
    virtual std::shared_ptr<TNamedObject> Clone() const = 0;
    virtual int WriteToStream(TStream& Stream, int version) = 0;
    virtual int ReadFromStream(TStream& Stream, int version) = 0;
    // Same settings as source (a style of the same kind), the name apart.
    virtual bool IsEqual(const TNamedObject& source) const = 0;
    virtual void Assign(const TNamedObject& source) = 0;
    virtual void Accept();
    virtual void Undo() = 0;

    bool Modified() const { return FModified; }
    bool IsNew() const { return FIsNew; }
    bool HasUndoCopy() const { return FOriginal != nullptr; }
    std::uint32_t ModMask() const { return Mod_mask; }
    // Clears the modified flag (a collection does so for objects it takes or copies).
    void ClearModified() { FModified = false; }

protected:
    // The kind's phrases: "Стиль текста" and "Удалить стиль текста", say.
    virtual std::string ReplacePhrase() const = 0;
    virtual std::string DeletePhrase() const = 0;
    // The undo copy of the current state.
    virtual std::unique_ptr<TNamedObject> MakeUndoCopy() const = 0;
    // Re-evaluates bit n against the undo copy and sets FModified from the mask.
    virtual void UpdateModifiedBit(int n) = 0;

    // The shared editing pattern for property n: takes the undo copy on the first change
    // (setting FModified and bit n), or stores and re-evaluates bit n.
    template <class F>
    void EditProperty(int n, F store) {
        if (!FOriginal) {
            FOriginal = MakeUndoCopy();
            FModified = true;
            store();
            Mod_mask |= 1u << (n & 31);
        } else {
            store();
            UpdateModifiedBit(n);
        }
    }
    void SetBit(int n, bool flag) {
        if (flag)
            Mod_mask |= 1u << (n & 31);
        else
            Mod_mask &= ~(1u << (n & 31));
    }
    template <class T>
    const T& Original() const {
        return static_cast<const T&>(*FOriginal);
    }

    std::unique_ptr<TNamedObject> FOriginal;
    bool FIsNew = true;
    bool FModified = false;
    std::uint32_t Mod_mask = 0;
};

// --- collections ------------------------------------------------------------------------

using TPChangeObjectEvent = std::function<void(const std::string& name, bool IsDeleted, bool IsRename)>;

class TNamedObjectsCollection {
public:
    TNamedObjectsCollection() = default;
    virtual ~TNamedObjectsCollection() = default;
    TNamedObjectsCollection(const TNamedObjectsCollection&) = delete;
    TNamedObjectsCollection& operator=(const TNamedObjectsCollection&) = delete;

    // The collection needs saving; no operation here clears it.
    bool Modified = false;
    TPChangeListEvent OnChangeList;
    TPChangeObjectEvent OnChangeObject;

    int Count() const { return static_cast<int>(FObjects.size()); }
    const std::shared_ptr<TNamedObject>& ActiveObject() const { return FActiveObject; }

    // Empties the list (last first); no active style afterwards.
    virtual void Clear();
    // Takes obj itself and clears its modified flag; the only style becomes active.
    void AddObject(std::shared_ptr<TNamedObject> obj);
    // Index of the first style whose name equals obj_name ignoring case, else -1.
    int IsExist(std::string_view obj_name) const;
    bool GetObject(std::string_view Name, std::shared_ptr<TNamedObject>& obj) const;
    std::shared_ptr<TNamedObject> GetObjectByIndex(int ind) const;
    std::string GetObjectName(int ind) const;
    // Stores a copy of obj: appended when its name is new; an existing different style of
    // that name is overwritten (aaOverwrite), asked about (aaQuery) or kept (aaSkip).
    // False only when the user declines the replacement.
    bool Add(TNamedObject& obj, TAddAction OverWriteAction, bool* is_exist = nullptr, bool SendEvent = false);
    // Takes the style out of the list after confirmation (the object stays valid for its
    // holders). The default style (empty name) cannot be deleted.
    bool Delete(std::string_view Name, bool ask = true, bool SendEvent = true);
    void SetActive(std::string_view Name, bool send_event);
    void Accept(TNamedObject& obj, bool send_event);
    void Undo(TNamedObject& obj, bool send_event);
    void AcceptAll();
    void UndoAll();
    bool IsNeedSave() const;
    // The int32 count of styles 1..Count-1 and their records; nothing at all (0) when only
    // the default is listed. Answers the bytes written.
    virtual int WriteToStream(TStream& Stream, int version);
    // Reads a block written by WriteToStream and appends its styles.
    virtual int ReadFromStream(TStream& Stream, int version);

protected:
    // A style of the kind with its defaults, for reading.
    virtual std::shared_ptr<TNamedObject> NewStyle() const = 0;

    std::vector<std::shared_ptr<TNamedObject>> FObjects;
    std::shared_ptr<TNamedObject> FActiveObject;
};

// The collection of one kind T, with the kind's default style as item 0 when WithDefault.
template <class T, bool WithDefault = true>
class TStylesCollectionOf : public TNamedObjectsCollection {
public:
    TStylesCollectionOf() {
        if constexpr (WithDefault) AddObject(std::make_shared<T>());
    }
    std::shared_ptr<T> GetStyle(std::string_view Name) const {
        std::shared_ptr<TNamedObject> obj;
        if (!GetObject(Name, obj)) return nullptr;
        return std::static_pointer_cast<T>(obj);
    }
    std::shared_ptr<T> ActiveStyle() const { return std::static_pointer_cast<T>(FActiveObject); }
    std::shared_ptr<T> StyleAt(int ind) const { return std::static_pointer_cast<T>(GetObjectByIndex(ind)); }

protected:
    std::shared_ptr<TNamedObject> NewStyle() const override { return std::make_shared<T>(); }
};

}  // namespace cvp
