#include "platform/heap.h"
