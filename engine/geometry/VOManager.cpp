/*
 * Finds arrays by kind and name without owning them: the dictionaries hold weak references, and
 * the holders' shared pointers decide how long an array lives. A named request returns the living
 * array or makes an unprepared one, which its holder fills through SetData. A shared array that
 * ends calls back through FVM to drop its name. When the pool ends first, it clears FVM in the
 * arrays still alive, so that this call is not made on a dead pool.
 */
#include "engine/geometry/VOManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "infrastructure/CvLogs.h"
#include "platform/Exception.h"

namespace cvp {

TSimpleArray::TSimpleArray(TVOManager* VM, std::string Name, TSimpleArrayType ArrayType, bool Individual)
    : FName(std::move(Name)), FVM(VM), FIsIndividual(Individual), FType(ArrayType) {}

TSimpleArray::~TSimpleArray() {
    AR.clear();
    // An individual array was never entered in a dictionary, so it has no name to take out.
    if (!FVM || FIsIndividual) return;
    // An exception leaving a destructor would terminate the program, so it ends in the log.
    try {
        FVM->RemoveArray(FType, FName);
    } catch (const std::exception& e) {
        Log::Error("TSimpleArray", "SimpleArrayDestroy " + FName + ": " + e.what());
    }
}

int TSimpleArray::ElementSize(std::uint32_t Mode) {
    switch (Mode) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT: return 4;
        case GL_DOUBLE: return 8;
        default: return 0;
    }
}

// The checks run before any field changes, so a rejected call leaves the earlier data, mode and
// counts as they were. A Count of 0 is valid, even with null Data: the array is then prepared but
// empty.
void TSimpleArray::SetData(std::uint32_t Mode, std::int32_t Count, const void* Data) {
    const int element = ElementSize(Mode);
    if (element == 0) throw Exception("SetData: unknown element type " + std::to_string(Mode) + " for " + FName);
    if (Count < 0) throw Exception("SetData: negative count for " + FName);
    if (Count > 0 && !Data) throw Exception("SetData: no data for " + FName);
    // The product is taken in 64 bits: 600,000,000 doubles make 4,800,000,000 bytes, which 32 bits
    // would wrap before the limit is tested.
    const std::int64_t size = static_cast<std::int64_t>(Count) * element;
    if (size > INT32_MAX) throw Exception("SetData: too much data for " + FName);
    FMode = Mode;
    FCount = Count;
    FSize = static_cast<std::int32_t>(size);
    AR.resize(static_cast<std::size_t>(FSize));
    if (FSize > 0) std::memcpy(AR.data(), Data, static_cast<std::size_t>(FSize));
    FIsPrepared = true;
}

TVOManager::~TVOManager() {
    for (TDictionary* d : {&VC, &NC, &IC})
        for (auto& [name, weak] : *d)
            if (auto a = weak.lock()) a->FVM = nullptr;
    for (auto& weak : FIndividuals)
        if (auto a = weak.lock()) a->FVM = nullptr;
}

TVOManager::TDictionary& TVOManager::Dictionary(TSimpleArrayType ArrayType) {
    return ArrayType == satVertex ? VC : (ArrayType == satNormal ? NC : IC);
}

const TVOManager::TDictionary& TVOManager::Dictionary(TSimpleArrayType ArrayType) const {
    return ArrayType == satVertex ? VC : (ArrayType == satNormal ? NC : IC);
}

ISimpleArray TVOManager::GetSimpleArray(TSimpleArrayType ArrayType, const std::string& Name) {
    if (Name.empty()) {
        std::string name;
        switch (ArrayType) {
            case satVertex: name = "v_" + std::to_string(++v_ind); break;
            case satNormal: name = "n_" + std::to_string(++n_ind); break;
            case satIndices: name = "i_" + std::to_string(++i_ind); break;
        }
        auto a = std::make_shared<TSimpleArray>(this, std::move(name), ArrayType, true);
        // Ended arrays leave the list when it has doubled since the last sweep, so that a
        // mesh of many individual arrays costs linear time, not quadratic.
        if (FIndividuals.size() >= FSweepAt) {
            // An array from make_shared shares one allocation with its reference counts, so a weak
            // reference left here would keep that memory after the array has ended.
            std::erase_if(FIndividuals, [](const std::weak_ptr<TSimpleArray>& w) { return w.expired(); });
            // With 50 survivors the next sweep comes at 100 entries, with 10 at the minimum of 64.
            FSweepAt = std::max<std::size_t>(64, 2 * FIndividuals.size());
        }
        FIndividuals.push_back(a);
        return a;
    }
    TDictionary& d = Dictionary(ArrayType);
    auto it = d.find(Name);
    // An entry whose array has ended counts as absent, and the new array takes over its place.
    if (it != d.end())
        if (auto a = it->second.lock()) return a;
    auto a = std::make_shared<TSimpleArray>(this, Name, ArrayType, false);
    d[Name] = a;
    return a;
}

void TVOManager::RemoveArray(TSimpleArrayType ArrayType, const std::string& Name) {
    TDictionary& d = Dictionary(ArrayType);
    auto it = d.find(Name);
    if (it == d.end()) {
        Log::Warning("TVOManager", "RemoveArray: no render array " + Name);
        return;
    }
    // A newer array of the same name may already stand there; only an ended one leaves.
    if (it->second.expired()) d.erase(it);
}

bool TVOManager::Contains(TSimpleArrayType ArrayType, const std::string& Name) const {
    const TDictionary& d = Dictionary(ArrayType);
    auto it = d.find(Name);
    return it != d.end() && !it->second.expired();
}

}  // namespace cvp
