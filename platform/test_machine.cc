#include "platform/test_machine.h"
