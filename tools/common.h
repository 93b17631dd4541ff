// What the sub-commands of the ostra tool share, one header for each concern: exit statuses
// and messages, option parsing, RGB565 conversions, the designer's texture-list format, checked
// model loading and the soundness checks, files replaced in one rename, and pictures.
#ifndef OSTRA_TOOL_COMMON_H
#define OSTRA_TOOL_COMMON_H

#include "arguments.h"
#include "colours.h"
#include "messages.h"
#include "models.h"
#include "outputs.h"
#include "pictures.h"
#include "texturelist.h"

#endif
