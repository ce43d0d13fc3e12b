// The menu rig keeps its 1280 x 768 frame for the whole program; Mesa's
// software driver then leaves two small blocks of its own unreferenced at
// exit. Only blocks the driver itself allocated are let through.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
