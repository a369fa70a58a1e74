// A module as another version of the program would have built it.
extern "C" {
__attribute__((visibility("default"))) extern const char vedator_module_tag[] = "0.0.0+0000000000000000";
__attribute__((visibility("default"))) int vedator_write_sheet() {
    return 1;
}
}
