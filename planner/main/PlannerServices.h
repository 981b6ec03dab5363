#pragma once
// What the planner's start and normal end do beside its windows: the information-system client
// with its dialogs, the handler of communication failures and the work classes; the colours kept.
namespace cvp {

void StartPlannerServices();
void SavePlannerStateAtNormalEnd();

}  // namespace cvp
