/*
 * Reads the names a shared library exports from its ELF dynamic symbol table and checks them
 * against text lists of expected names. The reader and the list loader yield a set and a map,
 * which two independent checks take as input. One compares lists and exports in both directions;
 * the other judges C names by the lists and mangled names by their outermost namespace. Both
 * return problems as text, and an empty vector means none were found.
 */
#include "tests/primitives/names/NameCheck.h"

#include <cxxabi.h>
#include <dirent.h>
#include <elf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace nrxtest {

namespace {

// The offset is tested first so that the subtraction cannot wrap, as offset + sizeof(T) could for
// a corrupt header. Copying the bytes avoids a misaligned read.
template <typename T>
bool readAt(const std::vector<char>& file, size_t offset, T* out) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

// The name a mangled symbol stands for, without its parameter list.
std::string demangledBase(const std::string& symbol) {
  // The demangler allocates its result with malloc, hence the free below. For example, _Z7nrxsAddi
  // becomes nrxsAdd(int) and is cut to nrxsAdd.
  int status = 0;
  char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
  if (status != 0 || text == nullptr) return std::string();
  std::string s(text);
  std::free(text);
  const size_t paren = s.find('(');
  if (paren != std::string::npos) s.resize(paren);
  return s;
}

// The C functions of the subsystems outside the primitives.
const char* const kOtherCNames[] = {"getRemoteDisplay"};

// The namespaces of the library's C++ interface.
const char* const kInterfaceNamespaces[] = {"norla", "KVR", "android", "std", "__gnu_cxx"};

// The cast matters because std::isdigit is undefined for negative char values.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Walks the Itanium mangling by hand and returns the first name component, or an empty string for
// a C name, a global C++ name or a form it does not parse. _ZN3KVR1fEv gives KVR.
std::string outermostNamespace(const std::string& m) {
  if (m.compare(0, 2, "_Z") != 0) return std::string();
  size_t i = 2;
  auto at = [&](size_t k) { return k < m.size() ? m[k] : '\0'; };
  // A call offset of a thunk: [n]digits_.
  auto skipOffset = [&] {
    if (at(i) == 'n') ++i;
    while (isDigit(at(i))) ++i;
    if (at(i) == '_') ++i;
  };
  // Prefixes can stack, so they are peeled until none matches: _ZGVZN3nrx1fEvE1x loses GV, then Z,
  // and yields nrx.
  for (;;) {
    // Thunks must be tested before the general T case, which would skip two letters and leave the
    // offset in front of the name. _ZThn16_N3KVR1A1fEv needs n16_ removed as well.
    if (m.compare(i, 2, "Th") == 0) {
      i += 2;
      skipOffset();
    } else if (m.compare(i, 2, "Tv") == 0) {
      // A virtual thunk carries two offsets, as in Tv0_n24_.
      i += 2;
      skipOffset();
      skipOffset();
    } else if (at(i) == 'T' || m.compare(i, 2, "GV") == 0 || m.compare(i, 2, "GR") == 0) {
      i += 2;  // vtable, VTT, type information or its name, TLS wrappers, guards
    } else if (at(i) == 'Z') {
      ++i;  // a local entity belongs to its function
    } else {
      break;
    }
  }
  const bool nested = at(i) == 'N';
  if (nested) {
    ++i;
    while (std::strchr("rVKRO", at(i)) != nullptr && at(i) != '\0') ++i;
  }
  // These letters after S are the standard abbreviations for std and its common types, valid with
  // or without N. The zero test is needed because strchr also finds the string's terminator.
  if (at(i) == 'S' && at(i + 1) != '\0' && std::strchr("tabsiod", at(i + 1)) != nullptr) return "std";
  if (!nested || !isDigit(at(i))) return std::string();
  size_t len = 0;
  while (isDigit(at(i))) len = len * 10 + static_cast<size_t>(m[i++] - '0');
  return i + len <= m.size() ? m.substr(i, len) : std::string();
}

std::vector<std::string> unexpectedExports(const std::set<std::string>& exported,
                                           const std::map<std::string, std::string>& listed) {
  std::vector<std::string> problems;
  // The address sanitizer exports an indicator beside each global; it
  // answers to the rules of the global it stands for.
  static const std::string kOdrIndicator = "__odr_asan.";
  for (const std::string& symbol : exported) {
    const bool indicator = symbol.compare(0, kOdrIndicator.size(), kOdrIndicator) == 0;
    const std::string s = indicator ? symbol.substr(kOdrIndicator.size()) : symbol;
    if (s.compare(0, 2, "_Z") != 0) {
      const bool other = std::find(std::begin(kOtherCNames), std::end(kOtherCNames), s) != std::end(kOtherCNames);
      if (listed.count(s) == 0 && !other) problems.push_back(symbol + " is an exported C name in no list");
      continue;
    }
    // A global C++ function gives an empty namespace, which matches no interface entry and is
    // therefore reported.
    const std::string ns = outermostNamespace(s);
    const bool declared = std::find(std::begin(kInterfaceNamespaces), std::end(kInterfaceNamespaces), ns) !=
                          std::end(kInterfaceNamespaces);
    // A standard container of the primitives' types is their internal too.
    if (!declared || s.find("N3nrx") != std::string::npos) {
      const std::string shown = demangledBase(s);
      problems.push_back(symbol + (shown.empty() ? "" : " (" + shown + ")") +
                         " is exported outside the C++ interface");
    }
  }
  return problems;
}

std::set<std::string> readDynamicSymbols(const std::string& path, std::string* error) {
  std::set<std::string> names;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return names;
  }
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr eh;
  // The class check comes before any other header field is used, since the Elf64 structures below
  // fit only 64-bit files.
  if (!readAt(file, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) {
    *error = path + " is not a 64-bit ELF file";
    return names;
  }
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!readAt(file, eh.e_shoff + i * eh.e_shentsize, &sh)) break;
    if (sh.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strtab;
    // For a symbol table, sh_link is the section index of the string table holding its names.
    if (!readAt(file, eh.e_shoff + sh.sh_link * eh.e_shentsize, &strtab)) break;
    const size_t count = sh.sh_entsize != 0 ? sh.sh_size / sh.sh_entsize : 0;
    // Entry 0 is the reserved null symbol.
    for (size_t k = 1; k < count; ++k) {
      Elf64_Sym sym;
      if (!readAt(file, sh.sh_offset + k * sh.sh_entsize, &sym)) break;
      const int bind = ELF64_ST_BIND(sym.st_info);
      const int vis = ELF64_ST_VISIBILITY(sym.st_other);
      // Undefined entries are imports. The two tests after this drop local symbols and those with
      // hidden or internal visibility, which other modules cannot bind to.
      if (sym.st_shndx == SHN_UNDEF) continue;
      if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
      if (vis != STV_DEFAULT && vis != STV_PROTECTED) continue;
      const size_t at = strtab.sh_offset + sym.st_name;
      if (at >= file.size()) continue;
      const char* start = file.data() + at;
      // The length is bounded by the end of the file in case the name has no terminator.
      names.insert(std::string(start, strnlen(start, file.size() - at)));
    }
    return names;
  }
  *error = path + " has no dynamic symbol table";
  return names;
}

std::map<std::string, std::string> readNameLists(const std::string& dir, std::vector<std::string>* duplicates) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "CMakeLists.txt") continue;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) files.push_back(name);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorting makes the file credited with a duplicated name, and the
  // message about it, the same on every run.
  std::sort(files.begin(), files.end());
  std::map<std::string, std::string> listed;
  for (const std::string& f : files) {
    std::ifstream in(dir + "/" + f);
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // emplace keeps the first entry, so a name in a.txt and b.txt stays credited to a.txt and
      // the message names both.
      auto [it, inserted] = listed.emplace(line, f);
      if (!inserted) duplicates->push_back(line + " in " + it->second + " and " + f);
    }
  }
  return listed;
}

bool hasPrimitivePrefix(const std::string& symbol) {
  // nrx covers nrxs, nrx_ and nrxs_; own covers owns, ownnrxs and ownps_.
  static const char* const kPrefixes[] = {"nrx", "own", "ps_", "onws", "DotProd_"};
  for (const char* p : kPrefixes) {
    if (symbol.compare(0, std::strlen(p), p) == 0) return true;
  }
  return false;
}

std::vector<std::string> compareExports(const std::set<std::string>& exported,
                                        const std::map<std::string, std::string>& listed) {
  std::vector<std::string> problems;
  // Lets a listed name that was compiled without C linkage be told apart from one that is absent.
  // Overloads share a base, and the first in set order is kept.
  std::map<std::string, std::string> mangledByBase;
  for (const std::string& s : exported) {
    if (s.compare(0, 2, "_Z") == 0) {
      const std::string base = demangledBase(s);
      if (!base.empty()) mangledByBase.emplace(base, s);
    }
  }
  for (const auto& [name, list] : listed) {
    if (exported.count(name) != 0) continue;
    auto m = mangledByBase.find(name);
    if (m != mangledByBase.end()) {
      problems.push_back(name + " (" + list + ") is exported only in mangled form, as " + m->second);
    } else {
      problems.push_back(name + " (" + list + ") is not exported");
    }
  }
  // Mangled names start with _Z and so match no prefix; only unlisted C names with a primitive
  // prefix are reported here.
  for (const std::string& s : exported) {
    if (hasPrimitivePrefix(s) && listed.count(s) == 0) {
      problems.push_back(s + " is exported but in no name list");
    }
  }
  return problems;
}

}  // namespace nrxtest
