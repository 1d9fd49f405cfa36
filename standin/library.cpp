// Loading the model library and binding its routines by their exported names, as the engine does.
#include "standin/standin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <climits>

namespace zov::sim {

Library::Library(const std::string &path) : path_(path) {
#if defined(_WIN32)
  handle_ = reinterpret_cast<void *>(LoadLibraryA(path.c_str()));
  if (!handle_) throw InputError(path, 0, "cannot load the model library");
#else
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_)
    throw InputError(path, 0, std::string("cannot load the model library: ") + dlerror());
#endif
}

Library::~Library() {
#if defined(_WIN32)
  if (handle_) FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
  if (handle_) dlclose(handle_);
#endif
}

Routine Library::bind(const std::string &model) const {
#if defined(_WIN32)
  const std::string name = "_" + model + "@8";
  FARPROC p = GetProcAddress(reinterpret_cast<HMODULE>(handle_), name.c_str());
  return reinterpret_cast<Routine>(reinterpret_cast<void *>(p));
#else
  void *p = dlsym(handle_, model.c_str());
  return reinterpret_cast<Routine>(p);
#endif
}

std::string default_library_path() {
#if defined(_WIN32)
  char buf[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string exe(buf, n);
  const size_t cut = exe.find_last_of("\\/");
  return (cut == std::string::npos ? std::string() : exe.substr(0, cut + 1)) + "ZOV_V34.dll";
#else
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  const size_t cut = exe.find_last_of('/');
  return (cut == std::string::npos ? std::string("./") : exe.substr(0, cut + 1)) + "libZOV_V34.so";
#endif
}

} // namespace zov::sim
