// The entity store is a template; this unit checks that the header stands alone.
#include "infosystem/uOstrand.h"
