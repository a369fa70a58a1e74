// A module as another version of the program would have built it.
#include "modules/ModuleTag.h"

VEDATOR_DEFINE_MODULE_TAG("0.0.0+0000000000000000")

extern "C" {
__attribute__((visibility("default"))) int vedator_write_sheet() {
    return 1;
}
}
