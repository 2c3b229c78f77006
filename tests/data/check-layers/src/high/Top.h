#pragma once
#include "low/Base.h"
#include "side/Side.h"
#include "Local.h"
