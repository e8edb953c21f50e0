#include "picker/text_windows.h"
