#include "planner/model/CvP.App.MessageBusObj.h"
