#include "ostra3d.h"
