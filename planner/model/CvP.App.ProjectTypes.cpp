#include "planner/model/CvP.App.ProjectTypes.h"
