#include "../src/Inside.h"
#include <nlohmann/json.hpp>
