// The run-time base of the class library: strings, the root object and the message record.
#pragma once

#include "win/WinTypes.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Text is UTF-8 throughout.
using String = std::string;

// The framework's message record; Result is what the handler answers.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The root of every class of the library.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class's own name, as the framework reports it ("TfmM"); window classes are named after it.
    String ClassName() const;

    // Runs once the most derived constructor has finished (see Construct below).
    virtual void AfterConstruction() {}

    // Message dispatch: a message map is a Dispatch override with a switch that falls back to the
    // inherited Dispatch; what no map handles reaches DefaultHandler.
    virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
    virtual void DefaultHandler(TMessage& message) {}
};

// Creates an object and runs its AfterConstruction, as the framework's constructors do.
template <class T, class... Args>
T* Construct(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// The framework's exception class.
class Exception : public std::runtime_error {
public:
    explicit Exception(const String& message) : std::runtime_error(message) {}
    String Message() const { return what(); }
};

// The run-time library's random numbers: a linear congruential generator over RandSeed.
extern std::uint32_t RandSeed;
// Seeds the generator from the clock's seconds.
void Randomize();
// A number from 0 to range - 1 (0 for a range of 0 or less).
int Random(int range);

// Platform: when set, Randomize takes its seed from here instead of the clock. Tests fix it.
extern std::function<std::uint32_t()> vclRandomizeHook;
