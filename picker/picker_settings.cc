#include "picker/picker_settings.h"
