/*
 * Runs the planner, then ends its singletons before returning the exit code.
 */
#include "planner/main/CvP.h"

int main(int argc, char** argv) {
    const int result = cvp::RunCvP(argc, argv);
    cvp::EndCvPProcess();
    return result;
}
