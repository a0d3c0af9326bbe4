#pragma once
#include "engine/worker/grid_worker.h"
