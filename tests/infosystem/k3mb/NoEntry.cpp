// A library in the place of the model-store library that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int k3mb_something_else() { return 1; }
