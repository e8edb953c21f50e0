#include "picker/dialog_loop.h"
