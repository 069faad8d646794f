/*
 * Names classes by their demangled run-time type, and draws pseudo-random numbers from the shared
 * RandSeed, which Randomize sets from vclRandomizeHook or the clock.
 */
#include "vcl/System.h"

#include <cxxabi.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <typeinfo>

String TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    String name = status == 0 && demangled ? String(demangled.get()) : String(mangled);
    auto scope = name.rfind("::");
    // Drops the scope: "a::b::TForm" answers "TForm".
    return scope == String::npos ? name : name.substr(scope + 2);
}

std::uint32_t RandSeed = 0;
std::function<std::uint32_t()> vclRandomizeHook;

void Randomize() { RandSeed = vclRandomizeHook ? vclRandomizeHook() : static_cast<std::uint32_t>(std::time(nullptr)); }

int Random(int range) {
    // The seed advances before the range check, so even Random(0) moves the sequence.
    RandSeed = RandSeed * 134775813u + 1u;
    if (range <= 0) return 0;
    // Takes the high 32 bits of seed times range, giving 0..range-1: seed 2^31 with range 10 gives
    // 5.
    return static_cast<int>((static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(range)) >> 32);
}
