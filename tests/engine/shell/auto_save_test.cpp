#include "engine/shell/auto_save.h"
