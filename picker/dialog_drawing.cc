#include "picker/dialog_drawing.h"
