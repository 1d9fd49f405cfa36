// Entry point of the Windows library: it does no start-up work of its own, so the C runtime's
// start-up code (and everything it would import) stays out of the library.
#if defined(_WIN32)
extern "C" int __stdcall ZovDllEntry(void *, unsigned long, void *) { return 1; }
#endif
