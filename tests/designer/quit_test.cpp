// Quit requests (a window close, or an ending signal) taken while a modal command owns the event
// queue: the command stops unfinished, the regions after it are passed over, and the main loop
// ends; nothing waits for input that would finish the command first.
#include "designer_fixture.h"

#include <csignal>

#include "session.h"

namespace designer_test {
namespace {

using QuitRequests = Designer;

void pushQuit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

TEST_F(QuitRequests, EndEveryModalCommandUnfinished) {
    struct Case {
        const char* what;
        int x, y;                    // the press that starts the command
        std::function<void()> queue; // what the user does next: a quit among other input
        int left;                    // events that no command takes
    };
    const Case cases[] = {
        {"colour picker: the press on the palette comes too late", 190, 220,
         [] {
             pushQuit();
             pushPress(50, 50);
         },
         1},
        {"turning preview", 270, 220, [] { pushQuit(); }, 0},
        {"texture choice", 270, 50,
         [] {
             pushQuit();
             pushRelease(270, 50);
         },
         1},
        {"triangle choice, then no texture coordinate", 200, 212,
         [] {
             pushRelease(200, 212);
             later([] {
                 pushQuit();
                 pushPress(120, 120);
             });
         },
         1},
        {"corner picking after the first corner", 305, 8,
         [] {
             pushRelease(305, 8);
             later([] {
                 pushQuit();
                 pushRelease(305, 18);
             });
         },
         1},
        {"adding a point in the front view", 73, 30,
         [] {
             pushQuit();
             pushRelease(73, 30);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDesigner();
        for (int i = 0; i < 3; i++) addPoint(i, i, i);
        count = 1;
        index = 0;
        plist[0].P1 = 2;
        plist[0].P2 = 2;
        plist[0].Color = 0x1234;
        // Adding points, or picking corners for the corner-picking press.
        bool picking = c.x == 305;
        Edit = picking ? 2 : 1;
        Finish2 = picking ? 0 : 1;
        Snapshot before = Snapshot::take();

        c.queue();
        HandlePress(c.x, c.y);
        EXPECT_EQ(drain(), c.left);
        EXPECT_TRUE(Quit);
        EXPECT_TRUE(QuitInCommand);

        // Only what came before the quit request took effect.
        if (picking) {
            EXPECT_EQ(plist[0].P1, 0) << "the first corner was picked before the quit";
            plist[0].P1 = 2;
        }
        if (c.x == 270 && c.y == 220) {
            EXPECT_EQ(Model.PolyCount, count) << "the preview gives the header its count back";
            Model = before.model; // the preview sets the header's stages, centre and angle first
        }
        Snapshot after = Snapshot::take();
        EXPECT_EQ(after.state[10], 1) << "the quit flag";
        after.state[10] = 0;
        bool chose = c.y == 212; // the corner button's triangle choice came before the quit
        if (chose) {
            EXPECT_EQ(Edit, 0);
            after.state[2] = before.state[2];
        }
        EXPECT_TRUE(after == before) << "the model and the editor state are as they were";
    }

    // The next press starts afresh.
    resetDesigner();
    click(230, 20);
    EXPECT_FALSE(QuitInCommand);
    EXPECT_EQ(Edit, 1);
}

TEST_F(QuitRequests, EndingSignalsEndThePreviewAndTheMainLoop) {
    Session_CatchEndSignals(0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        resetDesigner();
        // The signal comes while the preview turns the model.
        later([signal] { raise(signal); });
        HandlePress(270, 220);
        EXPECT_TRUE(Quit);
        EXPECT_TRUE(QuitInCommand);

        // In the main loop it is a quit request like a window close: the loop ends.
        raise(signal);
        RunMainLoop();
        EXPECT_TRUE(Quit);
        EXPECT_EQ(Session_TakeEndSignal(), 0) << "each signal is taken once";
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
}

} // namespace
} // namespace designer_test
