// The pool of shared render arrays: named, reference-counted vertex, normal and index
// arrays that equal shapes render from. A user asks the pool for an array by kind and
// name, fills it when it is not yet prepared, and holds it through an ISimpleArray; an
// array leaves the pool when its last holder lets it go. Arrays asked for without a
// name belong to one user and are never handed out again.
//
// Used on the user-interface thread; only the reference count is atomic.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Types3D.h"

namespace cvp {

enum TSimpleArrayType : std::uint8_t { satVertex, satNormal, satIndices };

class TVOManager;

class TSimpleArray {
public:
    // Used by the pool only.
    TSimpleArray(TVOManager* VM, std::string Name, TSimpleArrayType ArrayType, bool Individual);
    ~TSimpleArray();
    TSimpleArray(const TSimpleArray&) = delete;
    TSimpleArray& operator=(const TSimpleArray&) = delete;

    // Copies Count elements of the OpenGL type Mode (GL_BYTE .. GL_FLOAT, GL_INT,
    // GL_DOUBLE) from Data, replacing earlier data. An unknown type raises Exception.
    void SetData(std::uint32_t Mode, std::int32_t Count, const void* Data);

    const std::string& Name() const { return FName; }
    bool Prepared() const { return FIsPrepared; }
    bool IsIndividual() const { return FIsIndividual; }
    const void* Data() const { return AR.empty() ? nullptr : AR.data(); }
    std::uint32_t Mode() const { return FMode; }
    std::int32_t Count() const { return FCount; }
    std::int32_t Size() const { return FSize; }
    TSimpleArrayType ArrayType() const { return FType; }

    // The size in bytes of one element of an OpenGL type code; 0 for an unknown code.
    static int ElementSize(std::uint32_t Mode);

private:
    friend class TVOManager;
    std::string FName;
    TVOManager* FVM;  // the pool (not owned); null once the pool has ended
    bool FIsPrepared = false;
    bool FIsIndividual;
    std::vector<std::uint8_t> AR;
    std::uint32_t FMode = 0;
    std::int32_t FCount = 0;
    std::int32_t FSize = 0;
    TSimpleArrayType FType;
};

// A holder's reference; the array ends with its last reference.
using ISimpleArray = std::shared_ptr<TSimpleArray>;

class TVOManager {
public:
    TVOManager() = default;
    // Arrays still held live on with their holders, detached from the pool.
    ~TVOManager();
    TVOManager(const TVOManager&) = delete;
    TVOManager& operator=(const TVOManager&) = delete;

    // The array of that kind and name, created unprepared on the first request. An empty
    // name gives a new individual array "v_N", "n_N" or "i_N" (N counting per kind).
    ISimpleArray GetSimpleArray(TSimpleArrayType ArrayType, const std::string& Name);
    // Called by an array that ends: its name leaves the pool.
    void RemoveArray(TSimpleArrayType ArrayType, const std::string& Name);

    // Whether a shared array of that kind and name is alive in the pool.
    bool Contains(TSimpleArrayType ArrayType, const std::string& Name) const;

    // The render modes for which solids build render data.
    TRenderModeSet rms;

private:
    using TDictionary = std::map<std::string, std::weak_ptr<TSimpleArray>>;
    TDictionary& Dictionary(TSimpleArrayType ArrayType);
    const TDictionary& Dictionary(TSimpleArrayType ArrayType) const;

    std::int32_t v_ind = 0, n_ind = 0, i_ind = 0;
    TDictionary VC, NC, IC;
    std::vector<std::weak_ptr<TSimpleArray>> FIndividuals;  // to detach them when the pool ends
    std::size_t FSweepAt = 64;  // the list's length at which ended arrays are dropped from it
};

}  // namespace cvp
