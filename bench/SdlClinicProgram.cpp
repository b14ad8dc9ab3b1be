// The desktop backend's side of the start-up benchmark: the engine, the demo scene and the
// backend's window at 1920 x 1080; says so on stdout once the first frame is on screen.

#include <cstdio>
#include <cstdlib>

#include "app/DemoScene.h"
#include "platform/core/World.h"
#include "platform/sdl/DesktopBackend.h"

int main(int argc, char** argv) {
    Platform::World world;
    world.Scenes().Add(App::DemoScene::Path, App::DemoScene::Build);
    world.LoadSceneNow(App::DemoScene::Path);
    Platform::DesktopBackend desktop(world);
    Platform::DesktopOptions options;
    options.width = argc > 2 ? std::atoi(argv[1]) : 1920;
    options.height = argc > 2 ? std::atoi(argv[2]) : 1080;
    options.vsync = false;
    options.sound = false;  // the plain program opens no sound device either
    if (!desktop.Init(options))
        return 1;
    // One frame the way RunDesktop makes it, without its pacing to 60 frames a second.
    desktop.PollInput();
    world.Step(Platform::DesktopRunOptions::kHeadlessFrame);
    desktop.Present();
    std::printf("first-frame\n");
    std::fflush(stdout);
    desktop.Close();
    return 0;
}
