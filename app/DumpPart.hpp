// A part of the front end that adds what it holds to the state dump (the window's view and
// adverts, the audio's speech, the synthesiser), beside what the engine itself holds.
#pragma once

#include "core/Reflect.hpp"

namespace app {

class DumpPart {
public:
    virtual ~DumpPart() = default;
    virtual void AddToDump(core::Json& dump) const = 0;
};

}  // namespace app
