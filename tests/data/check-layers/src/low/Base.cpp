#include "low/Base.h"
// Up a layer:
#include "high/Top.h"
#include "nlohmann/json.hpp"
