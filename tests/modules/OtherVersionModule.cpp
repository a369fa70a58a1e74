// A module as another version of the program would have built it.
extern "C" {
__attribute__((visibility("default"))) extern const char vedator_module_version[] = "0.0.0-other";
__attribute__((visibility("default"))) int vedator_write_sheet() {
    return 1;
}
}
