#include "quenby/tools/TweezersWithCottonWool.h"
