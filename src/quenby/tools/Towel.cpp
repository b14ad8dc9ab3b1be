#include "quenby/tools/Towel.h"
