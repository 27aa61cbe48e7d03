// Opens the CLAP plug-in's editor the way a CLAP host does: the .clap loaded through our CLAP host
// (tools/render/ClapPlugin), the editor embedded in a plain X11 window of this program, its
// messages run from the host's 30 ms timer on this thread, audio blocks processed in between.
// Needs an X display.
//
//   brume2-clap-window-test FILE.clap SCREENSHOT.png [SECONDS] [--no-audio]
//
// Prints the size the editor gives ("editor W x H"), every resize it asks for ("resize W x H",
// which this host grants at once), every size its window takes ("window W x H") and every event
// the plug-in sends the host ("begin ID", "value ID VALUE", "end ID"). With --no-audio no block
// is processed: the events come through params.flush when the plug-in asks for one. Exit status
// 0 when the editor opened and its window, at the end, has the size last given or asked for;
// the screenshot is taken of the X root window with ImageMagick's `import` after SECONDS (default 2).

#include "render/ClapPlugin.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace
{
// The size of the first child of `parent` (the plug-in's window); 0 x 0 when there is none.
void childSize (Display* display, Window parent, unsigned& width, unsigned& height)
{
    width = height = 0;
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return;
    if (count > 0)
    {
        int x = 0, y = 0;
        unsigned border = 0, depth = 0;
        XGetGeometry (display, children[0], &root, &x, &y, &width, &height, &border, &depth);
    }
    if (children != nullptr)
        XFree (children);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: brume2-clap-window-test FILE.clap SCREENSHOT.png [SECONDS]\n";
        return 2;
    }
    const double seconds = argc > 3 ? std::atof (argv[3]) : 2.0;
    const bool audio = ! (argc > 4 && std::string (argv[4]) == "--no-audio");
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::cerr << "no X display\n";
        return 1;
    }
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 100, 100, 0, 0, 0);
    XStoreName (display, parent, "Brume 2 (CLAP)");
    XMapWindow (display, parent);
    XSync (display, False);

    constexpr int kBlock = 512;
    ClapPlugin plugin;
    std::string error;
    if (! plugin.load (argv[1], 48000.0, kBlock, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    uint32_t width = 0, height = 0;
    if (! plugin.openEditor (parent, width, height))
    {
        std::cerr << "the plug-in opened no editor\n";
        return 1;
    }
    std::cout << "editor " << width << " x " << height << std::endl;
    XResizeWindow (display, parent, width, height);

    float left[kBlock], right[kBlock];
    float* channels[] = { left, right };
    double phase = 0.0;
    uint32_t lastWidth = 0, lastHeight = 0;
    unsigned shownWidth = 0, shownHeight = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        plugin.runTimers();
        if (audio)
        {
            for (int i = 0; i < kBlock; ++i, phase += 2.0 * M_PI * 220.0 / 48000.0)
                left[i] = right[i] = 0.3f * (float) std::sin (phase);
            plugin.process (channels, channels, kBlock);
        }
        else if (plugin.flushRequested())
            plugin.flush();
        for (const auto& event : plugin.takeOutputEvents())
        {
            using Kind = ClapPlugin::OutputEvent::Kind;
            if (event.kind == Kind::value)
                std::cout << "value " << event.id << " " << event.value << std::endl;
            else
                std::cout << (event.kind == Kind::gestureBegin ? "begin " : "end ") << event.id << std::endl;
        }

        uint32_t w = 0, h = 0;
        plugin.requestedSize (w, h);
        if (w != 0 && (w != lastWidth || h != lastHeight))
        {
            std::cout << "resize " << w << " x " << h << std::endl;
            XResizeWindow (display, parent, w, h);
            lastWidth = width = w;
            lastHeight = height = h;
        }
        XSync (display, False);
        unsigned cw = 0, ch = 0;
        childSize (display, parent, cw, ch);
        if (cw != shownWidth || ch != shownHeight)
        {
            std::cout << "window " << cw << " x " << ch << std::endl;
            shownWidth = cw;
            shownHeight = ch;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
    }
    const std::string shot = std::string ("import -window root '") + argv[2] + "'";
    const int shotStatus = std::system (shot.c_str());
    plugin.closeEditor();
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    const bool whole = shownWidth == width && shownHeight == height;
    if (! whole)
        std::cerr << "the editor's window is " << shownWidth << " x " << shownHeight << ", not " << width << " x " << height << "\n";
    return whole && shotStatus == 0 ? 0 : 1;
}
