#include "../../../../outside.h"
