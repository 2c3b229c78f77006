#include "side/Side.h"
  #  include "high/Top.h"
