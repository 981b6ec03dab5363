#pragma once
// A set of node addresses in one flat table (open addressing, linear probing, the table doubled at
// half full): the document's record of the w:t elements it inserted, which a large table fills with
// a few hundred thousand and every walk of a paragraph asks. A hashed set of nodes would allocate
// each and chase a pointer to it on every look-up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvp {

class TNodeSet {
public:
    bool empty() const { return FCount == 0; }
    std::size_t size() const { return FCount; }
    std::size_t count(const void* p) const;
    void insert(const void* p);
    void erase(const void* p);
    void clear();

private:
    std::size_t Home(const void* p) const;
    void Grow();

    std::vector<const void*> FSlots;  // null: free; the size is zero or a power of two
    std::size_t FCount = 0;
};

}  // namespace cvp
