#include "low/Base.h"
#include "side/Side.h"
