#include "strutil/string_routines.h"
