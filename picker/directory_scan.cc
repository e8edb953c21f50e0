#include "picker/directory_scan.h"
