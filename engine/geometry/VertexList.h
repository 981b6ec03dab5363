// TVertexList: the vertex list of the curve geometries. It offers what callers use of a
// std::vector of points (size, indexing, iteration, data, resize, assign, push_back, insert,
// erase, comparison with and conversion to TVector3DArray) and holds up to two points in the
// object itself, so that a line's geometry needs no allocation of its own: a drawing holds a
// great many lines. Longer lists live on the heap as a vector's do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "engine/foundation/Types3D.h"

namespace cvp {

// FCapacity tells which member of the union is in use: at InPlace the points lie in the object,
// above it in the block at FHeap. It never falls below InPlace. Since short lists live in the
// object, moving or swapping them moves the points themselves, and pointers or iterators to them
// do not follow as they would with a std::vector.
class TVertexList {
public:
    using value_type = TVector3D;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TVector3D&;
    using const_reference = const TVector3D&;
    using pointer = TVector3D*;
    using const_pointer = const TVector3D*;
    using iterator = TVector3D*;
    using const_iterator = const TVector3D*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    // The points held in the object itself.
    static constexpr size_type InPlace = 2;

    TVertexList() noexcept = default;
    explicit TVertexList(size_type n) { resize(n); }
    TVertexList(size_type n, const TVector3D& v) { assign(n, v); }
    TVertexList(std::initializer_list<TVector3D> l) { assign(l.begin(), l.end()); }
    TVertexList(const TVector3DArray& v) { assign(v.begin(), v.end()); }
    // The constraint keeps a pair of integers from being taken for a pair of iterators.
    template <class It>
    requires(!std::is_integral_v<It>) TVertexList(It first, It last) { assign(first, last); }
    TVertexList(const TVertexList& o) { assign(o.begin(), o.end()); }
    TVertexList(TVertexList&& o) noexcept { Take(o); }
    ~TVertexList() { Release(); }

    TVertexList& operator=(const TVertexList& o) {
        // Assigning a list to itself would otherwise copy all its points through temporaries for
        // nothing.
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    // The old block is freed before Take overwrites FHeap, or it would leak. Without the self
    // test, Release would free the very points that are to be taken.
    TVertexList& operator=(TVertexList&& o) noexcept {
        if (this != &o) {
            Release();
            Take(o);
        }
        return *this;
    }
    TVertexList& operator=(const TVector3DArray& v) {
        assign(v.begin(), v.end());
        return *this;
    }
    TVertexList& operator=(std::initializer_list<TVector3D> l) {
        assign(l.begin(), l.end());
        return *this;
    }

    // A std::vector copy, for the interfaces that take one.
    TVector3DArray ToArray() const { return TVector3DArray(begin(), end()); }
    explicit operator TVector3DArray() const { return ToArray(); }

    size_type size() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    size_type capacity() const noexcept { return FCapacity; }
    TVector3D* data() noexcept { return OnHeap() ? FHeap : InPlacePoints(); }
    const TVector3D* data() const noexcept { return OnHeap() ? FHeap : InPlacePoints(); }

    TVector3D& operator[](size_type i) noexcept { return data()[i]; }
    const TVector3D& operator[](size_type i) const noexcept { return data()[i]; }
    TVector3D& at(size_type i) {
        if (i >= FSize) throw std::out_of_range("TVertexList::at");
        return data()[i];
    }
    const TVector3D& at(size_type i) const {
        if (i >= FSize) throw std::out_of_range("TVertexList::at");
        return data()[i];
    }
    TVector3D& front() noexcept { return data()[0]; }
    const TVector3D& front() const noexcept { return data()[0]; }
    TVector3D& back() noexcept { return data()[FSize - 1]; }
    const TVector3D& back() const noexcept { return data()[FSize - 1]; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + FSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + FSize; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // The storage stays for reuse; points are trivially copyable, so there is nothing to destroy.
    void clear() noexcept { FSize = 0; }
    void reserve(size_type n) {
        if (n > FCapacity) Grow(n);
    }
    void shrink_to_fit() {}
    void resize(size_type n) { resize(n, TVector3D{}); }
    void resize(size_type n, const TVector3D& v) {
        const TVector3D keep = v;  // v may be one of the points
        reserve(n);
        // When shrinking, both ends of the fill are the old end, so nothing is written. Going from
        // 3 to 5 points fills indices 3 and 4; from 5 to 3 only the size changes.
        std::fill(data() + FSize, data() + std::max<size_type>(n, FSize), keep);
        FSize = static_cast<std::uint32_t>(n);
    }
    void push_back(const TVector3D& v) {
        // Only growth frees the storage that v may refer to, so the copy is needed in this branch
        // alone.
        if (FSize == FCapacity) {
            const TVector3D keep = v;  // v may be one of the points
            Grow(FSize + 1);
            data()[FSize++] = keep;
            return;
        }
        data()[FSize++] = v;
    }
    template <class... A>
    TVector3D& emplace_back(A&&... a) {
        push_back(TVector3D{std::forward<A>(a)...});
        return back();
    }
    // The list must not be empty, since the unsigned FSize would wrap round.
    void pop_back() noexcept { --FSize; }
    void assign(size_type n, const TVector3D& v) {
        const TVector3D keep = v;
        clear();
        resize(n, keep);
    }
    template <class It>
    requires(!std::is_integral_v<It>) void assign(It first, It last) {
        // Clearing and refilling would overwrite points still to be read, or free them on growth,
        // so a range from this list is first copied out.
        if (IsOwnRange(first, last)) {
            *this = TVertexList(TVector3DArray(first, last));
            return;
        }
        clear();
        // Forward iterators can be walked twice: once to count, so that storage is reserved in one
        // step, and once to copy without capacity checks. A single-pass iterator would be used up
        // by the counting, so its points are pushed one at a time.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            reserve(static_cast<size_type>(std::distance(first, last)));
            for (; first != last; ++first) data()[FSize++] = *first;
        } else {
            for (; first != last; ++first) push_back(*first);
        }
    }
    void assign(std::initializer_list<TVector3D> l) { assign(l.begin(), l.end()); }

    iterator insert(const_iterator pos, const TVector3D& v) { return insert(pos, size_type{1}, v); }
    iterator insert(const_iterator pos, size_type n, const TVector3D& v) {
        const TVector3DArray items(n, v);
        return insert(pos, items.begin(), items.end());
    }
    template <class It>
    requires(!std::is_integral_v<It>) iterator insert(const_iterator pos, It first, It last) {
        // The position is kept as an index because reserve may move the points and leave pos
        // dangling.
        const auto at = static_cast<size_type>(pos - begin());
        const TVector3DArray items(first, last);  // the range may lie in this list
        reserve(FSize + items.size());
        TVector3D* p = data();
        // The tail moves up before the new points are written. Inserting 2 points at index 1 of 4
        // moves points 1 to 3 to places 3 to 5, leaving 1 and 2 free. The ranges may overlap,
        // hence memmove.
        std::memmove(static_cast<void*>(p + at + items.size()), p + at, (FSize - at) * sizeof(TVector3D));
        std::copy(items.begin(), items.end(), p + at);
        FSize += static_cast<std::uint32_t>(items.size());
        return p + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<TVector3D> l) { return insert(pos, l.begin(), l.end()); }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        TVector3D* p = data();
        const auto a = static_cast<size_type>(first - p), b = static_cast<size_type>(last - p);
        // Closes the gap with the tail: erasing indices 1 and 2 of 5 gives a = 1 and b = 3, moves
        // two points down and leaves a size of 3. The capacity stays.
        std::memmove(static_cast<void*>(p + a), p + b, (FSize - b) * sizeof(TVector3D));
        FSize -= static_cast<std::uint32_t>(b - a);
        return p + a;
    }
    void swap(TVertexList& o) noexcept {
        // Three moves, each handing over a heap block or copying the in-place bytes, so nothing is
        // allocated and nothing can throw.
        TVertexList t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

    friend bool operator==(const TVertexList& a, const TVertexList& b) {
        // The four-iterator form also compares the lengths, so a list never equals a longer one
        // that starts with the same points.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TVertexList& a, const TVector3DArray& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Growing, moving, inserting and erasing copy points as raw bytes, which is valid only for
    // such a type.
    static_assert(std::is_trivially_copyable_v<TVector3D>);

    bool OnHeap() const noexcept { return FCapacity > InPlace; }
    TVector3D* InPlacePoints() noexcept { return std::launder(reinterpret_cast<TVector3D*>(FInPlace)); }
    const TVector3D* InPlacePoints() const noexcept {
        return std::launder(reinterpret_cast<const TVector3D*>(FInPlace));
    }
    template <class It>
    bool IsOwnRange(It first, It last) const noexcept {
        if constexpr (std::is_pointer_v<It>) {
            // An empty range may consist of null pointers, which must not be dereferenced below.
            if (first == last) return false;
            const void* f = &*first;
            // Testing the first point is enough: a valid range that starts in this list also ends
            // in it.
            return f >= static_cast<const void*>(begin()) && f < static_cast<const void*>(end());
        } else {
            return false;
        }
    }
    // Callers pass n above FCapacity, so the result is always a heap block of at least 3 points.
    // Doubling keeps repeated push_back linear overall: the third point gives max(3, 4) = 4
    // places, the fifth gives 8. The limit on n keeps the doubled capacity within 32 bits.
    void Grow(size_type n) {
        if (n > UINT32_MAX / 2) throw std::length_error("TVertexList: too many points");
        const size_type cap = std::max<size_type>(n, size_type{FCapacity} * 2);
        auto* heap = static_cast<TVector3D*>(::operator new(cap * sizeof(TVector3D)));
        // The points must be copied before FHeap is set, because FHeap shares its bytes with the
        // in-place points.
        if (FSize) std::memcpy(static_cast<void*>(heap), data(), FSize * sizeof(TVector3D));
        Release();
        FHeap = heap;
        FCapacity = static_cast<std::uint32_t>(cap);
    }
    // Leaves FSize alone: Grow still needs it, and Take sets it anew.
    void Release() noexcept {
        if (OnHeap()) ::operator delete(FHeap);
        FCapacity = InPlace;
    }
    // Takes o's points; o is left empty.
    void Take(TVertexList& o) noexcept {
        FSize = o.FSize;
        FCapacity = o.FCapacity;
        if (o.OnHeap())
            FHeap = o.FHeap;
        else
            std::memcpy(FInPlace, o.FInPlace, sizeof FInPlace);
        // With o back in place and empty, its destructor does not free the block that now belongs
        // to this list.
        o.FSize = 0;
        o.FCapacity = InPlace;
    }

    union {
        TVector3D* FHeap;
        alignas(TVector3D) unsigned char FInPlace[InPlace * sizeof(TVector3D)];
    };
    std::uint32_t FSize = 0;
    std::uint32_t FCapacity = InPlace;
};

inline void swap(TVertexList& a, TVertexList& b) noexcept { a.swap(b); }

}  // namespace cvp
