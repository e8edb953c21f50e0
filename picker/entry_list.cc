#include "picker/entry_list.h"
