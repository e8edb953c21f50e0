#include "platform/dos_names.h"
