#include "printer/printer_settings.h"
