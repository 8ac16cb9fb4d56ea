#include "engine/shell/document_saving.h"
