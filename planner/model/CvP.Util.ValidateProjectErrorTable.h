#pragma once
// The errors one project validation run found: text, object name and object GUID, in the order
// they were added.
#include <string>
#include <vector>

namespace cvp {

class TValidateProjectErrorTable {
public:
    struct TItem {
        std::string Text;
        std::string Name;
        std::string GUID;
    };

    void Add(const std::string& Text, const std::string& Name, const std::string& ObjGUID);
    // The caller empties the list before each new run.
    std::vector<TItem>& List() { return FList; }
    const std::vector<TItem>& List() const { return FList; }

private:
    std::vector<TItem> FList;
};

}  // namespace cvp
