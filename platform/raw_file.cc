#include "platform/raw_file.h"
