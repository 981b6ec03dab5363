#include "planner/main/CvP.h"

int main(int argc, char** argv) { return cvp::RunCvP(argc, argv); }
