// The one translation unit holding the parser's and the rasteriser's code. SDL_image's copy
// leaves the C library's headers and SDLCALL to the file that includes it.
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#define SDLCALL
#define NANOSVG_IMPLEMENTATION
#include "nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "nanosvgrast.h"
