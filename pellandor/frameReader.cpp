// frameReader: the rule set's source opened on the bytes, frames handed out
// one at a time, and every failure (a bad stream, a limit, memory, any
// exception at all) kept as the reader's problem instead of thrown.
#include <exception>
#include <new>

#include "pellandor/readerState.h"

namespace pellandor {
namespace {

constexpr const char* outOfMemory = "out of memory"; // short enough to need no allocation

// Whether the rule set reads like browsers: the frame sequence, not the
// handheld's displayer, builds its frames.
bool framesBuiltOnDemand(rules ruleSet) { return gifSwitchesOf(gifRulesOf(ruleSet)).readsLikeBrowsers; }

} // namespace

// Call it only from inside a catch block: the bare throw raises the exception being handled again
// so that the handlers below can sort it by type, and with none being handled it would end the
// program.
std::string problemOfException() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (const std::exception& e) {
        // Joining the text allocates and may throw in its turn; that must be caught here, as
        // nothing may leave a noexcept function.
        try {
            return std::string("failed: ") + e.what();
        } catch (...) {
            return outOfMemory;
        }
    } catch (...) {
        return "failed";
    }
}

gifRules gifRulesOf(rules ruleSet)
{
    // A value outside the enumeration matches no case and is read as standard too.
    switch (ruleSet) {
    case rules::classic:
        return gifRules::classic;
    case rules::gif89a:
        return gifRules::gif89a;
    case rules::standard:
        break;
    }
    return gifRules::standard;
}

void startDecodeAhead(frameReader::state& self, gifReader& reader)
{
    self.ahead = gifDecodeAheadFor(reader, self.bounds.threads);
}

frameReader::state::~state()
{
    if (displayer)
        displayer->releaseResources();
}

void frameReader::state::fail(result code, const std::string& why)
{
    // The first failure stays: a later one changes neither the status nor the text. A non-empty
    // problem is also what stops the reader, so `why` must not be empty.
    if (!problem.empty())
        return;
    status = code;
    // Copying the text can run out of memory, even after problem is set; the handler then replaces
    // both text and status, so that the two still agree.
    try {
        problem = why;
        warnings.push_back(why);
    } catch (...) {
        problem = outOfMemory; // short enough to need no allocation
        status = result::outOfMemory;
    }
}

void frameReader::state::failLimit(const std::string& why)
{
    // The limit is recognised from the message text alone; a text that names none counts as damage
    // to the stream.
    const limit named = limitNamedIn(why);
    fail(named == limit::none ? result::damaged : result::limitPassed, why);
    // Tested again because fail may have ended in outOfMemory instead, and then no limit is
    // recorded.
    if (status == result::limitPassed)
        passedLimit = named;
}

// For use in a catch block only. Every exception gets the status outOfMemory; the text tells what
// it was.
void frameReader::state::failOnException() { fail(result::outOfMemory, problemOfException()); }

frameReader::frameReader(const std::uint8_t* bytes, std::size_t length, rules ruleSet)
    : frameReader(bytes, length, ruleSet, limits())
{
}

frameReader::frameReader(const std::uint8_t* bytes, std::size_t length, rules ruleSet, const limits& bounds)
    : frameReader(bytes, length, ruleSet, bounds, false)
{
}

frameReader::frameReader(keptBytes, const std::uint8_t* bytes, std::size_t length, rules ruleSet)
    : frameReader(bytes, length, ruleSet, limits(), true)
{
}

frameReader::frameReader(keptBytes, const std::uint8_t* bytes, std::size_t length, rules ruleSet,
                         const limits& bounds)
    : frameReader(bytes, length, ruleSet, bounds, true)
{
}

frameReader::frameReader(const std::uint8_t* bytes, std::size_t length, rules ruleSet, const limits& bounds,
                         bool kept)
{
    try {
        self = std::make_unique<state>();
    } catch (...) {
        return; // a reader without state: no frames, problem() says out of memory
    }
    // Set before opening, as the open functions are handed only the state, the bytes and the
    // length.
    self->ruleSet = ruleSet;
    self->bounds = bounds;
    self->bytesKept = kept;
    try {
        // Null with length 0 passes on to the open function. A length of 4294967295 is still
        // accepted; 4294967296 would become 0 in the cast to 32 bits.
        if (!bytes && length > 0)
            self->fail(result::badArgument, "no bytes to read");
        else if (length > UINT32_MAX)
            self->fail(result::badArgument, "a stream of 4 GiB or more");
        else if (!framesBuiltOnDemand(ruleSet))
            openClassic(*self, bytes, std::uint32_t(length));
        else
            openStandard(*self, bytes, std::uint32_t(length));
        if (self->problem.empty())
            self->frames = framesBuiltOnDemand(ruleSet) ? std::int32_t(self->sequence.frameCount())
                                                        : std::int32_t(self->builtFrames.size());
    } catch (...) {
        self->failOnException();
    }
}

frameReader::frameReader(std::unique_ptr<state> insides) : self(std::move(insides)) { }

// Defaulted here, where state is a complete type, as unique_ptr needs to delete it. A moved-from
// reader has a null self, which the methods below check for.
frameReader::~frameReader() = default;
frameReader::frameReader(frameReader&&) noexcept = default;
frameReader& frameReader::operator=(frameReader&&) noexcept = default;

bool frameReader::next(frame& out)
{
    if (!self || !self->problem.empty())
        return false;
    try {
        // False means either the end or a failure; problem() tells them apart.
        return framesBuiltOnDemand(self->ruleSet) ? nextStandard(*self, out) : nextClassic(*self, out);
    } catch (...) {
        self->failOnException();
        return false;
    }
}

std::int32_t frameReader::width() const { return self ? self->width : 0; }
std::int32_t frameReader::height() const { return self ? self->height : 0; }
std::int32_t frameReader::plays() const { return self ? self->plays : 1; }
std::int32_t frameReader::frameCount() const { return self ? self->frames : 0; }
std::int32_t frameReader::index() const { return self ? self->index : -1; }

void frameReader::rewind()
{
    if (!self)
        return;
    // Classic frames stay built, so resetting the index is enough for them. A problem is not
    // cleared by rewinding.
    if (framesBuiltOnDemand(self->ruleSet))
        self->sequence.reset();
    self->index = -1;
}

const std::string& frameReader::problem() const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::string noState = "no reader: moved from, or out of memory";
    return self ? self->problem : noState;
}

result frameReader::status() const { return self ? self->status : result::outOfMemory; }
limit frameReader::passedLimit() const { return self ? self->passedLimit : limit::none; }

const std::vector<std::string>& frameReader::warnings() const
{
    static const std::vector<std::string> none;
    return self ? self->warnings : none;
}

} // namespace pellandor
