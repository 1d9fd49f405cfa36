// Loading the model library and binding its routines by their exported names, as the engine does.
#include "standin/standin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

#include <climits>

namespace zov::sim {

namespace {

// The second entry points the engine knows, by the model they belong to.
constexpr OutputEntry kOutputEntries[] = {{"TSS2A", "PSS2B_GME"}};

// A routine's name as the library exports it: upper-case letters, digits and underscores.
bool plain_name(const std::string &name) {
  if (name.empty()) return false;
  for (char ch : name)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  return true;
}

} // namespace

const OutputEntry *output_entry_named(const std::string &entry) {
  for (const OutputEntry &x : kOutputEntries)
    if (entry == x.entry) return &x;
  return nullptr;
}

const OutputEntry *output_entry_of(const std::string &model) {
  for (const OutputEntry &x : kOutputEntries)
    if (model == x.model) return &x;
  return nullptr;
}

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

// A routine of the library's own export table: a name of another module (the C runtime, the
// engine, what the library links against) is none of its routines, even where the system's lookup
// would find it through the library.
Routine Library::bind(const std::string &routine) const {
  if (!plain_name(routine)) return nullptr;
#if defined(_WIN32)
  // GetProcAddress searches the module's own export table; a forwarded export resolves into
  // another module, outside this one's image.
  const HMODULE module = reinterpret_cast<HMODULE>(handle_);
  const std::string name = "_" + routine + "@8";
  FARPROC p = GetProcAddress(module, name.c_str());
  if (!p) return nullptr;
  const char *base = reinterpret_cast<const char *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const char *at = reinterpret_cast<const char *>(reinterpret_cast<void *>(p));
  if (at < base || at >= base + nt->OptionalHeader.SizeOfImage) return nullptr;
  return reinterpret_cast<Routine>(reinterpret_cast<void *>(p));
#else
  // dlsym searches the library and everything it loaded: the object that holds the symbol must
  // be the library itself.
  void *p = dlsym(handle_, routine.c_str());
  if (!p) return nullptr;
  link_map *own = nullptr, *holder = nullptr;
  Dl_info info;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(p, &info, reinterpret_cast<void **>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
    return nullptr;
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
