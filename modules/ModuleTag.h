#pragma once

// Included by each module, built with VEDATOR_MODULE_TAG: the tag the loader reads from the module's file,
// before anything of it is mapped, and from the loaded module. The section keeps it where the loader finds
// it without running any of the module's code.
#define VEDATOR_MODULE_TAG_SECTION ".vedator_module"

#define VEDATOR_DEFINE_MODULE_TAG(tag)                                                                                 \
    extern "C" {                                                                                                       \
    __attribute__((visibility("default"), used,                                                                        \
                   section(VEDATOR_MODULE_TAG_SECTION))) extern const char vedator_module_tag[] = tag;                 \
    }
