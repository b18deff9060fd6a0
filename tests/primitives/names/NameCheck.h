#ifndef QAST_TESTS_PRIMITIVES_NAMES_NAMECHECK_H
#define QAST_TESTS_PRIMITIVES_NAMES_NAMECHECK_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace nrxtest {

// The defined, default-visible global symbols of an ELF shared library's
// dynamic symbol table.
std::set<std::string> readDynamicSymbols(const std::string& path, std::string* error);

// Every name of every *.txt list in dir (CMakeLists.txt aside), mapped to the list it stands in;
// a name listed twice is reported in duplicates.
std::map<std::string, std::string> readNameLists(const std::string& dir, std::vector<std::string>* duplicates);

// True for an unmangled name with one of the primitives' prefixes.
bool hasPrimitivePrefix(const std::string& symbol);

// What is wrong between the exported symbols and the lists: a listed name
// not exported (or exported only in mangled form), an exported prefixed
// name in no list. Empty when they agree.
std::vector<std::string> compareExports(const std::set<std::string>& exported,
                                        const std::map<std::string, std::string>& listed);

// The outermost namespace of a mangled C++ symbol ("std" for the standard
// library's abbreviations), looking through special names (vtables, type
// information, thunks, guard variables) and local entities to the entity
// they belong to. Empty for a name in the global namespace or one that is
// not mangled.
std::string outermostNamespace(const std::string& mangled);

// What the library exports beyond its interface: an unmangled name in no
// list (the primitives' lists, or the other subsystems' C names), or a
// mangled one outside the declared C++ interfaces (the media engine, the
// codec classes, the platform types they instantiate, and standard library
// instances over them). Empty when every export is accounted for.
std::vector<std::string> unexpectedExports(const std::set<std::string>& exported,
                                           const std::map<std::string, std::string>& listed);

}  // namespace nrxtest

#endif
