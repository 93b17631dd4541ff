#include "designer_fixture.h"

#include <dlfcn.h>

#include <deque>

namespace designer_test {
namespace {

std::deque<Batch>& batches() {
    static std::deque<Batch> pending;
    return pending;
}

using PollFunction = int (*)(SDL_Event*);

PollFunction realPoll() {
    static PollFunction real = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    return real;
}

} // namespace

void later(Batch batch) {
    batches().push_back(batch);
}
int batchesLeft() {
    return int(batches().size());
}
void dropBatches() {
    batches().clear();
}

int drain() {
    SDL_Event e;
    int n = 0;
    while (realPoll()(&e)) n++;
    return n;
}

} // namespace designer_test

// Every poll of the designer comes here first (the executable's definition is found before
// the SDL library's).
extern "C" int SDL_PollEvent(SDL_Event* event) {
    using namespace designer_test;
    int taken = realPoll()(event);
    if (taken == 0 && !batches().empty()) {
        Batch next = batches().front();
        batches().pop_front();
        next();
    }
    return taken;
}
