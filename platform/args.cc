#include "platform/args.h"
