/*
 * Appends journal lines in call order and counts those with empty error text.
 */
#include "planner/views/CvP.GUI.BatchTK.h"

namespace cvp {

void TTKJournal::Add(TCvPRoom* ARoom, const std::string& AError) {
    FLines.push_back(std::make_unique<TTKResult>(ARoom, AError));
    if (AError.empty()) ++FSuccessCount;
}

}  // namespace cvp
