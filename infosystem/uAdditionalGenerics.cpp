// The containers are templates; this unit checks that the header stands alone.
#include "infosystem/uAdditionalGenerics.h"
