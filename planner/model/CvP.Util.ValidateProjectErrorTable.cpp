/*
 * Appends validation errors unchanged, so an error added twice is listed twice.
 */
#include "planner/model/CvP.Util.ValidateProjectErrorTable.h"

namespace cvp {

void TValidateProjectErrorTable::Add(const std::string& Text, const std::string& Name, const std::string& ObjGUID) {
    FList.push_back({Text, Name, ObjGUID});
}

}  // namespace cvp
