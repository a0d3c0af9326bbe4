#include "engine/worker/job_control.h"
